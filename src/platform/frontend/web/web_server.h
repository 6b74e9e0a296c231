// The remote seat: the analyzer in a browser on another computer, and a data API for scripts.
//
// One HTTP/1.1 + WebSocket server (Beast) on the network core's threads. The page it serves shows
// the screen and the host layer as they change (frame_encoder.h), at most kFramesPerSecond
// pictures a second and only when something changed; every viewer gets the newest picture when
// it can take one, so that a slow or stalled viewer costs nothing but its own frames. Any number
// may watch; one of them holds the keyboard (the first to come, or the last to take it), and
// only its keys reach the program. The paths and the rules of access are request_router.h's.
//
// Nothing here runs on the analyzer's thread or makes it wait: the server reads the seam's
// newest copies on a timer of its own.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/ip/tcp.hpp>

#include "platform/frontend/net/listen_address.h"
#include "platform/frontend/net/net_core.h"
#include "platform/frontend/web/remote_seat.h"

namespace dsa98 {

inline constexpr int kFramesPerSecond = 30;

struct TlsFiles {
  std::filesystem::path certificate;  // PEM, the chain
  std::filesystem::path key;          // PEM
};

struct WebSettings {
  ListenAddress where;
  std::string token;              // needed on every path but the page when not empty
  std::optional<TlsFiles> tls;
  NetLimits limits;
};

// What the server has done, for the tests and the bench.
struct WebCounters {
  uint64_t pictures = 0;      // pictures taken as new
  uint64_t frameBytes = 0;    // bytes of frame messages sent to viewers
  uint64_t framesSent = 0;
  int viewers = 0;            // open seat sockets now
};

class WebServer {
 public:
  // Listens (on the core, which the caller starts after this). Throws HostError (Usage) when it cannot, or
  // (Input) for TLS files that cannot be read.
  WebServer(NetCore& core, SeatProgram& program, WebSettings settings);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Where it listens, as an URL: "http://127.0.0.1:8098/".
  std::string Url() const;
  boost::asio::ip::tcp::endpoint endpoint() const;

  // The run has ended with this status: every viewer is told (the page shows it, /api/state has
  // it); returns once every viewer has been sent it, or after `grace`. The caller then stops the
  // core.
  void End(int status, std::chrono::milliseconds grace);

  WebCounters counters() const;

  struct Impl;  // the server's state and sessions, in its source

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace dsa98
