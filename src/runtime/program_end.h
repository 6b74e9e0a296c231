// The ways a run ends. Each unwinds to main as an exception; main shows what the console must
// show, restores the front end and returns the exit status.
#pragma once

#include <cstdint>
#include <source_location>

#include "runtime/fatal_code.h"
#include "runtime/text.h"

namespace dsa98 {

// Exit statuses of the program.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitUsage = 2;  // bad options, a device or window that cannot be opened, a used-up key script, a host output that failed
inline constexpr int kExitCorrectionFile = 3;
inline constexpr int kExitBreak = 130;
// A run that signal N ends (SIGTERM, SIGHUP): 128 + N, as a shell shows a program the signal killed.
inline constexpr int ExitStatusOfSignal(int signal) { return 128 + signal; }

// FatalError(code): the run ends with the fatal error report of that code.
struct FatalErrorSignal {
  FatalCode code;
  uint32_t place;  // identifies the failing step: segment << 16 | offset
};
// EndProgram: files closed, the console back to its start-up state, this exit status.
struct ProgramEndSignal {
  int status;
};
// The break key (Ctrl+C) was found.
struct BreakSignal {};

[[noreturn]] void FatalError(FatalCode code, std::source_location where = std::source_location::current());

// The place as "SSSS:OOOO", upper-case hexadecimal.
Text FatalPlaceText(uint32_t place);

}  // namespace dsa98
