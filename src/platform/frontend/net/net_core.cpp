/*
 * Accepts TCP connections for the servers on one io_context run by a pool of threads. Listen binds
 * a socket and queues its first accept, which completes only once Start has threads running the
 * context. Each accepted socket goes to the listener's callback with a ConnectionSlot that holds
 * one place under the listener's limit. Stop, also called by the destructor, joins the threads and
 * destroys the context, so Listen and Start must come before it.
 */
#include "platform/frontend/net/net_core.h"

#include <csignal>
#include <pthread.h>
#include <utility>

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/strand.hpp>

#include "runtime/host_error.h"

namespace dsa98 {

namespace ip = boost::asio::ip;
using tcp = ip::tcp;

// Takes over a place already counted: the slot never raises the count, it only lowers it when it
// goes.
ConnectionSlot::ConnectionSlot(std::shared_ptr<std::atomic<int>> count) : count_(std::move(count)) {}

ConnectionSlot& ConnectionSlot::operator=(ConnectionSlot&& other) noexcept {
  if (this != &other) {
    if (count_) count_->fetch_sub(1, std::memory_order_acq_rel);
    // The moved-from pointer is left null, so the other slot's destructor gives nothing back.
    count_ = std::move(other.count_);
  }
  return *this;
}

ConnectionSlot::~ConnectionSlot() {
  if (count_) count_->fetch_sub(1, std::memory_order_acq_rel);
}

// Kept alive by the pending accept's handler as well as by the list. `open` is shared separately,
// so a slot can still lower it after the listener is gone.
struct NetCore::Listener {
  Listener(boost::asio::io_context& context, int maxConnections, Accepted accepted)
      : acceptor(context), maxConnections(maxConnections), accepted(std::move(accepted)) {}
  tcp::acceptor acceptor;
  const int maxConnections;
  const Accepted accepted;
  std::shared_ptr<std::atomic<int>> open = std::make_shared<std::atomic<int>>(0);
};

NetCore::NetCore(int threads)
    : threadCount_(threads < 1 ? 1 : threads), context_(std::make_unique<boost::asio::io_context>(threadCount_)) {}

NetCore::~NetCore() { Stop(); }

tcp::endpoint NetCore::Listen(const ListenAddress& where, int maxConnections, Accepted accepted) {
  auto listener = std::make_shared<Listener>(*context_, maxConnections, std::move(accepted));
  const tcp::endpoint endpoint(where.address, where.port);
  boost::system::error_code error;
  auto fail = [&](const char* what) {
    throw HostError(HostErrorKind::Usage,
                    AuthorityOf(where.address, where.port) + ": cannot " + what + ": " + error.message());
  };
  if (listener->acceptor.open(endpoint.protocol(), error)) fail("open a socket");
  listener->acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  // Leaves the same port free for an IPv4 listener beside [::].
  if (where.address.is_v6()) listener->acceptor.set_option(ip::v6_only(true), error);
  if (listener->acceptor.bind(endpoint, error)) fail("listen there");
  if (listener->acceptor.listen(tcp::acceptor::max_listen_connections, error)) fail("listen there");
  // With port 0 the system chooses the port, so the real endpoint is read back.
  const tcp::endpoint bound = listener->acceptor.local_endpoint();
  listeners_.push_back(listener);
  Accept(listener);
  return bound;
}

void NetCore::Accept(const std::shared_ptr<Listener>& listener) {
  // Each connection on a strand of its own: the handlers of one connection never run at once.
  listener->acceptor.async_accept(boost::asio::make_strand(*context_), [this, listener](boost::system::error_code error,
                                                                                        tcp::socket socket) {
    if (error == boost::asio::error::operation_aborted || !listener->acceptor.is_open()) return;
    if (!error) {
      // Counted before the check, so that two threads accepting at once cannot both take the last place.
      if (listener->open->fetch_add(1, std::memory_order_acq_rel) >= listener->maxConnections) {
        // fetch_add returns the count before it: with a limit of 2 and two open it gives 2, and
        // the raise is undone.
        listener->open->fetch_sub(1, std::memory_order_acq_rel);
        boost::system::error_code ignored;
        socket.close(ignored);
      } else {
        listener->accepted(std::move(socket), ConnectionSlot(listener->open));
      }
    }
    // One async_accept takes one connection, so the next is queued here, after errors and refusals
    // too.
    Accept(listener);
  });
}

void NetCore::Start() {
  // Keeps run() from returning while nothing is queued.
  work_.emplace(context_->get_executor());
  // Threads made while the signals are blocked start with them blocked.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGPIPE}) sigaddset(&blocked, signal);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  try {
    for (int i = 0; i < threadCount_; ++i) {
      threads_.emplace_back([this] { context_->run(); });
      // Named, so that top -H and the bench tell the servers' time from the analyzer's.
      pthread_setname_np(threads_.back().native_handle(), "dsa98-net");
    }
  } catch (...) {
    // The caller's mask is put back before Stop joins the threads already started.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    Stop();
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void NetCore::Stop() {
  // Later callers wait here and then find the work done. A pool thread must not call this, as it
  // would join itself.
  std::lock_guard lock(stopMutex_);
  if (stopped_) return;
  stopped_ = true;
  for (const auto& listener : listeners_) {
    boost::asio::post(listener->acceptor.get_executor(), [listener] {
      boost::system::error_code ignored;
      listener->acceptor.close(ignored);
    });
  }
  work_.reset();
  // Makes run() return without working off the queue; the joins wait only for handlers already
  // running.
  context_->stop();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  listeners_.clear();
  // The handlers still waiting hold the sessions; they go with the context, before the servers.
  context_.reset();
}

}  // namespace dsa98
