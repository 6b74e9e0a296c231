// The codes of the fatal error report, each with the cause the program raises it for.
#pragma once

#include <cstdint>

#include "runtime/text.h"

namespace dsa98 {

enum class FatalCode : int16_t {
  // A fault of the program itself; it has no message of its own and is reported as undefined.
  InternalFault = 0,
  BadArgument = 5,      // a cursor off the screen, a negative count or length, a start below 1
  Overflow = 6,         // an int16 or int32 result, a conversion or a single out of range
  OutOfMemory = 7,
  BadIndex = 9,         // an array index outside its declared range
  DivisionByZero = 11,  // integer or single
  OutOfTextSpace = 14,  // a text or a line beyond what the program can hold
  // Channel misuse the program itself never makes; no message of their own.
  BadChannel = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  ChannelOpen = 55,
  DeviceFault = 57,  // a device error while reading or writing a file
  DiskFull = 61,
  EndOfFile = 62,
  TooManyFiles = 67,
  WriteProtected = 70,
  DiskNotReady = 71,
  MediaError = 72,
  BadPath = 75,  // the file cannot be opened as asked
  PathNotFound = 76,
};

inline int16_t CodeNumber(FatalCode code) { return static_cast<int16_t>(code); }

// The message of the report, Shift-JIS, or the text of an undefined error.
Text FatalMessage(FatalCode code);
// What the code means, in a few English words ("file not found"), for messages outside the
// PC-98 screen.
const char* FatalMeaning(FatalCode code);

}  // namespace dsa98
