// The text layer as UTF-8: what a reader or a test compares with what the screen showed.
#pragma once

#include <filesystem>
#include <string>

#include "console/screen.h"
#include "runtime/stop_flag.h"

namespace dsa98 {

// 25 lines of 80 columns each, every line ended by "\n", trailing blanks kept. A double-byte
// character is written once and fills its two columns. A cell that shows no character of its own
// (a control byte, or half of a double-byte character without the other half) becomes U+FFFD, so
// that every line stays 80 columns wide and no control byte reaches the reader's terminal.
std::string TextDump(const Screen& screen);

// Writes TextDump to the file as an OutputFile; throws a HostError (Output) naming the file when it
// cannot.
// A write that has to wait (a FIFO whose reader is slow) ends once `stop` is set.
void WriteTextDump(const Screen& screen, const std::filesystem::path& path, const StopFlag* stop = nullptr);

}  // namespace dsa98
