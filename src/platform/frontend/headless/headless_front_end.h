// The headless front end: nothing is shown, and the operator plays the key script, one line per
// turn.
#pragma once

#include <atomic>
#include <cstddef>
#include <ostream>

#include "host/input_router.h"
#include "platform/frontend/common/front_end.h"
#include "platform/frontend/headless/key_script.h"

namespace dsa98 {

class HeadlessFrontEnd : public FrontEnd {
 public:
  // The script's inputs go through the router, its host keys to the router's host layer.
  // `notes`: where the operator tells what the script asked for and did not get.
  HeadlessFrontEnd(InputRouter& input, KeyScript script, std::ostream& notes);
  HeadlessFrontEnd(InputRouter& input, KeyScript script);
  ~HeadlessFrontEnd() override;
  HeadlessFrontEnd(const HeadlessFrontEnd&) = delete;
  HeadlessFrontEnd& operator=(const HeadlessFrontEnd&) = delete;

  // The key poll after a sweep gets the next line, if there is one; with the script used up the
  // analyzer sweeps on without keys.
  void BeginTurn(Turn turn) override;
  // A number prompt gets the next line and Enter; the pause and the key wait get the next line.
  // Throws ScriptExhausted when no line is left.
  void AwaitKeys(Turn turn) override;
  // Nothing is shown; the host key's screenshots are taken here, of the screen of the turn.
  void Present(const Screen& screen) override;
  // Said once for each line of the script that the number prompt could not take whole.
  void EntryCut() override;

  std::size_t linesLeft() const { return script_.linesLeft(); }

 private:
  InputRouter& input_;
  KeyScript script_;
  std::ostream& notes_;
  int cutLine_ = 0;  // the line whose cut was told
  // The host key's screenshots asked for (by the script, or by any other seat) and not taken yet.
  std::atomic<int> screenshotsDue_{0};
};

}  // namespace dsa98
