/*
 * Plays a key script into the analyzer's key buffer, one line for each turn that takes keys.
 * BeginTurn and AwaitKeys both pass the parsed line to Type, which sends keys and breaks to the
 * buffer and host keys to the optional host layer. A host command that asks for screenshots only
 * raises a counter there, and the next Present works it off with the screen it is given.
 */
#include "platform/frontend/headless/headless_operator.h"

#include <iostream>
#include <string>
#include <utility>

#include "host/host_layer.h"
#include "runtime/host_error.h"

namespace dsa98 {

namespace {

const char* TurnName(Turn turn) {
  switch (turn) {
    case Turn::Prompt: return "the number prompt";
    case Turn::KeyPoll: return "the key poll";
    case Turn::Pause: return "the pause";
    case Turn::KeyWait: return "the key wait";
  }
  return "a turn";
}

}  // namespace

HeadlessOperator::HeadlessOperator(KeyBuffer& keys, KeyScript script, std::ostream& notes, HostLayer* host)
    : keys_(keys), script_(std::move(script)), notes_(notes), host_(host) {}

HeadlessOperator::HeadlessOperator(KeyBuffer& keys, KeyScript script, HostLayer* host)
    : HeadlessOperator(keys, std::move(script), std::cerr, host) {}

void HeadlessOperator::BeginTurn(Turn turn) {
  if (turn == Turn::KeyPoll && !script_.AtEnd()) Type(script_.NextLine());
}

void HeadlessOperator::AwaitKeys(Turn turn) {
  // A used-up script throws before anything is typed, whereas a key poll just goes without keys.
  if (script_.AtEnd()) throw ScriptExhausted(std::string("the key script has no line left for ") + TurnName(turn));
  Type(script_.NextLine());
  if (turn == Turn::Prompt) keys_.Push(Key::Editing(Key::Kind::Enter));
}

void HeadlessOperator::EntryCut() {
  if (cutLine_ == script_.lineNumber()) return;
  cutLine_ = script_.lineNumber();
  ReportHostNote(notes_, script_.source() + ", line " + std::to_string(cutLine_) +
                             ": the number prompt holds 255 bytes; the rest of the line was not taken");
}

// The line's keys as they come: a key while the host's help is shown only takes the help away.
void HeadlessOperator::Type(const ScriptLine& line) {
  for (const ScriptEvent& event : line) {
    // Tested before the help check, so a break gets through even while the help is shown.
    if (std::holds_alternative<BreakRequest>(event)) {
      keys_.RequestBreak();
      continue;
    }
    if (host_ && host_->ConsumedByHelp()) continue;
    if (const Key* key = std::get_if<Key>(&event)) keys_.Push(*key);
    else if (host_ && host_->Apply(std::get<HostKeyPress>(event).command)) ++screenshotsDue_;
  }
}

// The turn's line is typed before its screen is shown: the pictures are of that screen.
void HeadlessOperator::Present(const Screen& screen) {
  if (screenshotsDue_ > 0) TakeScreenshots(screen);
}

void HeadlessOperator::TakeScreenshots(const Screen& screen) {
  // No null check is needed: Type raises the count only after a call through host_.
  for (; screenshotsDue_ > 0; --screenshotsDue_) host_->QueueScreenshots(screen);
}

}  // namespace dsa98
