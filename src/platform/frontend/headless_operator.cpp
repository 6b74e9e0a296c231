#include "platform/frontend/headless_operator.h"

#include <string>
#include <utility>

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

HeadlessOperator::HeadlessOperator(KeyBuffer& keys, std::vector<ScriptLine> script)
    : keys_(keys), script_(std::move(script)) {}

void HeadlessOperator::BeginTurn(Turn turn) {
  if (turn == Turn::KeyPoll && next_ < script_.size()) Type(script_[next_++]);
}

void HeadlessOperator::AwaitKeys(Turn turn) {
  if (next_ == script_.size())
    throw ScriptExhausted(std::string("the key script has no line left for ") + TurnName(turn));
  Type(script_[next_++]);
  if (turn == Turn::Prompt) keys_.Push(Key::Editing(Key::Kind::Enter));
}

void HeadlessOperator::Type(const ScriptLine& line) {
  for (const ScriptEvent& event : line) {
    if (const Key* key = std::get_if<Key>(&event)) keys_.Push(*key);
    else keys_.RequestBreak();
  }
}

}  // namespace dsa98
