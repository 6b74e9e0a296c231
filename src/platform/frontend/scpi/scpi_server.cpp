/*
 * Serves raw TCP clients: each connection cuts the bytes it reads into lines, hands them to its
 * own scpi::Session and sends the replies back. The connections, their timers and the set holding
 * them are worked by handlers of one io_context on one thread, so they need no lock. Other threads
 * come in through Poke and Stop, which post their work there. A command that has to wait is run
 * again by its connection's deadline timer, or by RunWaiting once the instrument's generation has
 * moved. Start must come before a client is accepted, since a session is built on the instrument
 * it is given.
 */
#include "platform/frontend/scpi/scpi_server.h"

#include <array>
#include <chrono>
#include <string_view>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "runtime/host_error.h"
#include "scpi/scpi_session.h"

namespace dsa98 {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// The handlers capture a shared pointer to the connection, so it outlives its removal from the
// server's set until the last pending handler has run.
class ScpiServer::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(ScpiServer& server, tcp::socket socket)
      : server_(server), socket_(std::move(socket)), timer_(server.io_), session_(*server.instrument_) {}

  void Start() {
    boost::system::error_code ignored;
    socket_.set_option(asio::socket_base::keep_alive(true), ignored);
    socket_.set_option(tcp::no_delay(true), ignored);
    Read();
  }

  // Leaves the server's set alone, so Stop can call it while iterating over that set; Finish is
  // the one that also removes the connection.
  void Close() {
    if (closed_) return;
    closed_ = true;
    boost::system::error_code ignored;
    timer_.cancel();
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  bool waiting() const { return session_.Waiting(); }

  // The engine runs what it can; its replies go out; a wait is timed.
  void Run() {
    // A timer handler already queued when Close cancels the timer still arrives without an error,
    // and must not touch the closed socket.
    if (closed_) return;
    session_.Run(std::chrono::steady_clock::now());
    unsent_ += session_.TakeReplies();
    if (unsent_.size() > kMaxUnreadReplyBytes) {
      // The client does not read what it asked for.
      Finish();
      return;
    }
    Write();
    if (session_.Waiting()) server_.NoteWaiting();
    if (const std::optional<scpi::SteadyTime> deadline = session_.Deadline()) {
      // Setting a new expiry cancels the wait before it, whose handler then gets an error and does
      // nothing.
      timer_.expires_at(*deadline);
      timer_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
        if (!error) self->Run();
      });
    }
    if (readStopped_ && !session_.Full()) {
      // Cleared before TakeLines, which may call Run again: the inner Run must not enter TakeLines
      // too, or two reads would share buffer_.
      readStopped_ = false;
      TakeLines();
    }
  }

 private:
  void Read() {
    socket_.async_read_some(asio::buffer(buffer_),
                            [self = shared_from_this()](const boost::system::error_code& error, std::size_t n) {
                              self->OnRead(error, n);
                            });
  }

  void OnRead(const boost::system::error_code& error, std::size_t n) {
    if (closed_) return;
    if (error) {
      Finish();
      return;
    }
    received_.append(buffer_.data(), n);
    TakeLines();
  }

  // The whole lines received go to the engine while it has room; the socket is read again when
  // they have all been taken.
  void TakeLines() {
    std::size_t from = 0;
    bool taken = false;
    while (!session_.Full()) {
      const std::size_t end = received_.find('\n', from);
      if (end == std::string::npos) break;
      // The view points into received_, so the erase waits until the loop is over.
      std::string_view line(received_.data() + from, end - from);
      from = end + 1;
      // This newline ends the line that was too long; what precedes it is its tail and is dropped,
      // and the next line counts again.
      if (discarding_) {
        discarding_ = false;
        continue;
      }
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      session_.Take(line);
      taken = true;
    }
    received_.erase(0, from);
    // Applies to an unfinished line. A line running on past several such limits is cleared each
    // time but reported once, as discarding_ stays set up to its newline.
    if (received_.size() > kMaxLineBytes && received_.find('\n') == std::string::npos) {
      if (!discarding_)
        session_.Report(scpi::Error{scpi::ErrorCode::Command, "a line longer than 65536 bytes was dropped"});
      discarding_ = true;
      received_.clear();
      taken = true;
    }
    if (taken) Run();
    if (closed_) return;
    if (session_.Full()) {
      // With no read pending, TCP holds the client back; Run resumes once the session has room.
      readStopped_ = true;
      return;
    }
    Read();
  }

  void Write() {
    // One write at a time, or the parts of two replies could mix. Replies made meanwhile gather in
    // unsent_, as sending_ must not change until its write ends.
    if (writing_ || unsent_.empty() || closed_) return;
    writing_ = true;
    sending_.swap(unsent_);
    asio::async_write(socket_, asio::buffer(sending_),
                      [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                        self->writing_ = false;
                        // Emptied before the next swap, which would otherwise put the sent bytes
                        // back into unsent_.
                        self->sending_.clear();
                        if (error) {
                          self->Finish();
                          return;
                        }
                        self->Write();
                      });
  }

  void Finish() {
    Close();
    server_.Forget(shared_from_this());
  }

  ScpiServer& server_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  scpi::Session session_;
  std::array<char, 4096> buffer_{};
  std::string received_;  // the bytes after the last whole line
  std::string unsent_, sending_;
  bool writing_ = false;
  bool discarding_ = false;  // the rest of a line that was too long
  bool readStopped_ = false;
  bool closed_ = false;
};

ScpiServer::ScpiServer(Settings settings) : settings_(std::move(settings)), acceptor_(io_) {
  const tcp::endpoint endpoint(settings_.listen.address, settings_.listen.port);
  boost::system::error_code error;
  acceptor_.open(endpoint.protocol(), error);
  // Lets a restarted server bind while connections of the previous run linger in TIME_WAIT. Each
  // step is skipped after a failure, so the message tells of the first one.
  if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
  if (error)
    throw HostError(HostErrorKind::Usage, "--scpi " + AuthorityOf(settings_.listen.address, settings_.listen.port) + ": cannot listen there (" +
                                              error.message() + ")");
  // Read back from the socket, since for port 0 the system picks the port.
  port_ = acceptor_.local_endpoint().port();
}

ScpiServer::~ScpiServer() { Stop(); }

void ScpiServer::Start(scpi::Instrument& instrument) {
  instrument_ = &instrument;
  // The accept is pending before the thread starts; without work io_.run() would return at once.
  Accept();
  thread_ = std::thread([this] { io_.run(); });
}

bool ScpiServer::Allowed(const asio::ip::address& address) const {
  if (settings_.allow.empty()) return true;
  for (const AddressBlock& block : settings_.allow)
    if (block.Contains(address)) return true;
  return false;
}

void ScpiServer::Accept() {
  acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
    // A closed acceptor ends the chain of accepts; after other errors the next client is still
    // awaited.
    if (error == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (!error) {
      boost::system::error_code ignored;
      const tcp::endpoint peer = socket.remote_endpoint(ignored);
      if (ignored || !Allowed(peer.address()) || connections_.size() >= kMaxClients) {
        socket.close(ignored);
      } else {
        auto connection = std::make_shared<Connection>(*this, std::move(socket));
        connections_.insert(connection);
        connection->Start();
      }
    }
    Accept();
  });
}

void ScpiServer::Forget(const std::shared_ptr<Connection>& connection) { connections_.erase(connection); }

void ScpiServer::Poke() {
  if (!anyWaiting_.load() || pokePending_.exchange(true)) return;
  asio::post(io_, [this] {
    // Cleared before the look, so that a change arriving during it posts another one; pokes before
    // this point share the one post.
    pokePending_.store(false);
    RunWaiting();
  });
}

void ScpiServer::RunWaiting() {
  const uint64_t generation = instrument_->Generation();
  if (generation == generationSeen_) return;
  generationSeen_ = generation;
  // Run may close a connection, which leaves the set.
  const std::vector<std::shared_ptr<Connection>> connections(connections_.begin(), connections_.end());
  bool waiting = false;
  for (const std::shared_ptr<Connection>& connection : connections) {
    if (connection->waiting()) connection->Run();
    waiting = waiting || connection->waiting();
  }
  anyWaiting_.store(waiting);
}

// What changed between the command's last look and now is looked at once more, now that Poke
// passes it on.
void ScpiServer::NoteWaiting() {
  if (anyWaiting_.exchange(true)) return;
  asio::post(io_, [this] { RunWaiting(); });
}

// Must not be called from the server's own thread, which would join itself. The closing is posted
// because the sockets and the set belong to that thread.
void ScpiServer::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (thread_.joinable()) {
    asio::post(io_, [this] {
      boost::system::error_code ignored;
      acceptor_.close(ignored);
      for (const std::shared_ptr<Connection>& connection : connections_) connection->Close();
      connections_.clear();
    });
    // The handlers of the closed sockets run, then the context has no more work.
    thread_.join();
  }
}

}  // namespace dsa98
