/*
 * Answers prompt waits from the stored texts, then leaves them to the front end.
 */
#include "host/preset_entry.h"

#include <utility>

namespace dsa98 {

PresetEntry::PresetEntry(Operator& frontEnd, KeyBuffer& keys, std::vector<std::string> entries)
    : frontEnd_(frontEnd), keys_(keys), entries_(std::move(entries)) {}

void PresetEntry::AwaitKeys(Turn turn) {
  if (turn != Turn::Prompt || next_ == entries_.size()) {
    frontEnd_.AwaitKeys(turn);
    return;
  }
  for (char c : entries_[next_]) keys_.Push(Key::Character(Text(1, c)));
  keys_.Push(Key::Editing(Key::Kind::Enter));
  // Moves on whatever becomes of the text, so none is typed twice.
  ++next_;
}

}  // namespace dsa98
