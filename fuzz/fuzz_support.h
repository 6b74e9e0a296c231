// What the fuzz targets share: the finding (fuzz_finding.h), the screen model's invariants, and
// stand-ins for the operator, the clock and the work folder.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/clock.h"
#include "console/keyboard.h"
#include "console/operator.h"
#include "console/screen.h"
#include "fuzz_finding.h"
#include "runtime/text.h"

namespace dsa98::fuzz {

// The cursor is on the screen (rows 1..25, columns 1..81), every lead half of a double-byte
// character is followed by its trail half on the same row and every trail half has its lead
// half before it, and every cell's colour is a colour number.
inline void CheckTextScreen(const Screen& screen, const std::string& after) {
  Expect(screen.cursorRow >= 1 && screen.cursorRow <= kTextRows,
         "cursor row " + std::to_string(screen.cursorRow) + " off the screen after " + after);
  Expect(screen.cursorColumn >= 1 && screen.cursorColumn <= kTextColumns + 1,
         "cursor column " + std::to_string(screen.cursorColumn) + " off the screen after " + after);
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      const TextCell& cell = screen.Cell(row, column);
      const char* fault = nullptr;
      if (cell.colour > 7) fault = "a cell colour beyond 7";
      if (cell.part == CellPart::Lead && !(column < kTextColumns && screen.Cell(row, column + 1).part == CellPart::Trail))
        fault = "a lead half without its trail half";
      if (cell.part == CellPart::Trail && !(column > 1 && screen.Cell(row, column - 1).part == CellPart::Lead))
        fault = "a trail half without its lead half";
      if (fault)
        Finding(std::string(fault) + " at row " + std::to_string(row) + " column " + std::to_string(column) +
                " after " + after);
    }
  }
}

// Every pixel holds a colour number 0..7 (looked at eight pixels at a time).
inline void CheckPixelColours(const Screen& screen, const std::string& after) {
  static_assert(sizeof(screen.pixels) % sizeof(uint64_t) == 0);
  for (std::size_t at = 0; at < screen.pixels.size(); at += sizeof(uint64_t)) {
    uint64_t eight;
    std::memcpy(&eight, screen.pixels.data() + at, sizeof eight);
    if ((eight & 0xF8F8F8F8F8F8F8F8u) != 0) Finding("a pixel colour beyond 7 after " + after);
  }
}

// The first pixel outside `clip` where the two planes differ, as "(x, y)"; empty when none does.
// A clip with x1 > x2 or y1 > y2 holds no pixel.
inline std::string ChangeOutside(const decltype(Screen::pixels)& before, const Screen& after, const ClipRect& clip) {
  for (int y = 0; y < kPixelHeight; ++y) {
    const uint8_t* was = before.data() + y * kPixelWidth;
    const uint8_t* is = after.pixels.data() + y * kPixelWidth;
    if (std::memcmp(was, is, kPixelWidth) == 0) continue;
    const bool rowInside = y >= clip.y1 && y <= clip.y2;
    for (int x = 0; x < kPixelWidth; ++x)
      if (was[x] != is[x] && !(rowInside && x >= clip.x1 && x <= clip.x2))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  }
  return {};
}

// The fuzz input ran out of keys for a wait: the run ends here, which is no finding.
struct KeysUsedUp {};

// An operator that types prepared lines of keys, one line a wait, and nothing at the key polls.
class ScriptedOperator : public Operator {
 public:
  explicit ScriptedOperator(KeyBuffer& keys) : keys_(keys) {}
  void BeginTurn(Turn) override {}
  void AwaitKeys(Turn turn) override {
    if (lines.empty()) throw KeysUsedUp{};
    for (const Key& key : lines.front()) keys_.Push(key);
    lines.pop_front();
    ++waits;
    lastTurn = turn;
  }
  void Present(const Screen&) override {}
  void EntryCut() override { ++cuts; }

  std::deque<std::vector<Key>> lines;
  int waits = 0;
  int cuts = 0;  // keys of a number entry not taken
  Turn lastTurn = Turn::KeyPoll;

 private:
  KeyBuffer& keys_;
};

// No time passes; the time of day stays at noon.
class StillClock : public Clock {
 public:
  float SecondsSinceMidnight() override { return 43200.0f; }
  void BeginPasses() override {}
  void Pass() override {}
  int64_t Nanoseconds() override { return 0; }
  bool IsReal() const override { return false; }
};

// A folder of the fuzz process under the system's temporary folder, removed when it exits.
class WorkFolder {
 public:
  WorkFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dsa98-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Finding("no temporary folder");
    path_ = pattern;
  }
  ~WorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) Finding("cannot write " + (path_ / name).string());
  }

 private:
  std::filesystem::path path_;
};

// The keys a byte string types: a Shift-JIS lead byte and the byte after it make one key, any
// other byte is a key of its own (the control codes among them act as the editing keys).
inline std::vector<Key> KeysOf(const std::string& bytes) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (IsSjisLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size()) {
      keys.push_back(Key::Character(bytes.substr(i, 2)));
      ++i;
    } else {
      keys.push_back(Key::Character(bytes.substr(i, 1)));
    }
  }
  return keys;
}

}  // namespace dsa98::fuzz
