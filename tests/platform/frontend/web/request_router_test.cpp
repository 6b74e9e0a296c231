#include "platform/frontend/web/request_router.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace dsa98 {
namespace {

namespace http = boost::beast::http;

constexpr unsigned short kPort = 8098;
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

struct RouteCase {
  const char* name;
  http::verb method;
  const char* target;
  std::vector<std::pair<std::string, std::string>> fields;
  bool needsToken;
  http::status expected;  // ok: served
};

SeatRequest Request(const RouteCase& c) {
  SeatRequest request{c.method, c.target, 11};
  for (const auto& [name, value] : c.fields) request.insert(name, value);
  return request;
}

const std::pair<std::string, std::string> kHost{"Host", "127.0.0.1:8098"};
const std::vector<std::pair<std::string, std::string>> kUpgrade{
    kHost, {"Connection", "Upgrade"}, {"Upgrade", "websocket"}, {"Sec-WebSocket-Version", "13"},
    {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="}};

std::vector<std::pair<std::string, std::string>> With(std::vector<std::pair<std::string, std::string>> fields,
                                                      std::pair<std::string, std::string> more) {
  fields.push_back(std::move(more));
  return fields;
}

class RouteTest : public testing::TestWithParam<RouteCase> {};

TEST_P(RouteTest, ServesOrRefuses) {
  const RouteCase& c = GetParam();
  SeatAccess access;
  access.port = kPort;
  if (c.needsToken) {
    access.loopback = false;
    access.token = kToken;
  }
  const RouteDecision decision = RouteRequest(Request(c), access);
  if (c.expected == http::status::ok) {
    EXPECT_TRUE(decision.path.has_value()) << decision.why;
  } else {
    EXPECT_FALSE(decision.path.has_value());
    EXPECT_EQ(decision.refusal, c.expected) << decision.why;
    EXPECT_EQ(decision.why.find(kToken), std::string::npos);
  }
}

const std::string kBearer = std::string("Bearer ") + kToken;

INSTANTIATE_TEST_SUITE_P(
    Cases, RouteTest,
    testing::Values(
        RouteCase{"Page", http::verb::get, "/", {kHost}, false, http::status::ok},
        RouteCase{"HeadOfState", http::verb::head, "/api/state", {kHost}, false, http::status::ok},
        RouteCase{"StateWithQuery", http::verb::get, "/api/state?x=1", {kHost}, false, http::status::ok},
        RouteCase{"Localhost", http::verb::get, "/api/sweep", {{"Host", "localhost:8098"}}, false, http::status::ok},
        RouteCase{"Ipv6Loopback", http::verb::get, "/api/sweep.csv", {{"Host", "[::1]:8098"}}, false, http::status::ok},
        RouteCase{"UnknownPath", http::verb::get, "/etc/passwd", {kHost}, false, http::status::not_found},
        RouteCase{"Traversal", http::verb::get, "/../../etc/passwd", {kHost}, false, http::status::not_found},
        RouteCase{"TraversalInsideApi", http::verb::get, "/api/../api/state", {kHost}, false, http::status::not_found},
        RouteCase{"EncodedTraversal", http::verb::get, "/%2e%2e/etc/passwd", {kHost}, false, http::status::not_found},
        RouteCase{"AbsoluteForm", http::verb::get, "http://127.0.0.1:8098/", {kHost}, false, http::status::not_found},
        RouteCase{"PageFile", http::verb::get, "/index.html", {kHost}, false, http::status::not_found},
        RouteCase{"PostToState", http::verb::post, "/api/state", {kHost}, false, http::status::method_not_allowed},
        RouteCase{"GetOfKeys", http::verb::get, "/api/keys", {kHost}, false, http::status::method_not_allowed},
        RouteCase{"NoHost", http::verb::get, "/api/state", {}, false, http::status::misdirected_request},
        RouteCase{"ReboundName", http::verb::get, "/api/state", {{"Host", "attacker.example:8098"}}, false,
                  http::status::misdirected_request},
        RouteCase{"OtherPort", http::verb::get, "/api/state", {{"Host", "127.0.0.1:80"}}, false,
                  http::status::misdirected_request},
        RouteCase{"PostWithoutOrigin", http::verb::post, "/api/keys", {kHost}, false, http::status::ok},
        RouteCase{"PostFromOwnPage", http::verb::post, "/api/keys", {kHost, {"Origin", "http://127.0.0.1:8098"}}, false,
                  http::status::ok},
        RouteCase{"PostFromOtherSite", http::verb::post, "/api/keys", {kHost, {"Origin", "http://evil.example"}}, false,
                  http::status::forbidden},
        RouteCase{"PostFromOtherScheme", http::verb::post, "/api/keys", {kHost, {"Origin", "https://127.0.0.1:8098"}},
                  false, http::status::forbidden},
        RouteCase{"PostFromNullOrigin", http::verb::post, "/api/keys", {kHost, {"Origin", "null"}}, false,
                  http::status::forbidden},
        RouteCase{"SeatSocket", http::verb::get, "/api/seat", kUpgrade, false, http::status::ok},
        RouteCase{"SeatSocketFromOwnPage", http::verb::get, "/api/seat", With(kUpgrade, {"Origin", "http://127.0.0.1:8098"}),
                  false, http::status::ok},
        RouteCase{"SeatSocketFromOtherSite", http::verb::get, "/api/seat", With(kUpgrade, {"Origin", "http://evil.example"}),
                  false, http::status::forbidden},
        RouteCase{"StreamWithoutUpgrade", http::verb::get, "/api/stream", {kHost}, false, http::status::upgrade_required},
        RouteCase{"UpgradeOfState", http::verb::get, "/api/state", kUpgrade, false, http::status::bad_request},
        RouteCase{"TokenlessPage", http::verb::get, "/", {{"Host", "192.168.1.5:8098"}}, true, http::status::ok},
        RouteCase{"TokenlessState", http::verb::get, "/api/state", {{"Host", "192.168.1.5:8098"}}, true,
                  http::status::unauthorized},
        RouteCase{"TokenlessSocket", http::verb::get, "/api/seat", kUpgrade, true, http::status::unauthorized},
        RouteCase{"BearerToken", http::verb::get, "/api/state", {{"Host", "h:1"}, {"Authorization", kBearer}}, true,
                  http::status::ok},
        RouteCase{"HeaderToken", http::verb::get, "/api/state", {{"Host", "h:1"}, {"X-Dsa98-Token", kToken}}, true,
                  http::status::ok},
        RouteCase{"CookieToken", http::verb::get, "/api/seat",
                  With(kUpgrade, {"Cookie", std::string("a=b; dsa98_token=") + kToken + "; c=d"}), true, http::status::ok},
        RouteCase{"WrongToken", http::verb::get, "/api/state",
                  {{"Host", "h:1"}, {"Authorization", "Bearer 0123456789abcdef0123456789abcdee"}}, true,
                  http::status::unauthorized},
        RouteCase{"TokenPrefix", http::verb::get, "/api/state", {{"Host", "h:1"}, {"X-Dsa98-Token", "0123456789abcdef"}},
                  true, http::status::unauthorized},
        RouteCase{"TokenOfOtherCookie", http::verb::get, "/api/state",
                  {{"Host", "h:1"}, {"Cookie", std::string("xdsa98_token=") + kToken}}, true, http::status::unauthorized}),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST(Route, MoreHeaderFieldsThanTheBoundAre431) {
  SeatRequest request{http::verb::get, "/", 11};
  request.insert("Host", "127.0.0.1:8098");
  for (int i = 0; i < 64; ++i) request.insert("X-" + std::to_string(i), "1");
  SeatAccess access;
  access.port = kPort;
  EXPECT_EQ(RouteRequest(request, access).refusal, http::status::request_header_fields_too_large);
}

}  // namespace
}  // namespace dsa98
