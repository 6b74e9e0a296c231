#include "platform/frontend/web/web_server.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_decoder.h"
#include "platform/frontend/web/frame_encoder.h"

namespace dsa98 {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;
using namespace std::chrono_literals;

// The program as the server sees it: a screen the test draws on, and what the keyboard did.
class FakeProgram : public SeatProgram {
 public:
  FakeProgram() { Draw([](Screen&) {}); }

  template <typename Change>
  void Draw(Change change) {
    std::lock_guard lock(mutex_);
    auto screen = std::make_shared<Screen>(screen_ ? *screen_ : Screen{});
    change(*screen);
    screen_ = std::move(screen);
    ++version_;
  }
  std::shared_ptr<const Screen> screen() const {
    std::lock_guard lock(mutex_);
    return screen_;
  }

  SeatScreen NewestScreen() const override { return SeatScreen{screen(), false}; }
  std::shared_ptr<const HostView> NewestView() const override { return nullptr; }
  uint64_t Version() const override { return version_.load(); }
  std::shared_ptr<const SeatSweep> LastSweep() const override { return nullptr; }
  std::string SweepCsv() const override { return {}; }
  void Hand(const SeatInput& input) override {
    std::lock_guard lock(mutex_);
    inputs_.push_back(input);
  }
  std::string TypeKeys(std::string_view script) override {
    std::lock_guard lock(mutex_);
    if (script.find("{nonsense}") != std::string_view::npos) return "line 1: {nonsense} is no key";
    typed_ += script;
    return {};
  }
  std::vector<SeatInput> inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
  }
  std::string typed() const {
    std::lock_guard lock(mutex_);
    return typed_;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const Screen> screen_;
  std::atomic<uint64_t> version_{0};
  std::vector<SeatInput> inputs_;
  std::string typed_;
};

template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds within = 3s) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class WebServerTest : public testing::Test {
 protected:
  void Start(std::string token = {}, ListenAddress where = ParseListenAddress("0", "--serve")) {
    WebSettings settings;
    settings.where = where;
    settings.token = std::move(token);
    settings.limits.requestTime = 600ms;
    settings.limits.maxConnections = 16;
    server_ = std::make_unique<WebServer>(core_, program_, settings);
    core_.Start();
    port_ = server_->endpoint().port();
    host_ = "127.0.0.1:" + std::to_string(port_);
  }
  void TearDown() override {
    if (server_) server_->End(0, 1s);
    core_.Stop();
  }

  tcp::socket Connect() {
    tcp::socket socket(client_);
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
    return socket;
  }

  http::response<http::string_body> Get(const std::string& target, std::vector<std::pair<std::string, std::string>> fields = {},
                                        http::verb method = http::verb::get, std::string body = {}) {
    tcp::socket socket = Connect();
    http::request<http::string_body> request{method, target, 11};
    request.set(http::field::host, host_);
    for (const auto& [name, value] : fields) request.set(name, value);
    request.body() = std::move(body);
    request.prepare_payload();
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    return response;
  }

  // A page's socket: connected, with the status and the first picture read.
  struct Seat {
    explicit Seat(asio::io_context& context) : ws(context) {}
    websocket::stream<tcp::socket> ws;
    std::vector<uint8_t> screen, layer;
    json status;
    uint32_t version = 0;
    // Reads until a picture of at least this version has come (or a status, when 0).
    void ReadUntil(uint32_t wanted) {
      for (;;) {
        beast::flat_buffer buffer;
        ws.read(buffer);
        const std::string message = beast::buffers_to_string(buffer.data());
        if (ws.got_text()) {
          status = json::parse(message);
          if (wanted == 0) return;
          continue;
        }
        version = ApplyFrame(message, screen, layer).version;
        if (version >= wanted) return;
      }
    }
    void Send(const json& message) { ws.write(asio::buffer(message.dump())); }
  };
  std::unique_ptr<Seat> OpenSeat(std::vector<std::pair<std::string, std::string>> fields = {}) {
    auto seat = std::make_unique<Seat>(client_);
    seat->ws.next_layer() = Connect();
    seat->ws.set_option(websocket::stream_base::decorator([fields](websocket::request_type& request) {
      for (const auto& [name, value] : fields) request.set(name, value);
    }));
    seat->ws.handshake(host_, "/api/seat");
    return seat;
  }

  asio::io_context client_;
  FakeProgram program_;
  NetCore core_{2};
  std::unique_ptr<WebServer> server_;
  unsigned short port_ = 0;
  std::string host_;
};

TEST_F(WebServerTest, ServesThePageBuiltIn) {
  Start();
  const auto page = Get("/");
  EXPECT_EQ(page.result(), http::status::ok);
  EXPECT_EQ(page[http::field::content_type], "text/html; charset=utf-8");
  EXPECT_NE(page.body().find("<canvas id=\"screen\" width=\"640\" height=\"400\">"), std::string::npos);
  // Nothing from elsewhere: no address of another site in the page.
  EXPECT_EQ(page.body().find("//"), page.body().find("// "));
  EXPECT_EQ(page.body().find("http://"), std::string::npos);
  EXPECT_EQ(page.body().find("https://"), std::string::npos);
  EXPECT_NE(page["Content-Security-Policy"].find("default-src 'none'"), beast::string_view::npos);
}

TEST_F(WebServerTest, AViewerGetsTheWholeScreenThenItsChanges) {
  program_.Draw([](Screen& s) { s.pixels[123 * kPixelWidth + 45] = 5; });
  Start();
  auto seat = OpenSeat();
  seat->ReadUntil(1);
  EXPECT_EQ(seat->screen, MakeSeatPicture(*program_.screen(), nullptr).screen);
  EXPECT_EQ(seat->status["yours"], true);  // the first page gets the keyboard

  const uint32_t before = seat->version;
  program_.Draw([](Screen& s) {
    for (int x = 0; x < kPixelWidth; ++x) s.pixels[300 * kPixelWidth + x] = 2;
  });
  seat->ReadUntil(before + 1);
  EXPECT_EQ(seat->screen, MakeSeatPicture(*program_.screen(), nullptr).screen);
}

TEST_F(WebServerTest, TheHolderTypesOthersWatchAndATakeMovesTheKeyboard) {
  Start();
  auto first = OpenSeat();
  first->ReadUntil(1);
  auto second = OpenSeat();
  second->ReadUntil(1);
  EXPECT_EQ(second->status["yours"], false);

  second->Send({{"type", "text"}, {"text", "5"}});  // not the holder: dropped
  first->Send({{"type", "text"}, {"text", "1"}});
  first->Send({{"type", "key"}, {"name", "Enter"}});
  ASSERT_TRUE(Eventually([&] { return program_.inputs().size() == 2; }));
  EXPECT_EQ(program_.inputs()[0], SeatInput(Key::Character("1")));
  EXPECT_EQ(program_.inputs()[1], SeatInput(Key::Editing(Key::Kind::Enter)));

  second->Send({{"type", "take"}});
  do second->ReadUntil(0);
  while (second->status["yours"] != true);
  EXPECT_EQ(second->status["keyboard"], second->status["you"]);
  second->Send({{"type", "break"}});
  first->Send({{"type", "text"}, {"text", "9"}});
  ASSERT_TRUE(Eventually([&] { return program_.inputs().size() >= 3; }));
  std::this_thread::sleep_for(50ms);
  ASSERT_EQ(program_.inputs().size(), 3u);
  EXPECT_EQ(program_.inputs()[2], SeatInput(SeatBreak{}));
}

TEST_F(WebServerTest, AStalledViewerDoesNotHoldUpTheOthers) {
  Start();
  auto stalled = OpenSeat();  // never reads again
  auto watching = OpenSeat();
  watching->ReadUntil(1);
  for (int i = 0; i < 60; ++i) {
    program_.Draw([i](Screen& s) {
      for (std::size_t p = 0; p < s.pixels.size(); ++p) s.pixels[p] = static_cast<uint8_t>((p * 7 + i * 13) % 8);
    });
    std::this_thread::sleep_for(10ms);
  }
  // The watching viewer ends at the newest picture; it got far fewer pictures than there were.
  ASSERT_TRUE(Eventually([&] {
    watching->ReadUntil(watching->version + 1);
    return watching->screen == MakeSeatPicture(*program_.screen(), nullptr).screen;
  }, 5s));
  EXPECT_LE(server_->counters().pictures, 61u);
}

TEST_F(WebServerTest, KeysArePostedInTheKeyScriptsSyntax) {
  Start();
  const auto taken = Get("/api/keys", {}, http::verb::post, "100\n50\n");
  EXPECT_EQ(taken.result(), http::status::ok);
  EXPECT_EQ(program_.typed(), "100\n50\n");
  const auto wrong = Get("/api/keys", {}, http::verb::post, "{nonsense}\n");
  EXPECT_EQ(wrong.result(), http::status::bad_request);
  EXPECT_NE(wrong.body().find("{nonsense}"), std::string::npos);

  // While a page holds the keyboard, a script waits its turn.
  auto seat = OpenSeat();
  seat->ReadUntil(1);
  EXPECT_EQ(Get("/api/keys", {}, http::verb::post, "7\n").result(), http::status::conflict);
  EXPECT_EQ(program_.typed(), "100\n50\n");
}

TEST_F(WebServerTest, WithATokenNothingButThePageIsServedWithoutIt) {
  const std::string token = "0123456789abcdef0123456789abcdef";
  Start(token, ParseListenAddress("0.0.0.0:0", "--serve"));
  EXPECT_EQ(Get("/").result(), http::status::ok);
  EXPECT_EQ(Get("/api/state").result(), http::status::unauthorized);
  EXPECT_EQ(Get("/api/state").body().find(token), std::string::npos);
  EXPECT_EQ(Get("/api/state", {{"Authorization", "Bearer " + token}}).result(), http::status::ok);
  EXPECT_EQ(Get("/api/screen.png", {{"Cookie", "dsa98_token=" + token}}).result(), http::status::ok);
  try {
    auto seat = OpenSeat();
    FAIL() << "a socket without the token";
  } catch (const boost::system::system_error& e) {
    EXPECT_EQ(e.code(), websocket::error::upgrade_declined);
  }
  auto seat = OpenSeat({{"Cookie", "dsa98_token=" + token}});
  seat->ReadUntil(1);
  EXPECT_EQ(seat->screen.size(), std::size_t{kPixelWidth} * kPixelHeight);
}

TEST_F(WebServerTest, ASocketFromAnotherSitesPageIsRefused) {
  Start();
  EXPECT_THROW(OpenSeat({{"Origin", "http://evil.example"}}), boost::system::system_error);
  auto own = OpenSeat({{"Origin", "http://" + host_}});
  own->ReadUntil(1);
}

TEST_F(WebServerTest, TheScreenIsAPngOfTheComposedScreen) {
  Start();
  const auto png = Get("/api/screen.png");
  EXPECT_EQ(png.result(), http::status::ok);
  EXPECT_EQ(png[http::field::content_type], "image/png");
  EXPECT_EQ(png.body().substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(Get("/api/sweep.csv").result(), http::status::service_unavailable);  // no sweep yet
  EXPECT_EQ(Get("/api/sweep").body(), "null\n");
}

// Raw bytes to the server; what it answers before it closes, within the time.
std::string Exchange(tcp::socket& socket, const std::string& bytes, std::chrono::milliseconds within = 3s) {
  boost::system::error_code error;
  asio::write(socket, asio::buffer(bytes), error);
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + within;
  socket.non_blocking(true);
  while (std::chrono::steady_clock::now() < deadline) {
    char chunk[4096];
    const std::size_t got = socket.read_some(asio::buffer(chunk), error);
    if (error == asio::error::would_block) {
      std::this_thread::sleep_for(5ms);
      continue;
    }
    if (error) break;
    answer.append(chunk, got);
  }
  return answer;
}

TEST_F(WebServerTest, MalformedOversizeAndSlowRequestsAreRefusedOrClosed) {
  Start();
  {
    tcp::socket socket = Connect();
    EXPECT_TRUE(Exchange(socket, "GARBAGE\r\n\r\n").starts_with("HTTP/1.1 400")) << "malformed";
  }
  {
    tcp::socket socket = Connect();
    std::string many = "GET / HTTP/1.1\r\nHost: " + host_ + "\r\n";
    for (int i = 0; i < 10'000; ++i) many += "X-" + std::to_string(i) + ": 1\r\n";
    const std::string answer = Exchange(socket, many + "\r\n");
    EXPECT_TRUE(answer.empty() || answer.starts_with("HTTP/1.1 431")) << answer.substr(0, 40);
  }
  {
    tcp::socket socket = Connect();
    const std::string big = "POST /api/keys HTTP/1.1\r\nHost: " + host_ + "\r\nContent-Length: 10000000\r\n\r\n";
    EXPECT_TRUE(Exchange(socket, big).starts_with("HTTP/1.1 413"));
  }
  {
    // Slowloris: a byte now and then never makes a request; the connection goes after the bound.
    tcp::socket socket = Connect();
    const auto start = std::chrono::steady_clock::now();
    boost::system::error_code error;
    const std::string request = "GET / HTTP/1.1\r\nHost: " + host_ + "\r\nX-Slow: ";
    for (char c : request + std::string(200, 'a')) {
      asio::write(socket, asio::buffer(&c, 1), error);
      if (error) break;
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(error) << "still open after " << (std::chrono::steady_clock::now() - start) / 1ms << " ms";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  }
  EXPECT_TRUE(program_.typed().empty());
  EXPECT_EQ(Get("/api/state").result(), http::status::ok);  // and the server still serves
}

TEST_F(WebServerTest, TheEndIsToldToEveryViewerWithTheStatus) {
  Start();
  auto seat = OpenSeat();
  seat->ReadUntil(1);
  server_->End(130, 2s);
  do seat->ReadUntil(0);
  while (seat->status["ended"].is_null());
  EXPECT_EQ(seat->status["ended"], 130);
  beast::flat_buffer rest;
  boost::system::error_code error;
  seat->ws.read(rest, error);
  EXPECT_EQ(error, websocket::error::closed);
  EXPECT_EQ(json::parse(Get("/api/state").body())["ended"]["status"], 130);
}

}  // namespace
}  // namespace dsa98
