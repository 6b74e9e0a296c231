// The remote seat's side of a run: the program as the web server sees it (SeatProgram), over the
// screens the front end presents, the host layer and the input router.
//
// The front end hands its screens over on the analyzer's thread (Present, AwaitKeys: a screen
// handover of the seat's own, which copies a screen only when one is due); the server reads the
// newest on its threads. The keyboard holder's input goes through the router like a window's.
// Lines posted in the key script's syntax wait in a queue for a headless seat to play them turn
// by turn (SeatFrontEnd); beside a window or a terminal they are typed at once, each line with
// its Enter.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "host/input_router.h"
#include "platform/frontend/common/screen_handover.h"
#include "platform/frontend/headless/key_script.h"
#include "platform/frontend/web/remote_seat.h"

namespace dsa98 {

class Clock;

class SeatBridge : public SeatProgram {
 public:
  // `playsLines`: a headless seat takes the posted lines turn by turn (NextLine).
  SeatBridge(InputRouter& input, const Clock& clock, bool playsLines);

  // The analyzer's thread: the front end's screens and waits.
  void Present(const Screen& screen) { handover_.Present(screen); }
  void AwaitKeys(Turn turn) { handover_.AwaitKeys(turn); }
  // The next posted line, if one waits.
  std::optional<ScriptLine> NextLine();
  bool LineWaits() const;

  SeatScreen NewestScreen() const override;
  std::shared_ptr<const HostView> NewestView() const override;
  uint64_t Version() const override;
  std::shared_ptr<const SeatSweep> LastSweep() const override;
  std::string SweepCsv() const override;
  void Hand(const SeatInput& input) override;
  std::string TypeKeys(std::string_view keyScript) override;

 private:
  InputRouter& input_;
  const bool playsLines_;
  std::atomic<uint64_t> frames_{0};
  ScreenHandover handover_;
  mutable std::mutex linesMutex_;
  std::deque<ScriptLine> lines_;  // guarded by linesMutex_
};

}  // namespace dsa98
