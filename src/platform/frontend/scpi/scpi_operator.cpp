#include "platform/frontend/scpi/scpi_operator.h"

#include <algorithm>
#include <vector>

#include "host/host_layer.h"

namespace dsa98 {

namespace {

// A wait for the clients looks at the break this often (a signal sets it without a wake-up).
constexpr std::chrono::milliseconds kWaitSlice{50};
constexpr std::size_t kMaxRequests = 4096;
constexpr std::size_t kFailuresKept = 256;
// Keys not yet typed, of all requests joined.
constexpr std::size_t kMaxQueuedKeys = 4096;

}  // namespace

ScpiOperator::ScpiOperator(Operator& frontEnd, InputRouter& input, Clock& clock)
    : frontEnd_(frontEnd), input_(input), keys_(input.keys()), clock_(clock), host_(input.host()) {}

// ---- The clients' side ----

scpi::Ticket ScpiOperator::Queue(Request request) {
  scpi::Ticket ticket;
  {
    std::lock_guard lock(mutex_);
    const bool joins = !requests_.empty() && requests_.back().kind == request.kind &&
                       requests_.back().stage == Stage::Queued;
    const std::size_t keys = joins ? requests_.back().keys.size() + request.keys.size() : request.keys.size();
    if (joins && keys <= kMaxQueuedKeys) {
      Request& last = requests_.back();
      if (request.kind == Kind::Keys) last.keys += request.keys;
      else last.entry = request.entry;
      return last.ticket;
    }
    ticket = ++lastTicket_;
    request.ticket = ticket;
    if (ended_ && request.kind != Kind::Keys && request.kind != Kind::Save) {
      Finish(ticket, scpi::TicketState::Ended);
      return ticket;
    }
    if (requests_.size() >= kMaxRequests || keys > kMaxQueuedKeys) {
      Finish(ticket, scpi::TicketState::Refused);
      return ticket;
    }
    pending_.insert(ticket);
    requests_.push_back(std::move(request));
  }
  requested_.notify_all();
  return ticket;
}

scpi::Ticket ScpiOperator::QueueEntry(Entry entry) {
  Request request{Kind::Entry, 0, std::move(entry), {}};
  return Queue(std::move(request));
}

scpi::Ticket ScpiOperator::QueueRestart(std::optional<std::pair<std::string, std::string>> last) {
  Entry entry;
  if (last) entry = Entry{last->first, last->second, last};
  Request request{Kind::Restart, 0, std::move(entry), {}};
  return Queue(std::move(request));
}

scpi::Ticket ScpiOperator::SetContinuous(bool on) {
  scpi::Ticket ticket;
  {
    std::lock_guard lock(mutex_);
    ticket = ++lastTicket_;
    if (continuousTicket_) pending_.erase(*continuousTicket_);
    continuous_ = on;
    // Done at once when the analyzer is already so; otherwise at the turn that makes it so.
    const bool pausing = paused_ || pauseTyped_;
    if (ended_) {
      continuousTicket_.reset();
      Finish(ticket, scpi::TicketState::Ended);
    } else if (pausing == !on) {
      continuousTicket_.reset();
    } else {
      continuousTicket_ = ticket;
      pending_.insert(ticket);
    }
  }
  requested_.notify_all();
  return ticket;
}

bool ScpiOperator::continuous() const {
  std::lock_guard lock(mutex_);
  return continuous_;
}

scpi::Ticket ScpiOperator::QueueSweep() { return Queue(Request{Kind::Sweep, 0, {}, {}}); }
scpi::Ticket ScpiOperator::QueueKeys(std::string keys) { return Queue(Request{Kind::Keys, 0, {}, std::move(keys)}); }
scpi::Ticket ScpiOperator::QueueSave() { return Queue(Request{Kind::Save, 0, {}, {}}); }

scpi::Ticket ScpiOperator::QueueHardCopy() {
  std::lock_guard lock(mutex_);
  if (!hardCopies_.empty()) return hardCopies_.back();
  const scpi::Ticket ticket = ++lastTicket_;
  hardCopies_.push_back(ticket);
  pending_.insert(ticket);
  return ticket;
}

scpi::TicketState ScpiOperator::State(scpi::Ticket ticket) const {
  std::lock_guard lock(mutex_);
  if (pending_.contains(ticket)) return scpi::TicketState::Pending;
  const auto failed = std::find_if(failed_.begin(), failed_.end(), [ticket](const auto& f) { return f.first == ticket; });
  return failed == failed_.end() ? scpi::TicketState::Done : failed->second;
}

uint64_t ScpiOperator::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

std::optional<double> ScpiOperator::sweepSeconds() const {
  std::lock_guard lock(mutex_);
  return sweepSeconds_;
}

// ---- The analyzer's side ----

void ScpiOperator::Finish(scpi::Ticket ticket, scpi::TicketState state) {
  pending_.erase(ticket);
  if (state == scpi::TicketState::Refused || state == scpi::TicketState::Ended) {
    failed_.emplace_back(ticket, state);
    if (failed_.size() > kFailuresKept) failed_.pop_front();
  }
}

void ScpiOperator::Changed() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
  }
  if (onChange_) onChange_();
}

// The request's keys are typed, and it is done.
bool ScpiOperator::TypeAndFinish(std::deque<Request>::iterator at, const std::string& keys, bool enter) {
  Type(keys, enter);
  Finish(at->ticket, scpi::TicketState::Done);
  requests_.erase(at);
  return true;
}

void ScpiOperator::Type(const std::string& keys, bool enter) {
  std::vector<OperatorInput> inputs;
  inputs.reserve(keys.size() + 1);
  for (char c : keys) inputs.push_back(OperatorInput::Typed(Key::Character(Text(1, c))));
  if (enter) inputs.push_back(OperatorInput::Typed(Key::Editing(Key::Kind::Enter)));
  // The host layer's help goes away for a client's keys as for anyone's, but the keys are not
  // taken with it: a digit lost from an entry would type another frequency.
  if (host_) host_->ConsumedByHelp();
  input_.Take(inputs);
}

void ScpiOperator::BeginTurn(Turn turn) {
  frontEnd_.BeginTurn(turn);
  if (turn != Turn::KeyPoll) return;
  {
    std::lock_guard lock(mutex_);
    const int64_t now = clock_.Nanoseconds();
    if (lastPollNs_) sweepSeconds_ = static_cast<double>(now - *lastPollNs_) / 1e9;
    lastPollNs_ = now;
    ++polls_;
    paused_ = pauseTyped_ = false;
    CompleteAtPoll();
    // The front end's keys of this poll come first; the clients' wait for the next one.
    if (keys_.Empty()) TypeAtPoll();
  }
  Changed();
}

// A sweep has been drawn: what waited for it is done.
void ScpiOperator::CompleteAtPoll() {
  std::erase_if(sweeps_, [this](const RunningSweep& sweep) {
    if (polls_ <= sweep.startedAtPoll) return false;
    Finish(sweep.ticket, scpi::TicketState::Done);
    return true;
  });
  if (continuousTicket_ && continuous_) {
    Finish(*continuousTicket_, scpi::TicketState::Done);
    continuousTicket_.reset();
  }
  if (!requests_.empty()) {
    Request& front = requests_.front();
    if ((front.kind == Kind::Entry || front.kind == Kind::Restart) && front.stage == Stage::SpanTyped) {
      Finish(front.ticket, front.refused ? scpi::TicketState::Refused : scpi::TicketState::Done);
      requests_.pop_front();
    }
  }
}

bool ScpiOperator::TypeAtPoll() {
  while (!requests_.empty()) {
    Request& front = requests_.front();
    switch (front.kind) {
      case Kind::Entry:
      case Kind::Restart:
        if (front.stage != Stage::Queued) return false;
        Type(front.kind == Kind::Entry ? "0" : "9");
        front.stage = Stage::KeyTyped;
        return true;
      case Kind::Keys: return TypeAndFinish(requests_.begin(), front.keys);
      case Kind::Save: return TypeAndFinish(requests_.begin(), "7");
      case Kind::Sweep:
        if (!continuous_) break;
        // The sweep that starts after this poll.
        sweeps_.push_back(RunningSweep{front.ticket, polls_});
        requests_.pop_front();
        continue;
      case Kind::Continuous:
      case Kind::HardCopy:
        requests_.pop_front();
        continue;
    }
    break;
  }
  if (continuous_) return false;
  Type("P");
  pauseTyped_ = true;
  return true;
}

// The front end's keys come first; the clients' when it has none to give.
void ScpiOperator::AwaitKeys(Turn turn) {
  if (!frontEndExhausted_) {
    try {
      frontEnd_.AwaitKeys(turn);
    } catch (const ScriptExhausted&) {
      // No key will come from the front end: the clients' are awaited instead.
      frontEndExhausted_ = true;
    }
    if (!keys_.Empty()) {
      std::lock_guard lock(mutex_);
      lastPollNs_ = clock_.Nanoseconds();
      return;
    }
  }
  bool typed = false;
  bool paused = false;
  bool ended = false;
  {
    std::lock_guard lock(mutex_);
    // A sweep after this wait is timed from its end.
    lastPollNs_ = clock_.Nanoseconds();
    if (turn == Turn::Pause && !paused_) {
      paused_ = paused = true;
      pauseTyped_ = false;
      if (continuousTicket_ && !continuous_) {
        Finish(*continuousTicket_, scpi::TicketState::Done);
        continuousTicket_.reset();
      }
    }
    if (turn == Turn::KeyWait && !ended_) {
      EndAtReport();
      ended = true;
    }
    switch (turn) {
      case Turn::Prompt: typed = TypeAtPrompt(); break;
      case Turn::Pause: typed = TypeAtPause(); break;
      case Turn::KeyWait: typed = TypeAtKeyWait(); break;
      case Turn::KeyPoll: break;
    }
  }
  // A wait is polled again and again: the clients hear of what it changed only.
  if (typed || paused || ended) Changed();
  if (typed || !frontEndExhausted_) return;
  std::unique_lock lock(mutex_);
  requested_.wait_for(lock, kWaitSlice);
}

ScpiOperator::Prompt ScpiOperator::PromptShown() const {
  if (screen_ == nullptr) return Prompt::Unknown;
  const Text row = screen_->RowText(screen_->cursorRow);
  if (row.starts_with("Center MHz")) return Prompt::Center;
  if (row.starts_with("Span   MHz")) return Prompt::Span;
  return Prompt::Unknown;
}

bool ScpiOperator::TypeAtPrompt() {
  for (auto at = requests_.begin(); at != requests_.end(); ++at) {
    if (at->kind == Kind::Keys) return TypeAndFinish(at, at->keys, true);
    if (at->kind == Kind::Entry || at->kind == Kind::Restart) {
      if (at->kind == Kind::Restart && at->entry.center.empty()) {
        // No entry before the restart: its prompts wait for the clients' next one.
        Finish(at->ticket, scpi::TicketState::Done);
        requests_.erase(at);
        return false;
      }
      if (TypeEntryAtPrompt(*at)) return true;
      requests_.erase(at);
      return false;
    }
  }
  return false;
}

// False when the entry has ended here (refused with nothing to type in its place).
bool ScpiOperator::TypeEntryAtPrompt(Request& request) {
  Prompt prompt = PromptShown();
  if (prompt == Prompt::Unknown) prompt = request.stage == Stage::CenterTyped ? Prompt::Span : Prompt::Center;
  const Stage typedThere = prompt == Prompt::Center ? Stage::CenterTyped : Stage::SpanTyped;
  if (request.stage == typedThere) {
    // The same prompt again: the analyzer turned the entry away.
    request.refused = true;
    if (!request.entry.fallback || request.fellBack) {
      Finish(request.ticket, scpi::TicketState::Refused);
      return false;
    }
    request.fellBack = true;
  }
  const bool fallback = request.refused && request.entry.fallback;
  const std::string& text = prompt == Prompt::Center ? (fallback ? request.entry.fallback->first : request.entry.center)
                                                     : (fallback ? request.entry.fallback->second : request.entry.span);
  Type(text, true);
  request.stage = typedThere;
  return true;
}

bool ScpiOperator::TypeAtPause() {
  if (!requests_.empty()) {
    Request& front = requests_.front();
    switch (front.kind) {
      case Kind::Save: return TypeAndFinish(requests_.begin(), "?");
      case Kind::Keys: return TypeAndFinish(requests_.begin(), front.keys);
      case Kind::Sweep:
        sweeps_.push_back(RunningSweep{front.ticket, polls_});
        requests_.pop_front();
        Type("R");
        return true;
      default:
        // An entry or a restart starts at the next key poll.
        Type("R");
        return true;
    }
  }
  // Only a client's INIT:CONT ON resumes; a pause of the operator's own stays.
  if (!continuousTicket_ || !continuous_) return false;
  Type("R");
  return true;
}

// The end-of-run report: no sweep and no prompt will come.
void ScpiOperator::EndAtReport() {
  ended_ = true;
  std::erase_if(requests_, [this](const Request& request) {
    if (request.kind == Kind::Keys || request.kind == Kind::Save) return false;
    Finish(request.ticket, scpi::TicketState::Ended);
    return true;
  });
  for (const RunningSweep& sweep : sweeps_) Finish(sweep.ticket, scpi::TicketState::Ended);
  sweeps_.clear();
  if (continuousTicket_) Finish(*continuousTicket_, scpi::TicketState::Ended);
  continuousTicket_.reset();
}

bool ScpiOperator::TypeAtKeyWait() {
  for (auto at = requests_.begin(); at != requests_.end(); ++at) {
    if (at->kind == Kind::Keys || at->kind == Kind::Save)
      return TypeAndFinish(at, at->kind == Kind::Keys ? at->keys : "7");
  }
  return false;
}

void ScpiOperator::Present(const Screen& screen) {
  screen_ = &screen;
  frontEnd_.Present(screen);
  std::vector<scpi::Ticket> due;
  {
    std::lock_guard lock(mutex_);
    due.swap(hardCopies_);
  }
  if (due.empty()) return;
  if (host_) host_->QueueScreenshots(screen);
  {
    std::lock_guard lock(mutex_);
    for (scpi::Ticket ticket : due) Finish(ticket, scpi::TicketState::Done);
  }
  Changed();
}

}  // namespace dsa98
