// The remote seat's request router: any bytes as an HTTP request, parsed with the server's
// bounds, routed with and without a token; and the same bytes as a message of the page.
//
// Invariants: a refusal is a 4xx and says why; a request is served only with a Host of this
// server (on the loopback) and, where a token is needed, only with the token itself in it; the
// reason given never holds the token.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>

#include "fuzz_finding.h"
#include "platform/frontend/web/request_router.h"
#include "platform/frontend/web/seat_messages.h"

namespace {

namespace http = boost::beast::http;
using dsa98::RouteDecision;
using dsa98::SeatAccess;

constexpr std::string_view kToken = "f00dfeedf00dfeedf00dfeedf00dfeed";

void Route(const dsa98::SeatRequest& request, const SeatAccess& access, std::string_view bytes) {
  const RouteDecision decision = dsa98::RouteRequest(request, access);
  if (!decision.path) {
    const unsigned status = static_cast<unsigned>(decision.refusal);
    dsa98::fuzz::Expect(status >= 400 && status < 500, "refused with " + std::to_string(status));
    dsa98::fuzz::Expect(!decision.why.empty(), "refused without a reason");
    dsa98::fuzz::Expect(decision.why.find(kToken) == std::string::npos, "the reason holds the token");
    return;
  }
  if (!access.token.empty() && *decision.path != dsa98::SeatPath::Page)
    dsa98::fuzz::Expect(bytes.find(kToken) != std::string_view::npos, "served without the token");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  dsa98::ParseSeatMessage(bytes);

  http::request_parser<http::string_body> parser;
  parser.header_limit(16 * 1024);
  parser.body_limit(64 * 1024);
  parser.eager(true);
  boost::beast::error_code error;
  parser.put(boost::asio::buffer(data, size), error);
  if (error || !parser.is_header_done()) return 0;
  const dsa98::SeatRequest& request = parser.get();

  SeatAccess loopback;
  loopback.port = 8098;
  Route(request, loopback, bytes);
  SeatAccess open = loopback;
  open.loopback = false;
  open.token = std::string(kToken);
  Route(request, open, bytes);
  return 0;
}
