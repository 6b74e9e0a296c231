#include "host/entry_typing.h"

#include <utility>

#include "console/screen.h"
#include "host/host_layer.h"
#include "model/analyzer_texts.h"

namespace dsa98 {

namespace {

// The console writes "? " after the prompt; the entry starts there.
constexpr std::string_view kPromptMark = "? ";

enum class Prompt { Center, Span, Other };

Prompt PromptOf(const Text& row) {
  if (row.starts_with(Text(kCenterPrompt) + Text(kPromptMark))) return Prompt::Center;
  if (row.starts_with(Text(kSpanPrompt) + Text(kPromptMark))) return Prompt::Span;
  return Prompt::Other;
}

}  // namespace

EntryTyping::EntryTyping(Operator& frontEnd, KeyBuffer& keys, HostLayer* host, std::vector<std::string> presets)
    : frontEnd_(frontEnd), keys_(keys), host_(host), presets_(std::move(presets)) {}

void EntryTyping::BeginTurn(Turn turn) {
  if (host_) host_->AnalyzerTurnBegins(turn);
  if (turn == Turn::KeyPoll && host_) {
    if (!entry_) entry_ = host_->TakeEntry();
    // The key 0 takes the analyzer to its prompts; keys typed before it would be read first.
    if (entry_ && stage_ != Stage::CenterTyped && keys_.Empty()) {
      keys_.Push(Key::Character("0"));
      stage_ = Stage::ZeroTyped;
    }
  }
  frontEnd_.BeginTurn(turn);
}

void EntryTyping::AwaitKeys(Turn turn) {
  if (host_) host_->AnalyzerTurnBegins(turn);
  if (turn == Turn::Prompt) {
    if (nextPreset_ < presets_.size()) {
      Type(presets_[nextPreset_++]);
      return;
    }
    if (host_ && !entry_) entry_ = host_->TakeEntry();
    if (entry_ && TypeAtPrompt()) return;
  }
  frontEnd_.AwaitKeys(turn);
}

void EntryTyping::Present(const Screen& screen) {
  const bool onScreen = screen.cursorRow >= 1 && screen.cursorRow <= kTextRows;
  cursorRow_ = onScreen ? screen.RowText(screen.cursorRow) : Text();
  frontEnd_.Present(screen);
}

// At the span's prompt with a centre of the operator's own, the span is typed and the whole entry
// follows at the next key poll. A centre of ours asked for again was turned away: the entry ends.
bool EntryTyping::TypeAtPrompt() {
  switch (PromptOf(cursorRow_)) {
    case Prompt::Center:
      if (stage_ == Stage::CenterTyped) {
        entry_.reset();
        stage_ = Stage::Waiting;
        host_->ShowStatus("the analyzer turned the centre away");
        return false;
      }
      ClearLine(kCenterPrompt);
      Type(entry_->center);
      stage_ = Stage::CenterTyped;
      return true;
    case Prompt::Span:
      ClearLine(kSpanPrompt);
      Type(entry_->span);
      if (stage_ == Stage::CenterTyped) entry_.reset();
      stage_ = Stage::Waiting;
      return true;
    case Prompt::Other: return false;
  }
  return false;
}

void EntryTyping::Type(const std::string& text) {
  for (char c : text) keys_.Push(Key::Character(Text(1, c)));
  keys_.Push(Key::Editing(Key::Kind::Enter));
}

// What the operator has typed at the prompt already goes first: the cursor to its end, then a
// backspace for each of its characters.
void EntryTyping::ClearLine(const std::string& prompt) {
  const std::size_t end = cursorRow_.find_last_not_of(' ');
  const std::size_t start = prompt.size() + kPromptMark.size();
  const std::size_t typed = end == Text::npos || end < start ? 0 : end + 1 - start;
  for (std::size_t i = 0; i < typed; ++i) keys_.Push(Key::Editing(Key::Kind::Right));
  for (std::size_t i = 0; i < typed; ++i) keys_.Push(Key::Editing(Key::Kind::Backspace));
}

}  // namespace dsa98
