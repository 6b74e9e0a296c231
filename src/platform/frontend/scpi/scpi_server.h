// The SCPI server: raw TCP (port 5025 by convention), a line a program message, on a thread of
// its own.
//
// Each client has its own engine (scpi::Session): error queue, status registers, data format.
// The lines of all clients are taken on the server's one thread in the order they arrive; a client
// whose command waits for the analyzer holds up only its own later lines. Bounds: a line holds at
// most kMaxLineBytes (a longer one is dropped to its end with -100), a client has at most
// kMaxQueuedLines lines waiting (then its socket is not read until they are taken), its replies
// not yet read may grow to kMaxUnreadReplyBytes (then it is closed: a client that never reads),
// and at most kMaxClients are connected (one more is closed at once). Sockets keep TCP keepalive
// on, so that a client that vanished without closing frees its place.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "platform/frontend/net/address_blocks.h"
#include "platform/frontend/net/listen_address.h"
#include "scpi/instrument.h"

namespace dsa98 {

// --scpi without a value: the loopback, on the port SCPI instruments listen on.
inline ListenAddress DefaultScpiAddress() { return {boost::asio::ip::address_v4::loopback(), 5025}; }

inline constexpr std::size_t kMaxLineBytes = 64 * 1024;
inline constexpr std::size_t kMaxUnreadReplyBytes = 1024 * 1024;
inline constexpr std::size_t kMaxClients = 16;

class ScpiServer {
 public:
  struct Settings {
    ListenAddress listen;
    std::vector<AddressBlock> allow;  // empty: every client
  };
  // Binds at once; throws a HostError (Usage) naming the address when it cannot.
  explicit ScpiServer(Settings settings);
  ~ScpiServer();
  ScpiServer(const ScpiServer&) = delete;
  ScpiServer& operator=(const ScpiServer&) = delete;

  // Clients are taken from now on, their commands run against the instrument.
  void Start(scpi::Instrument& instrument);
  // Any thread: the instrument has changed; waiting commands look again. Costs nothing while no
  // command waits (the analyzer calls it after every sweep).
  void Poke();
  // Closes every connection and ends the thread.
  void Stop();
  uint16_t port() const { return port_; }

 private:
  class Connection;
  void Accept();
  void Forget(const std::shared_ptr<Connection>& connection);
  void RunWaiting();
  // A connection's command has begun to wait: from now on Poke wakes the server.
  void NoteWaiting();
  bool Allowed(const boost::asio::ip::address& address) const;

  Settings settings_;
  scpi::Instrument* instrument_ = nullptr;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  uint16_t port_ = 0;
  std::thread thread_;
  std::set<std::shared_ptr<Connection>> connections_;  // the server's thread only
  std::atomic<bool> pokePending_{false};
  std::atomic<bool> anyWaiting_{false};
  uint64_t generationSeen_ = 0;
  bool stopped_ = false;
};

}  // namespace dsa98
