// The headless front end: nothing is shown, and the operator plays the key script, one line per
// turn.
#pragma once

#include <cstddef>
#include <ostream>

#include "console/keyboard.h"
#include "platform/frontend/common/front_end.h"
#include "platform/frontend/headless/key_script.h"

namespace dsa98 {

class HostLayer;

class HeadlessFrontEnd : public FrontEnd {
 public:
  // `notes`: where the operator tells what the script asked for and did not get. The host keys
  // of the script go to the host layer; without one they are dropped.
  HeadlessFrontEnd(KeyBuffer& keys, KeyScript script, std::ostream& notes, HostLayer* host = nullptr);
  explicit HeadlessFrontEnd(KeyBuffer& keys, KeyScript script, HostLayer* host = nullptr);

  // The key poll after a sweep gets the next line, if there is one; with the script used up the
  // analyzer sweeps on without keys.
  void BeginTurn(Turn turn) override;
  // A number prompt gets the next line and Enter; the pause and the key wait get the next line.
  // Throws ScriptExhausted when no line is left.
  void AwaitKeys(Turn turn) override;
  // Nothing is shown; the screenshots of the host key are taken here, of the screen of the turn.
  void Present(const Screen& screen) override;
  // Said once for each line of the script that the number prompt could not take whole.
  void EntryCut() override;

  std::size_t linesLeft() const { return script_.linesLeft(); }

 private:
  void Type(const ScriptLine& line);
  void TakeScreenshots(const Screen& screen);

  KeyBuffer& keys_;
  KeyScript script_;
  std::ostream& notes_;
  int cutLine_ = 0;  // the line whose cut was told
  HostLayer* host_;
  int screenshotsDue_ = 0;
};

}  // namespace dsa98
