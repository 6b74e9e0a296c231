/*
 * Hands out stored conversion texts where it can: a lookup scans the entries, and a miss converts
 * the value and stores its text in a ring.
 */
#include "runtime/number_text_memo.h"

#include <bit>

#include "runtime/conversions.h"

namespace dsa98 {

// A conversion that fails (a value that is not finite) ends the program before anything is kept.
Text NumberTextMemo::Single(float value) {
  // Compared as bits, 0.0 and -0.0 stay apart, though == calls them equal.
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  if (const Entry* entry = Find(false, bits, Text())) return entry->text;
  return Keep(false, bits, Text(), SingleToText(value));
}

Text NumberTextMemo::Field(const Text& pattern, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  if (const Entry* entry = Find(true, bits, pattern)) return entry->text;
  return Keep(true, bits, pattern, FormatField(pattern, value));
}

const NumberTextMemo::Entry* NumberTextMemo::Find(bool field, uint32_t bits, const Text& pattern) const {
  // Without the used flag, an empty entry (bits 0, no pattern) would match Single(0.0).
  for (const Entry& entry : entries_)
    if (entry.used && entry.bits == bits && entry.field == field && entry.pattern == pattern) return &entry;
  return nullptr;
}

Text NumberTextMemo::Keep(bool field, uint32_t bits, const Text& pattern, Text text) {
  // With no entries the modulo below would divide by zero.
  if (entries_.empty()) return text;
  entries_[next_] = Entry{true, field, bits, pattern, text};
  // With 24 entries the index goes from 23 back to 0, where the oldest text is.
  next_ = (next_ + 1) % entries_.size();
  return text;
}

}  // namespace dsa98
