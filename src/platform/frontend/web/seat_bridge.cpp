/*
 * Joins the analyzer's thread and the server's threads. Screens go into the handover and are read
 * back as shared frames; sweeps, views and the CSV are asked of the host layer, with an empty
 * result when the run has none. Input goes the other way, through the router, except that posted
 * lines wait in a queue under linesMutex_ when a headless seat plays them.
 */
#include "platform/frontend/web/seat_bridge.h"

#include <utility>

#include "host/host_layer.h"
#include "runtime/host_error.h"

namespace dsa98 {

// frames_ is declared before handover_, so the counter this callback raises exists before the
// handover and outlives it.
SeatBridge::SeatBridge(InputRouter& input, const Clock& clock, bool playsLines)
    : input_(input),
      playsLines_(playsLines),
      handover_(input.keys(), clock, input.host(), [this] { frames_.fetch_add(1, std::memory_order_release); }) {}

std::optional<ScriptLine> SeatBridge::NextLine() {
  std::lock_guard lock(linesMutex_);
  if (lines_.empty()) return std::nullopt;
  ScriptLine line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

bool SeatBridge::LineWaits() const {
  std::lock_guard lock(linesMutex_);
  return !lines_.empty();
}

SeatScreen SeatBridge::NewestScreen() const {
  std::shared_ptr<const HandedFrame> frame = handover_.Newest();
  if (!frame) return {};
  // Points at the screen inside the frame but shares ownership of the whole frame, so the screen
  // stays alive as long as a caller holds it, without a copy.
  return SeatScreen{std::shared_ptr<const Screen>(frame, &frame->screen), frame->promptWaiting};
}

std::shared_ptr<const HostView> SeatBridge::NewestView() const {
  HostLayer* host = input_.host();
  return host ? host->View() : nullptr;
}

uint64_t SeatBridge::Version() const {
  HostLayer* host = input_.host();
  // Both only grow, so their sum changes whenever either does.
  return frames_.load(std::memory_order_acquire) + (host ? host->version() : 0);
}

std::shared_ptr<const SeatSweep> SeatBridge::LastSweep() const {
  HostLayer* host = input_.host();
  if (!host) return nullptr;
  auto sweep = std::make_shared<SeatSweep>();
  if (!host->CopyLastSweep(sweep->record, sweep->number)) return nullptr;
  return sweep;
}

std::string SeatBridge::SweepCsv() const {
  HostLayer* host = input_.host();
  return host ? host->LastSweepCsv() : std::string();
}

void SeatBridge::Hand(const SeatInput& input) {
  if (const Key* key = std::get_if<Key>(&input)) return input_.Take(OperatorInput::Typed(*key));
  if (const HostCommand* command = std::get_if<HostCommand>(&input)) return input_.Take(OperatorInput::Host(*command));
  if (std::holds_alternative<SeatBreak>(input)) return input_.Take(OperatorInput::Break());
  // A click on the plot, as in the window: the marker to the column under it.
  const SeatPoint point = std::get<SeatPoint>(input);
  const std::shared_ptr<const HostView> view = NewestView();
  // Both edges of the plot count as inside. With plotLeft at 60, a click at x 100 asks for column
  // 40.
  if (!view || point.y < 0 || point.x < view->plot.plotLeft || point.x > view->plot.plotRight) return;
  input_.Take(OperatorInput::MarkerAt(point.x - view->plot.plotLeft));
}

std::string SeatBridge::TypeKeys(std::string_view keyScript) {
  std::vector<ScriptLine> lines;
  try {
    // The whole text is parsed before a line is used, so an error in the last line leaves queue
    // and router untouched.
    lines = ParseKeyScript(keyScript, "the keys posted");
  } catch (const HostError& error) {
    return error.what();
  }
  if (playsLines_) {
    // Held over the whole loop, so that the lines of two posts at once do not mix.
    std::lock_guard lock(linesMutex_);
    for (ScriptLine& line : lines) lines_.push_back(std::move(line));
    return {};
  }
  for (const ScriptLine& line : lines) {
    input_.Take(line);
    input_.keys().Push(Key::Editing(Key::Kind::Enter));
  }
  return {};
}

}  // namespace dsa98
