/*
 * Plays a key script to the console in place of a live operator. Each key poll and each wait for
 * keys takes one script line and hands it to the input router. Screenshots the router asks for are
 * counted, then queued with the host layer at the next Present.
 */
#include "platform/frontend/headless/headless_front_end.h"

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

HeadlessFrontEnd::HeadlessFrontEnd(InputRouter& input, KeyScript script, std::ostream& notes)
    : input_(input), script_(std::move(script)), notes_(notes) {
  input_.SetScreenshots([this] { ++screenshotsDue_; });
}

HeadlessFrontEnd::HeadlessFrontEnd(InputRouter& input, KeyScript script)
    : HeadlessFrontEnd(input, std::move(script), std::cerr) {}

// The router's callback holds `this`, so it is taken back before the object goes.
HeadlessFrontEnd::~HeadlessFrontEnd() { input_.SetScreenshots(nullptr); }

void HeadlessFrontEnd::BeginTurn(Turn turn) {
  // A poll can do without a key, so a script at its end is no error here, unlike in AwaitKeys,
  // where the wait could not end.
  if (turn == Turn::KeyPoll && !script_.AtEnd()) input_.Take(script_.NextLine());
}

void HeadlessFrontEnd::AwaitKeys(Turn turn) {
  if (script_.AtEnd()) throw ScriptExhausted(std::string("the key script has no line left for ") + TurnName(turn));
  input_.Take(script_.NextLine());
  // The line's Enter, which the help never takes.
  if (turn == Turn::Prompt) input_.keys().Push(Key::Editing(Key::Kind::Enter));
}

void HeadlessFrontEnd::EntryCut() {
  // One note a script line, however often its entry is cut.
  if (cutLine_ == script_.lineNumber()) return;
  cutLine_ = script_.lineNumber();
  ReportHostNote(notes_, script_.source() + ", line " + std::to_string(cutLine_) +
                             ": the number prompt holds 255 bytes; the rest of the line was not taken");
}

// The turn's line is typed before its screen is shown: the pictures are of that screen.
void HeadlessFrontEnd::Present(const Screen& screen) {
  // The count runs down even without a host layer, so those requests are dropped and not kept for
  // later.
  for (; screenshotsDue_ > 0; --screenshotsDue_)
    if (HostLayer* host = input_.host()) host->QueueScreenshots(screen);
}

}  // namespace dsa98
