// Front ends with the remote seat:
//   - SeatFrontEnd: headless, with the remote seat for its keyboard. The key script's lines come
//     first (one a turn, as in the headless front end), then the lines posted to /api/keys; with
//     none left a prompt, the pause or the key wait waits for what the keyboard holder types, as a
//     window waits for its keyboard, instead of ending the run. Paced (a run without a key script
//     on a clock without time of its own: the simulated unit), after a sweep the seat waits as
//     long as the sweep would have taken on the real unit, or until a key is typed.
//   - SeatWatch: any other front end, whose screens the seat is shown too.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "console/keyboard.h"
#include "host/input_router.h"
#include "platform/frontend/common/front_end.h"
#include "platform/frontend/headless/key_script.h"
#include "platform/frontend/web/seat_bridge.h"

namespace dsa98 {

class Clock;

class SeatFrontEnd : public FrontEnd {
 public:
  SeatFrontEnd(SeatBridge& seat, InputRouter& input, KeyScript script, Clock& clock, bool paced);
  ~SeatFrontEnd() override;
  SeatFrontEnd(const SeatFrontEnd&) = delete;
  SeatFrontEnd& operator=(const SeatFrontEnd&) = delete;

  void BeginTurn(Turn turn) override;
  void AwaitKeys(Turn turn) override;
  void Present(const Screen& screen) override;

 private:
  std::optional<ScriptLine> NextLine();
  void Pace();

  SeatBridge& seat_;
  InputRouter& input_;
  KeyScript script_;
  Clock& clock_;
  const bool paced_;
  std::chrono::steady_clock::time_point turnWall_{};
  int64_t turnSimulatedNs_ = -1;  // the clock at the last key poll; -1 before the first
  bool pollShown_ = true;         // the key poll's screen has been shown (and paced)
  std::atomic<int> screenshotsDue_{0};
};

class SeatWatch : public FrontEnd {
 public:
  SeatWatch(std::unique_ptr<FrontEnd> inner, SeatBridge& seat) : inner_(std::move(inner)), seat_(seat) {}

  void Run(const std::function<void()>& session) override { inner_->Run(session); }
  void BeginTurn(Turn turn) override { inner_->BeginTurn(turn); }
  void AwaitKeys(Turn turn) override {
    seat_.AwaitKeys(turn);
    inner_->AwaitKeys(turn);
  }
  void Present(const Screen& screen) override {
    seat_.Present(screen);
    inner_->Present(screen);
  }
  void EntryCut() override { inner_->EntryCut(); }

 private:
  std::unique_ptr<FrontEnd> inner_;
  SeatBridge& seat_;
};

}  // namespace dsa98
