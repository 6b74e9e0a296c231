// What the run's ending says on stderr once the screen is given back: the PC-98 screen showed
// its own Japanese texts, and this says in English what happened and where.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "runtime/fatal_code.h"
#include "runtime/text.h"

namespace dsa98 {

// "dsa98: error 53 (file not found): BASE.DAT in /home/me/demo" for a file's failure (the file
// last opened), "dsa98: error 6 (overflow) at address 1A2B:0034" for any other.
std::string FatalEndingNote(FatalCode code, uint32_t place, const Text& lastFileName,
                            const std::filesystem::path& workdir);
std::string RejectedCorrectionFileNote(const Text& calFileName, const std::filesystem::path& workdir);
// "...; nothing was saved", or "... after TEST.PRN was saved" for a break in the last steps of the
// run that saved it.
std::string BreakNote(const Text& saved = {});
// "dsa98: saved TEST.PRN in /home/me/demo" after key 7 (or ? in the pause).
std::string SavedTraceNote(const Text& traceFileName, const std::filesystem::path& workdir);

}  // namespace dsa98
