/*
 * Serves the page, the data paths and two kinds of WebSocket from one listener, plain or TLS.
 * Impl::Accept makes an HttpSession for a connection; Received then answers each request or moves
 * the stream into a SocketSession. A FrameTicker runs Tick, which puts new pictures and sweeps
 * into Impl under its mutex and offers them to the viewers, whose Pump picks what they have not
 * sent yet. Sessions share ownership of Impl, so it can outlive the WebServer object. The mutex is
 * not recursive and must be released before OfferAll, which locks it again.
 */
#include "platform/frontend/web/web_server.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>

#include "host/host_picture.h"
#include "platform/frontend/web/frame_encoder.h"
#include "platform/frontend/web/png_bytes.h"
#include "platform/frontend/web/request_router.h"
#include "platform/frontend/web/seat_json.h"
#include "platform/frontend/web/seat_messages.h"
#include "platform/frontend/web/seat_page.h"
#include "render/renderer.h"
#include "runtime/host_error.h"

namespace dsa98 {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// Integer division: 1000 / 30 gives 33 ms.
constexpr std::chrono::milliseconds kFrameInterval{1000 / kFramesPerSecond};
constexpr std::size_t kMaxSeatMessageBytes = 4096;

// The peer may already be gone, so the error overload is used and "?" stands in for the address
// instead of an exception.
std::string PeerOf(const tcp::socket& socket) {
  boost::system::error_code error;
  const tcp::endpoint peer = socket.remote_endpoint(error);
  return error ? std::string("?") : AuthorityOf(peer.address(), peer.port());
}

void ShutDown(PlainStream& stream) {
  boost::system::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}
// Shuts the TCP layer underneath, so that HttpSession can call one name for either stream type.
void ShutDown(TlsStream& stream) { ShutDown(beast::get_lowest_layer(stream)); }

}  // namespace

// One viewer's socket, as the server sees it: a seat (the page) or a sweep stream.
struct SocketViewer {
  virtual ~SocketViewer() = default;
  // Something new is there to send: sent when the socket can take it.
  virtual void Offer() = 0;
  uint64_t id = 0;
  std::string address;
  bool seat = false;
  // Set on the session's side and polled by WebServer::End from another thread, hence atomic.
  std::atomic<bool> toldEnd{false};
};

struct WebServer::Impl : std::enable_shared_from_this<Impl> {
  Impl(NetCore& core, SeatProgram& program, WebSettings settings);

  void Accept(tcp::socket socket, ConnectionSlot slot);
  void Tick();
  void OfferAll();

  void Join(const std::shared_ptr<SocketViewer>& viewer);
  void Leave(const SocketViewer& viewer);
  void Take(const SocketViewer& viewer);
  // False for everybody once the run has ended, so late keys are dropped.
  bool Holds(const SocketViewer& viewer) const;
  std::string StatusMessage(const SocketViewer& viewer) const;
  SeatStatus Status() const;

  // Held by reference while sessions keep Impl alive: the core and the program must outlive the
  // last session, not just the WebServer.
  NetCore& core;
  SeatProgram& program;
  const WebSettings settings;
  SeatAccess access;
  std::optional<ssl::context> tls;
  tcp::endpoint bound;

  mutable std::mutex mutex;  // guards what follows; held only to copy or to swap
  FrameEncoder encoder;
  // Weak, so that the list does not keep a session alive: it is the session's destructor that
  // calls Leave.
  std::vector<std::weak_ptr<SocketViewer>> viewers;
  // Ids start at 1, which leaves 0 free to mean "not joined" in a viewer and "nobody" in holder.
  uint64_t nextId = 1;
  uint64_t holder = 0;  // the viewer with the keyboard; 0: none
  std::string holderAddress;
  // Starts at 1 while a session's sentStatus_ starts at 0, so a new seat is due a status at once.
  // Whatever changes what StatusMessage tells must raise it, or the pages keep the old text.
  uint64_t statusVersion = 1;  // of what StatusMessage tells
  std::optional<std::pair<int, int>> cursor;  // the prompt's, while one waits
  std::optional<int> ended;
  std::shared_ptr<const std::string> sweepJson;
  int64_t sweepNumber = 0;

  // The program's version of the last picture taken; 0 makes the next tick take one.
  std::atomic<uint64_t> seenVersion{0};

  // Counters only, outside the mutex; nothing is ordered by them, so relaxed additions do.
  std::atomic<uint64_t> pictures{0}, frameBytes{0}, framesSent{0};
  // Changed under the mutex in Join and Leave, but atomic because Tick and counters() read them
  // without it.
  std::atomic<int> seats{0}, streams{0};
};

namespace {

// -- WebSockets --------------------------------------------------------------------------------

template <class Stream>
class SocketSession : public SocketViewer, public std::enable_shared_from_this<SocketSession<Stream>> {
 public:
  SocketSession(std::shared_ptr<WebServer::Impl> server, Stream&& stream, ConnectionSlot slot, bool isSeat)
      : server_(std::move(server)), ws_(std::move(stream)), slot_(std::move(slot)) {
    seat = isSeat;
  }

  // Must run on a session already owned by a shared_ptr, as each handler holds a reference to keep
  // the session alive. The address is copied now because it can no longer be asked for once the
  // peer has gone.
  void Start(SeatRequest request) {
    address = PeerOf(beast::get_lowest_layer(ws_).socket());
    // The HTTP deadline set for the request is still on the stream and would cut the socket off;
    // from here the WebSocket's own timeouts take over.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeout = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeout.handshake_timeout = server_->settings.limits.requestTime;
    timeout.idle_timeout = server_->settings.limits.idleTime;
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    // A longer message fails the read, which ends the session through Closed.
    ws_.read_message_max(seat ? kMaxSeatMessageBytes : 512);
    ws_.async_accept(request, [self = this->shared_from_this()](beast::error_code error) {
      if (error) return;
      // Join comes first because it gives the id that Holds and Take compare. The Offer at the end
      // sends what is already there, without waiting for the next change.
      self->server_->Join(self);
      self->Read();
      self->Offer();
    });
  }

  ~SocketSession() override {
    // By now the weak pointer in the list has expired, so Leave sweeps out this session's entry
    // along with any other dead one. A handshake that failed leaves id at 0, and Leave then
    // changes no count.
    if (open_) server_->Leave(*this);
  }

  void Offer() override {
    // Callers may be on any thread; the dispatch brings Pump to the socket's executor, where the
    // handlers that use the same flags run.
    asio::dispatch(ws_.get_executor(), [self = this->shared_from_this()] { self->Pump(); });
  }

  void Opened() { open_ = true; }

 private:
  // A sweep stream reads too, though its messages are thrown away: Beast handles pings and closes
  // only while a read is pending. The next read starts after Handle is done, so messages are taken
  // in order.
  void Read() {
    ws_.async_read(in_, [self = this->shared_from_this()](beast::error_code error, std::size_t) {
      if (error) return self->Closed();
      if (self->seat && self->ws_.got_text()) self->Handle(beast::buffers_to_string(self->in_.data()));
      self->in_.consume(self->in_.size());
      self->Read();
    });
  }

  void Handle(const std::string& text) {
    const std::optional<SeatMessage> message = ParseSeatMessage(text);
    if (!message) return;  // a page of another version, or a hand-made message: nothing happens
    // Taking the keyboard is the one message that does not need it, so it is handled before the
    // test of Holds.
    if (std::holds_alternative<TakeKeyboard>(*message)) return server_->Take(*this);
    if (!server_->Holds(*this)) return;
    for (const SeatInput& input : std::get<std::vector<SeatInput>>(*message)) {
      // The page's screenshot is a download of the pictures, not files on the analyzer's disk.
      if (const auto* command = std::get_if<HostCommand>(&input); command && *command == HostCommand::Screenshot) {
        downloadDue_ = true;
        Pump();
        continue;
      }
      server_->program.Hand(input);
    }
  }

  // The next thing to send: what the viewer was told last is the status, then the picture (a
  // seat) or the sweep (a stream), each the newest there is.
  void Pump() {
    // Beast allows one write at a time. An offer made during a write may be dropped here, because
    // the write's handler calls Pump again and compares the versions afresh.
    if (writing_ || closing_) return;
    std::shared_ptr<const std::string> next;
    bool binary = false;
    {
      // The message is chosen under the mutex and written after it is released, so a slow socket
      // holds up nobody. Versions are compared, not queued: if statusVersion goes from 5 to 8
      // during a write, one status follows, that of 8.
      std::lock_guard lock(server_->mutex);
      // A stream tells of nothing but its sweeps and, last, the end.
      if (sentStatus_ != server_->statusVersion && (seat || server_->ended)) {
        sentStatus_ = server_->statusVersion;
        next = std::make_shared<const std::string>(server_->StatusMessage(*this));
        // The end is told in this status, so the close must wait until the write is done.
        if (server_->ended) endAfterWrite_ = true;
      } else if (downloadDue_) {
        downloadDue_ = false;
        next = std::make_shared<const std::string>("{\"type\":\"download\"}");
      } else if (seat && server_->encoder.version() != sentFrame_) {
        next = server_->encoder.MessageFrom(sentFrame_);
        sentFrame_ = server_->encoder.version();
        binary = true;
      } else if (!seat && server_->sweepNumber != sentSweep_ && server_->sweepJson) {
        next = server_->sweepJson;
        sentSweep_ = server_->sweepNumber;
      }
    }
    if (!next) return;
    writing_ = true;
    ws_.binary(binary);
    // The handler holds next as well as the session: the buffer only points at the string, which
    // must live until the write is over, even if Impl has since moved on to a newer one.
    ws_.async_write(asio::buffer(*next), [self = this->shared_from_this(), next, binary](beast::error_code error,
                                                                                         std::size_t bytes) {
      self->writing_ = false;
      if (error) return self->Closed();
      if (binary) {
        self->server_->frameBytes.fetch_add(bytes, std::memory_order_relaxed);
        self->server_->framesSent.fetch_add(1, std::memory_order_relaxed);
      }
      if (self->endAfterWrite_) return self->End();
      self->Pump();
    });
  }

  // The run has ended and the viewer has been told: the socket is closed as WebSockets close.
  void End() {
    // Stops Pump from writing after the close frame. toldEnd is set before the close handshake, so
    // WebServer::End waits for the message to be written, not for the browser's answer.
    closing_ = true;
    toldEnd.store(true);
    ws_.async_close(websocket::close_code::normal, [self = this->shared_from_this()](beast::error_code) {});
  }

  // Starts nothing new: when the pending handlers have finished, the last reference goes and the
  // destructor calls Leave.
  void Closed() {
    closing_ = true;
    toldEnd.store(true);  // nobody is left to tell
  }

  std::shared_ptr<WebServer::Impl> server_;
  websocket::stream<Stream> ws_;
  // Moves from the HTTP session to the socket session on an upgrade, so it stays with the
  // connection for as long as that lasts.
  ConnectionSlot slot_;
  beast::flat_buffer in_;
  bool open_ = false;
  bool writing_ = false, closing_ = false, endAfterWrite_ = false, downloadDue_ = false;
  uint64_t sentStatus_ = 0, sentFrame_ = 0;
  int64_t sentSweep_ = 0;
};

// -- HTTP --------------------------------------------------------------------------------------

using Response = http::response<http::string_body>;

template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
 public:
  HttpSession(std::shared_ptr<WebServer::Impl> server, Stream&& stream, ConnectionSlot slot)
      : server_(std::move(server)), stream_(std::move(stream)), slot_(std::move(slot)) {}

  void Start() {
    if constexpr (std::is_same_v<Stream, TlsStream>) {
      beast::get_lowest_layer(stream_).expires_after(server_->settings.limits.requestTime);
      // The TLS handshake gets a time limit of its own; Read sets a fresh one for the request. A
      // failed handshake just drops the session.
      stream_.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code error) {
        if (!error) self->Read();
      });
    } else {
      asio::dispatch(stream_.get_executor(), [self = this->shared_from_this()] { self->Read(); });
    }
  }

 private:
  void Read() {
    const NetLimits& limits = server_->settings.limits;
    // A Beast parser serves one message, so each request on a kept connection gets a new one.
    // buffer_ stays, since it may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
    parser_->body_limit(limits.maxRequestBytes);
    // The whole request within the bound, however slowly its bytes come.
    beast::get_lowest_layer(stream_).expires_after(limits.requestTime);
    http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code error, std::size_t) {
      self->Received(error);
    });
  }

  void Received(beast::error_code error) {
    // The peer has gone or run out of time, so no answer is tried. The errors below still have a
    // listener: 431 and 413 are told apart first, and anything else is a 400.
    if (error == http::error::end_of_stream || error == beast::error::timeout || error == asio::error::eof ||
        error == asio::error::connection_reset || error == asio::error::operation_aborted)
      return ShutDown(stream_);
    if (error == http::error::header_limit) return Refuse(http::status::request_header_fields_too_large, "headers too large");
    if (error == http::error::body_limit) return Refuse(http::status::payload_too_large, "request too large");
    if (error) return Refuse(http::status::bad_request, "malformed request");

    SeatRequest request = parser_->release();
    // Noted before routing, so that a refusal of a HEAD request goes out without a body too.
    head_ = request.method() == http::verb::head;
    const RouteDecision route = RouteRequest(request, server_->access);
    if (!route.path) return Refuse(route.refusal, route.why);
    if (IsSocketPath(*route.path)) {
      // The stream and the slot are moved out, so this session must not touch them again; it
      // returns and dies with its last handler.
      auto socket = std::make_shared<SocketSession<Stream>>(server_, std::move(stream_), std::move(slot_),
                                                            *route.path == SeatPath::Seat);
      // Marks the session for Leave in its destructor, whether or not the handshake that follows
      // succeeds.
      socket->Opened();
      socket->Start(std::move(request));
      return;
    }
    Answer(Serve(*route.path, request), request.keep_alive());
  }

  Response Serve(SeatPath path, const SeatRequest& request) {
    SeatProgram& program = server_->program;
    switch (path) {
      case SeatPath::Page: return Made(http::status::ok, "text/html; charset=utf-8", std::string(kSeatPage));
      case SeatPath::State: {
        const auto sweep = program.LastSweep();
        const auto view = program.NewestView();
        return Made(http::status::ok, "application/json", StateJson(sweep.get(), view.get(), server_->Status()));
      }
      case SeatPath::Sweep: {
        const auto sweep = program.LastSweep();
        const auto view = program.NewestView();
        return Made(http::status::ok, "application/json", SweepJson(sweep.get(), view.get()));
      }
      case SeatPath::SweepCsv: {
        std::string csv = program.SweepCsv();
        if (csv.empty()) return Made(http::status::service_unavailable, "text/plain", "no sweep yet\n");
        return Made(http::status::ok, "text/csv; charset=utf-8", std::move(csv));
      }
      case SeatPath::ScreenPng:
      case SeatPath::ScreenLayerPng: return Picture(path == SeatPath::ScreenLayerPng);
      case SeatPath::Keys: return Keys(request);
      // Received hands socket paths to a SocketSession; they are listed to complete the switch and
      // would end in the 404 below.
      case SeatPath::Stream:
      case SeatPath::Seat: break;
    }
    return Made(http::status::not_found, "text/plain", "no such path\n");
  }

  Response Picture(bool withLayer) {
    const SeatScreen newest = server_->program.NewestScreen();
    if (!newest.screen) return Made(http::status::service_unavailable, "text/plain", "no screen yet\n");
    const auto view = server_->program.NewestView();
    // The layer needs a view; without one the plain screen is sent instead of an error.
    if (withLayer && view) return Made(http::status::ok, "image/png", EncodeRgbPng(ComposeHostPicture(*newest.screen, *view)));
    RgbImage screen(kPixelWidth, kPixelHeight);
    ComposeFrame(*newest.screen, screen.frame());
    return Made(http::status::ok, "image/png", EncodeRgbPng(screen));
  }

  // Scripts may type only while no page holds the keyboard: with holder at 3 the answer is 409
  // with that page's address, with 0 the body goes to TypeKeys. A non-empty text from TypeKeys is
  // the reason for a 400.
  Response Keys(const SeatRequest& request) {
    {
      std::lock_guard lock(server_->mutex);
      if (server_->holder != 0)
        return Made(http::status::conflict, "application/json",
                    nlohmann::json{{"error", "the keyboard is held by the page of " + server_->holderAddress}}.dump() + "\n");
    }
    const std::string wrong = server_->program.TypeKeys(request.body());
    if (!wrong.empty())
      return Made(http::status::bad_request, "application/json", nlohmann::json{{"error", wrong}}.dump() + "\n");
    return Made(http::status::ok, "application/json", "{\"taken\":true}\n");
  }

  // Refusals and results both come through here, so they carry the same headers. 11 is Beast's
  // number for HTTP/1.1. The policy admits the page's inline script and style, connections to this
  // server and blob images; a page that needs more needs a change here.
  Response Made(http::status status, std::string_view type, std::string body) {
    Response response{status, 11};
    response.set(http::field::server, "dsa98");
    response.set(http::field::content_type, beast::string_view(type.data(), type.size()));
    response.set(http::field::cache_control, "no-store");
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    response.set("Content-Security-Policy",
                 "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                 "connect-src 'self'; img-src 'self' blob:; frame-ancestors 'none'; form-action 'none'");
    response.body() = std::move(body);
    return response;
  }

  // Closes the connection after the answer: after a parse error the rest of the input cannot be
  // told apart into requests.
  void Refuse(http::status status, const std::string& why) {
    Response response = Made(status, "text/plain; charset=utf-8", why + "\n");
    if (status == http::status::unauthorized) response.set(http::field::www_authenticate, "Bearer realm=\"dsa98\"");
    Answer(std::move(response), false);
  }

  void Answer(Response response, bool keepAlive) {
    response.keep_alive(keepAlive);
    response.prepare_payload();
    // HEAD must give the length that GET would: for a body of 1200 bytes the body is emptied, but
    // Content-Length stays 1200. The size must therefore be taken before the clear.
    if (head_) {
      const std::size_t length = response.body().size();
      response.body().clear();
      response.content_length(length);
    }
    // async_write works on a reference, so the response is kept on the heap and held by the
    // handler until the write is over.
    auto held = std::make_shared<Response>(std::move(response));
    beast::get_lowest_layer(stream_).expires_after(server_->settings.limits.requestTime);
    http::async_write(stream_, *held, [self = this->shared_from_this(), held](beast::error_code error, std::size_t) {
      if (error) return;
      if (!held->keep_alive()) return ShutDown(self->stream_);
      self->Read();
    });
  }

  std::shared_ptr<WebServer::Impl> server_;
  Stream stream_;
  ConnectionSlot slot_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  bool head_ = false;
};

// Called while the WebServer is being constructed, so a bad file stops it before it listens. The
// options leave TLS 1.2 and later.
ssl::context TlsContext(const TlsFiles& files) {
  ssl::context context(ssl::context::tls_server);
  context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                      ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
  boost::system::error_code error;
  context.use_certificate_chain_file(files.certificate.string(), error);
  if (error)
    throw HostError(HostErrorKind::Input,
                    "--tls-cert " + PrintableText(files.certificate.string()) + ": cannot be read as a PEM certificate");
  // Loaded after the certificate, so that OpenSSL also refuses a key that does not belong to it.
  context.use_private_key_file(files.key.string(), ssl::context::pem, error);
  if (error)
    throw HostError(HostErrorKind::Input,
                    "--tls-key " + PrintableText(files.key.string()) + ": cannot be read as the certificate's PEM key");
  return context;
}

}  // namespace

WebServer::Impl::Impl(NetCore& core, SeatProgram& program, WebSettings settings)
    : core(core),
      program(program),
      settings(std::move(settings)) {
  // The parameter settings has been moved from and hides the member, hence this->. access.port is
  // still missing here: it is known only after Listen, and the WebServer constructor fills it in.
  access.loopback = this->settings.where.loopback();
  access.tls = this->settings.tls.has_value();
  access.token = this->settings.token;
  access.maxHeaderCount = this->settings.limits.maxHeaderCount;
  if (this->settings.tls) tls.emplace(TlsContext(*this->settings.tls));
}

void WebServer::Impl::Accept(tcp::socket socket, ConnectionSlot slot) {
  auto self = shared_from_this();
  if (tls) {
    std::make_shared<HttpSession<TlsStream>>(self, TlsStream(PlainStream(std::move(socket)), *tls), std::move(slot))->Start();
  } else {
    std::make_shared<HttpSession<PlainStream>>(self, PlainStream(std::move(socket)), std::move(slot))->Start();
  }
}

namespace {

// The frame timer, on a strand of its own: it alone takes pictures. It belongs to its waits, not
// to the server, so that it goes with the core's context, however long the server's state lives.
struct FrameTicker {
  explicit FrameTicker(asio::io_context& context) : strand(asio::make_strand(context)), timer(strand) {}
  asio::strand<asio::io_context::executor_type> strand;
  asio::steady_timer timer;
};

// The timer is set again only after Tick returns, so ticks never overlap and a slow one delays the
// next. Only a weak pointer to the server is held: when Impl has gone, the chain ends.
void ScheduleTick(const std::shared_ptr<FrameTicker>& ticker, std::weak_ptr<WebServer::Impl> server) {
  ticker->timer.expires_after(kFrameInterval);
  ticker->timer.async_wait([ticker, server](beast::error_code error) {
    if (error) return;
    if (auto impl = server.lock()) impl->Tick();
    else return;
    ScheduleTick(ticker, server);
  });
}

}  // namespace

// A picture only when a seat watches and something changed; a sweep only when a stream listens.
void WebServer::Impl::Tick() {
  const bool anySeat = seats.load() > 0, anyStream = streams.load() > 0;
  bool news = false;
  const uint64_t version = program.Version();
  // The exchange runs only when a seat watches, so changes made while nobody looks stay unseen and
  // are picked up later. The version is read before the screen: a change in between shows as a
  // newer version at the next tick.
  if (anySeat && version != seenVersion.exchange(version)) {
    const SeatScreen newest = program.NewestScreen();
    if (newest.screen) {
      const auto view = program.NewestView();
      // The picture is built before the mutex is taken, which is then held only to hand it over.
      SeatPicture picture = MakeSeatPicture(*newest.screen, view.get());
      std::optional<std::pair<int, int>> prompt;
      if (newest.promptWaiting) prompt.emplace(newest.screen->cursorRow, newest.screen->cursorColumn);
      std::lock_guard lock(mutex);
      if (encoder.Take(std::move(picture))) {
        pictures.fetch_add(1, std::memory_order_relaxed);
        news = true;
      }
      // The prompt's cursor travels in the status, not in the picture, so a move of it alone
      // raises statusVersion.
      if (prompt != cursor) {
        cursor = prompt;
        ++statusVersion;
        news = true;
      }
    }
  }
  if (anyStream) {
    // The view counts the sweeps: the sweep itself is copied only when there is a new one.
    const auto view = program.NewestView();
    int64_t streamed = 0;
    {
      std::lock_guard lock(mutex);
      streamed = sweepNumber;
    }
    // With streamed at 4 and a view that counts 4 sweeps nothing is copied; at 5 the sweep is
    // fetched and published as number 5. Without a view the sweep has to be asked for.
    const auto sweep = !view || view->sweeps != streamed ? program.LastSweep() : nullptr;
    if (sweep && sweep->number != streamed) {
      auto json = std::make_shared<const std::string>(SweepJson(sweep.get(), view.get()));
      std::lock_guard lock(mutex);
      sweepJson = std::move(json);
      sweepNumber = sweep->number;
      news = true;
    }
  }
  if (news) OfferAll();
}

void WebServer::Impl::OfferAll() {
  // Declared outside the lock on purpose: if one of these is the last reference, its destructor
  // calls Leave, which locks the mutex itself.
  std::vector<std::shared_ptr<SocketViewer>> live;
  {
    std::lock_guard lock(mutex);
    for (const auto& weak : viewers)
      if (auto viewer = weak.lock()) live.push_back(std::move(viewer));
  }
  for (const auto& viewer : live) viewer->Offer();
}

void WebServer::Impl::Join(const std::shared_ptr<SocketViewer>& viewer) {
  {
    std::lock_guard lock(mutex);
    // The id is given under the mutex along with the entry in the list, so the keyboard can go to
    // it in the same step.
    viewer->id = nextId++;
    viewers.push_back(viewer);
    if (viewer->seat) {
      seats.fetch_add(1);
      // The first page to come gets the keyboard while nobody has it.
      if (holder == 0 && !ended) {
        holder = viewer->id;
        holderAddress = viewer->address;
      }
      seenVersion = 0;  // a new viewer needs a picture even if nothing changed
    } else {
      streams.fetch_add(1);
    }
    // The count of viewers is part of the status, so the other pages are told as well.
    ++statusVersion;
  }
  OfferAll();
}

void WebServer::Impl::Leave(const SocketViewer& viewer) {
  {
    std::lock_guard lock(mutex);
    std::erase_if(viewers, [&](const std::weak_ptr<SocketViewer>& weak) { return weak.expired(); });
    if (viewer.id == 0) return;  // never joined
    (viewer.seat ? seats : streams).fetch_sub(1);
    if (holder == viewer.id) {
      // The keyboard is not passed on to a page already open: it stays free until one takes it or
      // a new page joins.
      holder = 0;
      holderAddress.clear();
    }
    ++statusVersion;
    // While the run ends (and the core stops) the others are told no more.
    if (ended) return;
  }
  OfferAll();
}

// The present holder is not asked; it learns of the loss from the next status, where "yours" is
// false. Taking what one already holds changes nothing and sends nothing.
void WebServer::Impl::Take(const SocketViewer& viewer) {
  {
    std::lock_guard lock(mutex);
    if (holder == viewer.id || ended) return;
    holder = viewer.id;
    holderAddress = viewer.address;
    ++statusVersion;
  }
  OfferAll();
}

bool WebServer::Impl::Holds(const SocketViewer& viewer) const {
  std::lock_guard lock(mutex);
  return holder == viewer.id && !ended;
}

// With the mutex held.
std::string WebServer::Impl::StatusMessage(const SocketViewer& viewer) const {
  // Pump calls this for a stream only once ended is set. A seat's text differs by viewer ("you",
  // "yours"), so it is built for each and not shared as the sweep's is.
  if (!viewer.seat) return nlohmann::json{{"type", "ended"}, {"status", ended.value_or(0)}}.dump();
  nlohmann::json status{{"type", "status"},
                        {"you", viewer.address},
                        {"keyboard", holder ? nlohmann::json(holderAddress) : nlohmann::json(nullptr)},
                        {"yours", holder != 0 && holder == viewer.id},
                        {"viewers", seats.load()},
                        {"ended", ended ? nlohmann::json(*ended) : nlohmann::json(nullptr)}};
  if (cursor) status["cursor"] = {{"row", cursor->first}, {"column", cursor->second}};
  return status.dump();
}

SeatStatus WebServer::Impl::Status() const {
  std::lock_guard lock(mutex);
  return SeatStatus{holderAddress, seats.load(), ended};
}

WebServer::WebServer(NetCore& core, SeatProgram& program, WebSettings settings)
    : impl_(std::make_shared<Impl>(core, program, std::move(settings))) {
  std::weak_ptr<Impl> weak = impl_;
  // The handler holds Impl weakly, so a listener that outlasts the server drops new connections
  // instead of keeping its state alive.
  impl_->bound = core.Listen(impl_->settings.where, impl_->settings.limits.maxConnections,
                             [weak](tcp::socket socket, ConnectionSlot slot) {
                               if (auto impl = weak.lock()) impl->Accept(std::move(socket), std::move(slot));
                             });
  // The port really bound, which differs from the one asked for if that was 0. It must be set
  // before the first request is routed, which holds as long as the core is started after this
  // constructor.
  impl_->access.port = impl_->bound.port();
  auto ticker = std::make_shared<FrameTicker>(core.context());
  // Posted, so that the timer is touched on its strand from the first wait on.
  asio::post(ticker->strand, [ticker, server = std::weak_ptr<Impl>(impl_)] { ScheduleTick(ticker, server); });
}

WebServer::~WebServer() = default;

boost::asio::ip::tcp::endpoint WebServer::endpoint() const { return impl_->bound; }

std::string WebServer::Url() const {
  return std::string(impl_->tls ? "https://" : "http://") + AuthorityOf(impl_->bound.address(), impl_->bound.port()) + "/";
}

// Blocks the caller while the core's threads do the sending, so the core must still be running;
// otherwise the wait lasts the whole grace.
void WebServer::End(int status, std::chrono::milliseconds grace) {
  {
    std::lock_guard lock(impl_->mutex);
    // All changed in one step, so that no page sees the end while still holding the keyboard.
    impl_->ended = status;
    impl_->holder = 0;
    impl_->holderAddress.clear();
    ++impl_->statusVersion;
  }
  impl_->OfferAll();
  const auto deadline = std::chrono::steady_clock::now() + grace;
  for (;;) {
    bool allTold = true;
    {
      std::lock_guard lock(impl_->mutex);
      for (const auto& weak : impl_->viewers)
        if (auto viewer = weak.lock(); viewer && !viewer->toldEnd.load()) allTold = false;
    }
    // Checked after the look at the viewers: with a grace of 0 they are still looked at once, and
    // with none connected it returns at once.
    if (allTold || std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

WebCounters WebServer::counters() const {
  // Each figure is read on its own, so together they may be from slightly different moments.
  return WebCounters{impl_->pictures.load(), impl_->frameBytes.load(), impl_->framesSent.load(), impl_->seats.load()};
}

}  // namespace dsa98
