/*
 * Feeds a key script to the analyzer's key buffer, one line per turn. BeginTurn acts on key polls
 * alone and lets a used-up script pass, while AwaitKeys insists on a line and throws without one.
 * Both hand the line to Type, which makes each event a pushed key or a break request.
 */
#include "platform/frontend/headless_operator.h"

#include <iostream>
#include <string>
#include <utility>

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

HeadlessOperator::HeadlessOperator(KeyBuffer& keys, KeyScript script, std::ostream& notes)
    : keys_(keys), script_(std::move(script)), notes_(notes) {}

HeadlessOperator::HeadlessOperator(KeyBuffer& keys, KeyScript script)
    : HeadlessOperator(keys, std::move(script), std::cerr) {}

void HeadlessOperator::BeginTurn(Turn turn) {
  if (turn == Turn::KeyPoll && !script_.AtEnd()) Type(script_.NextLine());
}

void HeadlessOperator::AwaitKeys(Turn turn) {
  if (script_.AtEnd()) throw ScriptExhausted(std::string("the key script has no line left for ") + TurnName(turn));
  Type(script_.NextLine());
  // A script line has no token for Enter, so it is added here, behind the line's own keys.
  if (turn == Turn::Prompt) keys_.Push(Key::Editing(Key::Kind::Enter));
}

void HeadlessOperator::EntryCut() {
  // The number is that of the line typed last, so repeated cuts of it give one note.
  if (cutLine_ == script_.lineNumber()) return;
  cutLine_ = script_.lineNumber();
  ReportHostNote(notes_, script_.source() + ", line " + std::to_string(cutLine_) +
                             ": the number prompt holds 255 bytes; the rest of the line was not taken");
}

void HeadlessOperator::Type(const ScriptLine& line) {
  for (const ScriptEvent& event : line) {
    if (const Key* key = std::get_if<Key>(&event)) keys_.Push(*key);
    else keys_.RequestBreak();
  }
}

}  // namespace dsa98
