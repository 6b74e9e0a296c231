// What the operator does, from whichever seat (the window, the terminal, the key script, and a
// remote seat or a lab script over the network), and the one rule that sends it on: the break
// first; then, while the host layer's help is shown, any other input only takes the help away;
// then a host command to the host layer, the mouse's column to its marker, a key to the strip's
// entry while it is open and else to the analyzer's key buffer.
//
// Threads: the router may be called from any thread, several at once; each Take is routed whole
// (all the inputs of one call together), one after the other in the order the calls take the
// router's lock. Ctrl+C as a signal does not come here (a handler may take no lock): it sets the
// key buffer's break flag itself, which is the same break.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <utility>

#include "console/keyboard.h"
#include "host/host_keys.h"

namespace dsa98 {

class HostLayer;

struct OperatorInput {
  enum class Kind : uint8_t { Key, Break, Host, Marker };
  Kind kind = Kind::Key;
  Key key;                                  // Kind::Key: a typed character or an editing key
  HostCommand command = HostCommand::Help;  // Kind::Host
  int column = 0;                           // Kind::Marker: the column of the plot (0..500) the mouse is on

  static OperatorInput Typed(Key key) { return {Kind::Key, std::move(key)}; }
  static OperatorInput Break() { return {Kind::Break, {}}; }
  static OperatorInput Host(HostCommand command) { return {Kind::Host, {}, command}; }
  static OperatorInput MarkerAt(int column) { return {Kind::Marker, {}, HostCommand::Help, column}; }
  friend bool operator==(const OperatorInput&, const OperatorInput&) = default;
};

class InputRouter {
 public:
  // Without a host layer the host commands and the mouse are dropped.
  InputRouter(KeyBuffer& keys, HostLayer* host);

  void Take(const OperatorInput& input);
  void Take(std::span<const OperatorInput> inputs);

  // How the host key's screenshots are taken, of the screen as the operator sees it: set by the
  // front end that shows the screen, and cleared (nullptr) before that front end goes. Called
  // under the router's lock, on the thread of the input: it hands the screen over and returns,
  // and never calls the router.
  void SetScreenshots(std::function<void()> take);

  KeyBuffer& keys() const { return keys_; }
  HostLayer* host() const { return host_; }

 private:
  void Route(const OperatorInput& input);

  KeyBuffer& keys_;
  HostLayer* const host_;
  std::mutex mutex_;
  std::function<void()> screenshots_;  // guarded by mutex_
};

}  // namespace dsa98
