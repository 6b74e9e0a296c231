// The forms of the replies: numbers as text, lists of them in ASCII, and REAL,32 as an IEEE 488.2
// definite-length block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dsa98::scpi {

enum class DataFormat : uint8_t { Ascii, Real32 };
// NORMal: the most significant byte first; SWAPped: the least significant first (little-endian).
enum class ByteOrder : uint8_t { Normal, Swapped };

// The shortest text that reads back as the same double, with an upper-case exponent ("1E-05").
std::string NumberText(double value);
// A frequency in whole Hz.
std::string HzText(double hz);
// A number typed at the analyzer's prompt (MHz): the shortest text that reads back as the value.
std::string EntryText(double mhz);

// "v1,v2,..." in NumberText, or "#<n><length><bytes>" of binary32 values.
std::string ListReply(const std::vector<double>& values, DataFormat format, ByteOrder order, bool wholeHz = false);

}  // namespace dsa98::scpi
