// The SCPI clients' hands on the analyzer's keyboard: what the clients ask for is typed at the
// analyzer's own turns, as an operator at the keys would type it, and each request is a ticket
// the clients can wait for.
//
// It sits between the console and the front end, and types through the input router as every
// seat does. Every turn is first the front end's (the key
// script's lines come first, a window's keys go on working); a request waits for a turn where the
// analyzer can take it:
//   an entry     key 0 at a key poll (R first in the pause), then the centre and the span at their
//                prompts; done with the first sweep drawn after it. A prompt asked again (the
//                analyzer's "再入力してください") refuses the entry, and the values planned
//                before are typed in its place, so the analyzer goes on as it was.
//   a restart    the same with key 9 and the values planned before.
//   continuous   off: P at every key poll; on: R in the pause.
//   one sweep    R in the pause (or, sweeping on, the next sweep that starts); done when it is drawn.
//   keys         the next turn of any kind takes them as a key script's line.
//   save         7 at a key poll, ? in the pause: TEST.PRN and the end of the run.
//   hard copy    the host layer's screenshots of the next screen shown.
// Once the end-of-run report is shown (the run ended by a fatal error or the break), what waits
// for a sweep or a prompt ends unfinished; keys, the save and hard copies are still taken.
// A wait that the front end cannot serve (a key script used up, or none) waits for the clients.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <mutex>
#include <optional>
#include <string>

#include "console/clock.h"
#include "console/keyboard.h"
#include "console/operator.h"
#include "console/screen.h"
#include "host/input_router.h"
#include "scpi/instrument.h"

namespace dsa98 {

class ScpiOperator : public Operator {
 public:
  ScpiOperator(Operator& frontEnd, InputRouter& input, Clock& clock);

  // ---- The analyzer's thread ----
  void BeginTurn(Turn turn) override;
  void AwaitKeys(Turn turn) override;
  void Present(const Screen& screen) override;
  void EntryCut() override { frontEnd_.EntryCut(); }

  // ---- The clients' thread ----
  // Texts as typed at the prompts; the fallback texts are typed instead when the entry is refused
  // (none: the prompt waits for the next entry).
  struct Entry {
    std::string center, span;
    std::optional<std::pair<std::string, std::string>> fallback;
  };
  scpi::Ticket QueueEntry(Entry entry);
  scpi::Ticket QueueRestart(std::optional<std::pair<std::string, std::string>> last);
  scpi::Ticket SetContinuous(bool on);
  bool continuous() const;
  scpi::Ticket QueueSweep();
  scpi::Ticket QueueKeys(std::string keys);  // printable ASCII, a key each
  scpi::Ticket QueueSave();
  scpi::Ticket QueueHardCopy();
  scpi::TicketState State(scpi::Ticket ticket) const;
  // Changes with every turn and every ticket that ends.
  uint64_t generation() const;
  // The seconds the last sweep took on the analyzer's clock: from the key poll or the wait before
  // it to the key poll after it.
  std::optional<double> sweepSeconds() const;
  // Called on the analyzer's thread after a turn changed something the clients may wait for.
  // Set before the analyzer's thread starts.
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 private:
  enum class Kind : uint8_t { Entry, Restart, Continuous, Sweep, Keys, Save, HardCopy };
  enum class Stage : uint8_t { Queued, KeyTyped, CenterTyped, SpanTyped };
  struct Request {
    Kind kind;
    scpi::Ticket ticket;
    Entry entry;
    std::string keys;
    Stage stage = Stage::Queued;
    bool refused = false;
    bool fellBack = false;
  };
  struct RunningSweep {
    scpi::Ticket ticket;
    uint64_t startedAtPoll;
  };
  enum class Prompt : uint8_t { Center, Span, Unknown };

  // A request like the last one still queued joins it (one sweep, one entry, the keys after
  // the keys), so that a flood of commands holds only as many requests as it alternates kinds.
  scpi::Ticket Queue(Request request);
  // Under mutex_; true when keys were typed for the turn.
  bool TypeAtPoll();
  bool TypeAtPrompt();
  bool TypeAtPause();
  bool TypeAtKeyWait();
  bool TypeEntryAtPrompt(Request& request);
  void CompleteAtPoll();
  void EndAtReport();
  void Finish(scpi::Ticket ticket, scpi::TicketState state);
  void Type(const std::string& keys, bool enter = false);
  bool TypeAndFinish(std::deque<Request>::iterator at, const std::string& keys, bool enter = false);
  Prompt PromptShown() const;
  void Changed();

  Operator& frontEnd_;
  InputRouter& input_;
  const KeyBuffer& keys_;  // read only: what the turn has been given so far
  Clock& clock_;
  HostLayer* host_;
  std::function<void()> onChange_;
  bool frontEndExhausted_ = false;  // the analyzer's thread only
  const Screen* screen_ = nullptr;  // the analyzer's thread only: the screen of the last Present

  mutable std::mutex mutex_;
  std::condition_variable requested_;
  std::deque<Request> requests_;
  std::vector<RunningSweep> sweeps_;
  std::set<scpi::Ticket> pending_;
  std::deque<std::pair<scpi::Ticket, scpi::TicketState>> failed_;  // refused or ended: the newest kFailuresKept
  std::vector<scpi::Ticket> hardCopies_;
  scpi::Ticket lastTicket_ = 0;
  uint64_t generation_ = 0;
  uint64_t polls_ = 0;
  bool continuous_ = true;
  std::optional<scpi::Ticket> continuousTicket_;
  bool paused_ = false;
  bool ended_ = false;  // the end-of-run report is shown: no sweep will come
  bool pauseTyped_ = false;  // P at the last key poll, the pause still to come
  std::optional<int64_t> lastPollNs_;  // the end of the last poll or wait
  std::optional<double> sweepSeconds_;
};

}  // namespace dsa98
