// The prompted number entry: the line editor and the re-prompt after a bad entry.
#include <cstddef>
#include <optional>
#include <vector>

#include "runtime/checked_arith.h"
#include "console/console.h"
#include "console/console_texts.h"
#include "console/keyboard.h"
#include "runtime/number_scan.h"

namespace dsa98 {

namespace {

constexpr std::size_t kMaxEntryBytes = 255;

}  // namespace

// One line being edited at the cursor. The line is echoed again from its start after every key;
// when the echo scrolls the window, the start moves up with it.
class LineEditor {
 public:
  explicit LineEditor(Console& console)
      : console_(console), start_{console.screen_.cursorRow, console.screen_.cursorColumn}, end_(Here()) {}

  // Returns the accepted line with the cursor after its end; throws BreakSignal after "*Break*".
  Text Run() {
    for (;;) {
      if (console_.stop_.Requested()) Break();
      std::optional<Key> key = console_.keys_.Pop();
      if (!key) {
        console_.AwaitKeys(Turn::Prompt);
        continue;
      }
      if (Apply(*key)) break;
      Echo();
    }
    MoveTo(end_);
    Text line;
    for (const Text& character : characters_) line += character;
    return line;
  }

 private:
  struct Place {
    Console::CellPlace cell;
    int64_t scrolls;  // the window's scroll count when the place was taken
  };

  [[noreturn]] void Break() {
    if (console_.keys_.TerminationSignal() == 0) {
      console_.WriteText(kBreakMark, TextEnd::Stay);
      console_.breakShown_ = true;
    }
    throw BreakSignal{};
  }

  // Returns true for Enter.
  bool Apply(const Key& key) {
    switch (KindOf(key)) {
      case Key::Kind::Enter: return true;
      case Key::Kind::Backspace:
        if (position_ > 0) characters_.erase(characters_.begin() + static_cast<std::ptrdiff_t>(--position_));
        break;
      case Key::Kind::Delete:
        if (position_ < characters_.size()) characters_.erase(characters_.begin() + static_cast<std::ptrdiff_t>(position_));
        break;
      case Key::Kind::Left:
        if (position_ > 0) --position_;
        break;
      case Key::Kind::Right:
        if (position_ < characters_.size()) ++position_;
        break;
      case Key::Kind::Character: Insert(key.bytes); break;
    }
    return false;
  }

  // A character key that carries the code of an editing key acts as that key.
  static Key::Kind KindOf(const Key& key) {
    if (key.kind != Key::Kind::Character || key.bytes.size() != 1) return key.kind;
    switch (key.bytes[0]) {
      case 0x0D: return Key::Kind::Enter;
      case 0x08: return Key::Kind::Backspace;
      case 0x7F: return Key::Kind::Delete;
      case 0x1D: return Key::Kind::Left;
      case 0x1C: return Key::Kind::Right;
      default: return Key::Kind::Character;
    }
  }

  // Control codes are not entered; the line holds at most 255 bytes.
  void Insert(const Text& bytes) {
    if (bytes.empty() || static_cast<uint8_t>(bytes[0]) < 0x20) return;
    if (Bytes() + bytes.size() > kMaxEntryBytes) {
      console_.frontEnd_.EntryCut();
      return;
    }
    characters_.insert(characters_.begin() + static_cast<std::ptrdiff_t>(position_), bytes);
    ++position_;
  }

  std::size_t Bytes() const {
    std::size_t total = 0;
    for (const Text& character : characters_) total += character.size();
    return total;
  }

  void Echo() {
    for (const Place& place : shown_) Erase(place.cell);
    shown_.clear();
    const int64_t scrollsBefore = console_.scrolls_;
    console_.screen_.cursorRow = start_.row;
    console_.screen_.cursorColumn = start_.column;
    Place edit = Here();
    for (std::size_t k = 0; k < characters_.size(); ++k) {
      if (k == position_) edit = Here();
      const Text& c = characters_[k];
      auto cell = console_.PutCharacter(static_cast<uint8_t>(c[0]), c.size() > 1 ? static_cast<uint8_t>(c[1]) : 0,
                                        static_cast<int>(c.size()));
      shown_.push_back(Place{cell, console_.scrolls_});
    }
    if (position_ == characters_.size()) edit = Here();
    end_ = Here();
    // Everything taken during the echo moves up by the scrolls that came after it.
    start_ = Followed(Place{start_, scrollsBefore});
    for (Place& place : shown_) place = Place{Followed(place), console_.scrolls_};
    edit_ = Followed(edit);
    end_.cell = Followed(end_);
    end_.scrolls = console_.scrolls_;
    MoveTo(Place{edit_, console_.scrolls_});
  }

  // A shown character leaves the screen whole: both halves of a double-byte one.
  void Erase(Console::CellPlace cell) {
    console_.FreeCell(cell.row, cell.column);
    console_.screen_.Cell(cell.row, cell.column) = TextCell{};
  }

  Place Here() const { return Place{{console_.screen_.cursorRow, console_.screen_.cursorColumn}, console_.scrolls_}; }

  // Where a place taken at an earlier scroll count is now; row 25 never scrolls.
  Console::CellPlace Followed(const Place& place) const {
    Console::CellPlace cell = place.cell;
    if (cell.row <= kWindowRows) {
      const int64_t moved = console_.scrolls_ - place.scrolls;
      cell.row = static_cast<int16_t>(cell.row - std::min<int64_t>(moved, cell.row - 1));
    }
    return cell;
  }

  void MoveTo(const Place& place) {
    const Console::CellPlace cell = Followed(place);
    console_.screen_.cursorRow = cell.row;
    console_.screen_.cursorColumn = cell.column;
  }

  Console& console_;
  Console::CellPlace start_;
  Console::CellPlace edit_{};
  Place end_;
  std::vector<Text> characters_;
  std::size_t position_ = 0;
  std::vector<Place> shown_;
};

float Console::PromptNumber(const Text& prompt) {
  return PromptNumber(prompt, [](float) { return true; });
}

float Console::PromptNumber(const Text& prompt, bool (*acceptable)(float value)) {
  for (;;) {
    WriteText(prompt, TextEnd::Stay);
    WriteText("? ", TextEnd::Stay);
    const Text entry = LineEditor(*this).Run();
    LineEnd();
    const NumberScan scan = ScanNumber(entry);
    try {
      const float value = CheckSingle(static_cast<float>(scan.value));
      if (scan.wholeText && acceptable(value)) return value;
    } catch (const FatalErrorSignal& error) {
      WriteText(FatalMessage(error.code), TextEnd::LineEnd);
    }
    LineEnd();
    WriteText(EnterAgainText(), TextEnd::LineEnd);
  }
}

}  // namespace dsa98
