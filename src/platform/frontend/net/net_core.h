// What the program's network servers (the remote seat, SCPI) share: one Asio io_context run by
// threads of the core's own, listeners on `[ADDR:]PORT`, a bound on the connections of each
// listener, and a clean stop.
//
// A server built on it:
//   NetCore core(2);
//   core.Listen(where, limits.maxConnections, [&](tcp::socket socket, ConnectionSlot slot) {
//     std::make_shared<MySession>(std::move(socket), std::move(slot), limits)->Start();
//   });
//   core.Start();
//   ...
//   core.Stop();
// Accepted runs on a thread of the core, with a socket on a strand of its own (the handlers of one
// connection never run at once); the session keeps the slot for as long as it lives, and
// the listener closes every connection beyond maxConnections at once. Each session bounds its own
// reads with the NetLimits below (request size, header count, idle time): the core cannot know
// what a request is.
//
// Threads. The core's threads block every signal the program handles, so that those reach the
// program's own threads. Listen before Start or on a thread of the core; Stop from any thread but
// the core's. Stop closes the listeners, ends the threads and then destroys every handler still
// waiting (and with them the sessions they hold) while the servers that made them are still
// there; after it, nothing of a server runs. So a server keeps no I/O object of the context
// (socket, timer, strand) in state that may outlive Stop: each belongs to the session or the wait
// that uses it, and goes with the context.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "platform/frontend/net/listen_address.h"

namespace dsa98 {

// The bounds of one request and one connection. The defaults are the remote seat's.
struct NetLimits {
  int maxConnections = 64;                     // of one listener, at once
  std::size_t maxRequestBytes = 64 * 1024;     // a request's header and body, a WebSocket message
  std::size_t maxHeaderBytes = 16 * 1024;      // the request line and the header fields
  int maxHeaderCount = 64;                     // header fields of one request
  std::chrono::milliseconds requestTime{10'000};  // a request must have come whole within this
  std::chrono::milliseconds idleTime{60'000};     // a connection with nothing to do is closed
};

// A place among a listener's connections, held by the connection's session; given back when the
// last copy goes.
class ConnectionSlot {
 public:
  ConnectionSlot() = default;
  explicit ConnectionSlot(std::shared_ptr<std::atomic<int>> count);
  ConnectionSlot(ConnectionSlot&& other) noexcept = default;
  ConnectionSlot& operator=(ConnectionSlot&& other) noexcept;
  ~ConnectionSlot();

 private:
  std::shared_ptr<std::atomic<int>> count_;  // null once moved from
};

class NetCore {
 public:
  using Accepted = std::function<void(boost::asio::ip::tcp::socket socket, ConnectionSlot slot)>;

  explicit NetCore(int threads = 2);
  ~NetCore();  // stops
  NetCore(const NetCore&) = delete;
  NetCore& operator=(const NetCore&) = delete;

  boost::asio::io_context& context() { return *context_; }

  // Binds and listens (IPv6 only on an IPv6 address). Returns where it listens: the port that
  // port 0 took. Throws HostError (Usage) naming the address when it cannot bind.
  boost::asio::ip::tcp::endpoint Listen(const ListenAddress& where, int maxConnections, Accepted accepted);
  // The threads start running the context.
  void Start();
  // Idempotent. See above.
  void Stop();

 private:
  struct Listener;
  void Accept(const std::shared_ptr<Listener>& listener);

  const int threadCount_;
  std::unique_ptr<boost::asio::io_context> context_;
  std::vector<std::shared_ptr<Listener>> listeners_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  std::vector<std::thread> threads_;
  std::mutex stopMutex_;
  bool stopped_ = false;
};

}  // namespace dsa98
