/*
 * Checks which listen texts are accepted, then drives a server core over real loopback
 * connections: how many it holds, what stopping it does, and how it reports a port already taken.
 * Each connecting test calls Listen, then Start, and connects to the endpoint Listen returned,
 * because the port asked for is 0. The accept handler hands the socket and its slot to a session
 * that keeps itself alive through its pending read. Sessions come and go asynchronously, so the
 * tests watch a shared atomic count, polling it every 10 ms for about a second at most.
 */
#include "platform/frontend/net/net_core.h"

#include <array>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include "platform/frontend/net/listen_address.h"
#include "runtime/host_error.h"

namespace dsa98 {
namespace {

namespace ip = boost::asio::ip;
using tcp = ip::tcp;

struct AddressCase {
  const char* name;
  const char* text;
  const char* authority;  // nullptr: refused
  bool loopback;
};

class ListenAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(ListenAddressTest, ParsesOrRefuses) {
  const AddressCase& c = GetParam();
  // Refused cases return here, so their loopback value is never looked at.
  if (!c.authority) {
    EXPECT_THROW(ParseListenAddress(c.text, "--serve"), HostError);
    return;
  }
  ListenAddress where = ParseListenAddress(c.text, "--serve");
  EXPECT_EQ(AuthorityOf(where.address, where.port), c.authority);
  EXPECT_EQ(where.loopback(), c.loopback);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListenAddressTest,
    testing::Values(AddressCase{"PortAlone", "8098", "127.0.0.1:8098", true},
                    AddressCase{"PortZero", "0", "127.0.0.1:0", true},
                    AddressCase{"Localhost", "localhost:80", "127.0.0.1:80", true},
                    AddressCase{"OtherLoopback", "127.0.0.2:1", "127.0.0.2:1", true},
                    AddressCase{"AnyV4", "0.0.0.0:8098", "0.0.0.0:8098", false},
                    AddressCase{"OneV4", "192.168.1.5:8098", "192.168.1.5:8098", false},
                    AddressCase{"LoopbackV6", "[::1]:8098", "[::1]:8098", true},
                    AddressCase{"AnyV6", "[::]:8098", "[::]:8098", false},
                    AddressCase{"Empty", "", nullptr, false},
                    AddressCase{"PortTooBig", "65536", nullptr, false},
                    AddressCase{"NegativePort", "-1", nullptr, false},
                    AddressCase{"PortWithSpace", "80 ", nullptr, false},
                    AddressCase{"NoPort", "127.0.0.1:", nullptr, false},
                    AddressCase{"Name", "example.org:80", nullptr, false},
                    AddressCase{"V6WithoutBrackets", "::1:80", nullptr, false},
                    AddressCase{"V4InBrackets", "[127.0.0.1]:80", nullptr, false},
                    AddressCase{"OpenBracket", "[::1:80", nullptr, false}),
    [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

// Port 0 lets the system pick a free port, so tests do not collide with each other or with a
// running server. The real port is known only from what Listen returns.
ListenAddress Loopback() { return ParseListenAddress("0", "--serve"); }

// A session that holds its connection and reads until the peer or the stop ends it.
struct HoldingSession : std::enable_shared_from_this<HoldingSession> {
  HoldingSession(tcp::socket socket, ConnectionSlot slot, std::shared_ptr<std::atomic<int>> alive)
      : socket(std::move(socket)), slot(std::move(slot)), alive(std::move(alive)) {
    // The parameter of the same name has been moved from and is null by now, so the member has to
    // be reached through this.
    this->alive->fetch_add(1);
  }
  ~HoldingSession() { alive->fetch_sub(1); }
  // The handler holds a shared_ptr to the session, so the pending read keeps it alive. After an
  // error no new read starts, the last reference goes, and the destructor lowers the count. The
  // session must already be owned by a shared_ptr, or shared_from_this throws.
  void Start() {
    socket.async_read_some(boost::asio::buffer(buffer),
                           [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                             if (!error) self->Start();
                           });
  }
  tcp::socket socket;
  // Kept for the life of the session, so that its place within the connection bound stays taken
  // until the session ends.
  ConnectionSlot slot;
  std::shared_ptr<std::atomic<int>> alive;
  // A member rather than a local, because it must outlive the asynchronous read that writes into
  // it.
  std::array<char, 64> buffer{};
};

// Whether the server closed the connection within a second (rather than holding it open).
bool ClosedByServer(tcp::socket& socket) {
  std::promise<bool> closed;
  auto future = closed.get_future();
  // The blocking read has no time limit of its own, so it runs in a thread while the caller waits
  // on the future.
  std::thread reader([&] {
    std::array<char, 1> byte{};
    boost::system::error_code error;
    socket.read_some(boost::asio::buffer(byte), error);
    closed.set_value(error == boost::asio::error::eof || error == boost::asio::error::connection_reset);
  });
  const bool answered = future.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
  // Without the shutdown the join below would wait for as long as the server holds the connection.
  // The woken read may then report end of file and set the promise to true, but answered is
  // already false, so the result stays false.
  if (!answered) socket.shutdown(tcp::socket::shutdown_both);  // ends the reader
  reader.join();
  return answered && future.get();
}

TEST(NetCore, HoldsAtMostTheBoundOfConnectionsAndClosesTheRestAtOnce) {
  auto alive = std::make_shared<std::atomic<int>>(0);
  NetCore core(2);
  const tcp::endpoint bound = core.Listen(Loopback(), 3, [alive](tcp::socket socket, ConnectionSlot slot) {
    std::make_shared<HoldingSession>(std::move(socket), std::move(slot), alive)->Start();
  });
  ASSERT_NE(bound.port(), 0);
  core.Start();

  boost::asio::io_context client;
  std::vector<tcp::socket> sockets;
  for (int i = 0; i < 3; ++i) {
    sockets.emplace_back(client);
    sockets.back().connect(bound);
  }
  // connect can return before the server has handed the socket to its handler, so the count has to
  // be waited for.
  for (int i = 0; i < 100 && alive->load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(alive->load(), 3);
  tcp::socket extra(client);
  // The connection beyond the bound still succeeds here; the refusal shows only as a close right
  // afterwards.
  extra.connect(bound);
  EXPECT_TRUE(ClosedByServer(extra));

  // A place that is given back is taken again.
  sockets.front().close();
  // The session's read must first fail and destroy it. A connection made before that would still
  // find all 3 places taken.
  for (int i = 0; i < 100 && alive->load() > 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  tcp::socket again(client);
  again.connect(bound);
  EXPECT_FALSE(ClosedByServer(again));
  core.Stop();
}

TEST(NetCore, StopEndsEverySessionAndClosesTheListener) {
  auto alive = std::make_shared<std::atomic<int>>(0);
  auto core = std::make_unique<NetCore>(1);
  const tcp::endpoint bound = core->Listen(Loopback(), 8, [alive](tcp::socket socket, ConnectionSlot slot) {
    std::make_shared<HoldingSession>(std::move(socket), std::move(slot), alive)->Start();
  });
  core->Start();
  boost::asio::io_context client;
  tcp::socket held(client);
  held.connect(bound);
  for (int i = 0; i < 100 && alive->load() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(alive->load(), 1);

  core->Stop();
  // Read without waiting: every session must be gone by the time Stop returns.
  EXPECT_EQ(alive->load(), 0);
  EXPECT_TRUE(ClosedByServer(held));
  tcp::socket late(client);
  boost::system::error_code error;
  // The overload with an error code is used because a failed connect is the expected result and
  // must not throw.
  late.connect(bound, error);
  EXPECT_TRUE(error);
  core->Stop();  // again: nothing happens
}

TEST(NetCore, ListensOnIpv6Loopback) {
  NetCore core(1);
  std::atomic<int> accepted{0};
  // The handler keeps neither the socket nor the slot, so the connection ends once it has been
  // counted.
  const tcp::endpoint bound =
      core.Listen(ParseListenAddress("[::1]:0", "--serve"), 4, [&](tcp::socket, ConnectionSlot) { ++accepted; });
  core.Start();
  boost::asio::io_context client;
  tcp::socket socket(client);
  socket.connect(bound);
  for (int i = 0; i < 100 && accepted.load() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(accepted.load(), 1);
}

TEST(NetCore, APortInUseIsAUsageErrorNamingTheAddress) {
  NetCore first(1);
  const tcp::endpoint bound = first.Listen(Loopback(), 1, [](tcp::socket, ConnectionSlot) {});
  NetCore second(1);
  // Asks for the port the first core was given; another 0 would just get a different free port.
  // The first core need not be started, since Listen alone holds the port.
  ListenAddress same{bound.address(), bound.port()};
  try {
    second.Listen(same, 1, [](tcp::socket, ConnectionSlot) {});
    FAIL() << "bound twice";
  } catch (const HostError& e) {
    EXPECT_EQ(e.kind(), HostErrorKind::Usage);
    EXPECT_NE(std::string(e.what()).find(AuthorityOf(bound.address(), bound.port())), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace dsa98
