// The texts of SingleToText and FormatField for the values met lately.
//
// The status panel shows the same few numbers sweep after sweep, and the exact decimal expansion
// behind each of their texts is the costly part of writing the panel. The memo keeps the texts it
// made, keyed by the value's bit pattern (and the pattern of a field), and makes a text again only
// for a value it does not hold: what it returns is always what the conversion returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/text.h"

namespace dsa98 {

class NumberTextMemo {
 public:
  // The panel shows ten numbers: the default holds those of two sweeps. When it is full, the
  // oldest text goes; a memo of no entries keeps nothing and converts every time.
  explicit NumberTextMemo(std::size_t entries = 24) : entries_(entries) {}

  // SingleToText(value).
  Text Single(float value);
  // FormatField(pattern, value).
  Text Field(const Text& pattern, float value);

 private:
  struct Entry {
    bool used = false;
    bool field = false;
    uint32_t bits = 0;
    Text pattern;
    Text text;
  };
  const Entry* Find(bool field, uint32_t bits, const Text& pattern) const;
  Text Keep(bool field, uint32_t bits, const Text& pattern, Text text);

  std::vector<Entry> entries_;
  std::size_t next_ = 0;  // the entry that the next new text takes
};

}  // namespace dsa98
