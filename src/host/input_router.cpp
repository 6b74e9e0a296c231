/*
 * Serialises operator input under one lock and passes each piece to the key buffer, the host layer
 * or the screenshot callback.
 */
#include "host/input_router.h"

#include "host/host_layer.h"

namespace dsa98 {

InputRouter::InputRouter(KeyBuffer& keys, HostLayer* host) : keys_(keys), host_(host) {}

void InputRouter::Take(const OperatorInput& input) { Take(std::span(&input, 1)); }

void InputRouter::Take(std::span<const OperatorInput> inputs) {
  std::lock_guard lock(mutex_);
  for (const OperatorInput& input : inputs) Route(input);
}

void InputRouter::SetScreenshots(std::function<void()> take) {
  std::lock_guard lock(mutex_);
  screenshots_ = std::move(take);
}

void InputRouter::Route(const OperatorInput& input) {
  if (input.kind == OperatorInput::Kind::Break) {
    keys_.RequestBreak();
    return;
  }
  if (host_ && host_->ConsumedByHelp()) return;
  switch (input.kind) {
    case OperatorInput::Kind::Key:
      // A key the host layer takes stops here, so it is not also typed at the analyzer.
      if (host_ && host_->TakesKey(input.key)) return;
      keys_.Push(input.key);
      return;
    case OperatorInput::Kind::Host:
      if (input.command == HostCommand::Screenshot) {
        // Calling an empty std::function would throw, so the command is dropped while no callback
        // is set.
        if (host_ && screenshots_) screenshots_();
      } else if (host_) {
        host_->Apply(input.command);
      }
      return;
    case OperatorInput::Kind::Marker:
      if (host_) host_->SetMarker(input.column);
      return;
    // Already handled above; the case keeps the switch complete.
    case OperatorInput::Kind::Break: return;
  }
}

}  // namespace dsa98
