// The operator as the host layer sees it, between the console and the front end:
//   - it types the entries it was given at the analyzer's own prompts, character by character and
//     Enter, as the operator would type them, so the prompts show them: --center and --span (or
//     --start and --stop) at the first two prompts, and whenever the host layer has one, the
//     strip's entry (Alt+E), with the key 0 first at the key poll when the analyzer sweeps;
//   - it tells the host layer whose turn it is (a key poll, a prompt, the pause, the end-of-run
//     key wait).
// Every other wait is the front end's own. The analyzer's thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/operator.h"
#include "host/strip_entry.h"

namespace dsa98 {

class HostLayer;

class EntryTyping : public Operator {
 public:
  // presets: the texts for the first number prompts, in order (ASCII). host: may be null.
  EntryTyping(Operator& frontEnd, KeyBuffer& keys, HostLayer* host, std::vector<std::string> presets);

  void BeginTurn(Turn turn) override;
  void AwaitKeys(Turn turn) override;
  void Present(const Screen& screen) override;
  void EntryCut() override { frontEnd_.EntryCut(); }

 private:
  enum class Stage { Waiting, ZeroTyped, CenterTyped };
  // Types the strip's entry at the prompt on the screen, if it is the centre's or the span's.
  bool TypeAtPrompt();
  void Type(const std::string& text);
  void ClearLine(const std::string& prompt);

  Operator& frontEnd_;
  KeyBuffer& keys_;
  HostLayer* const host_;
  std::vector<std::string> presets_;
  std::size_t nextPreset_ = 0;
  Text cursorRow_;  // the text of the cursor's row on the screen last shown
  std::optional<TypedEntry> entry_;  // the strip's, until both prompts have it
  Stage stage_ = Stage::Waiting;
};

}  // namespace dsa98
