/*
 * Decides from the request's fields alone whether it is served and as which path. RouteRequest
 * runs its checks one after another and returns at the first that fails, with a status and a
 * reason for the body; the path is set once all have passed. The order matters: the Host is
 * checked before the Origin is compared with it, and the table entry found for the target decides
 * about method, token and upgrade.
 */
#include "platform/frontend/web/request_router.h"

#include <array>
#include <iterator>

#include <boost/beast/websocket/rfc6455.hpp>

#include "platform/frontend/web/access_token.h"

namespace dsa98 {
namespace {

namespace http = boost::beast::http;

struct PathEntry {
  std::string_view target;
  http::verb method;
  SeatPath path;
};

// HEAD is not listed: RouteRequest takes it wherever the method here is GET. Targets stand without
// a query.
constexpr std::array<PathEntry, 9> kPaths{{
    {"/", http::verb::get, SeatPath::Page},
    {"/api/state", http::verb::get, SeatPath::State},
    {"/api/sweep", http::verb::get, SeatPath::Sweep},
    {"/api/sweep.csv", http::verb::get, SeatPath::SweepCsv},
    {"/api/screen.png", http::verb::get, SeatPath::ScreenPng},
    {"/api/screen-layer.png", http::verb::get, SeatPath::ScreenLayerPng},
    {"/api/keys", http::verb::post, SeatPath::Keys},
    {"/api/stream", http::verb::get, SeatPath::Stream},
    {"/api/seat", http::verb::get, SeatPath::Seat},
}};

RouteDecision Refuse(http::status status, std::string why) { return RouteDecision{std::nullopt, status, std::move(why)}; }

// The first field of this name, whatever the case of its letters. A missing field and an empty one
// both give an empty view. The view points into the request and must not outlive it.
std::string_view Field(const SeatRequest& request, std::string_view name) {
  const auto found = request.find(boost::beast::string_view(name.data(), name.size()));
  if (found == request.end()) return {};
  return std::string_view(found->value().data(), found->value().size());
}

// The length check makes this an exact match: "localhost.x:8080" begins and ends as it should, but
// has 16 characters where "localhost:8080" has 14.
bool HostIsOwnLoopbackName(std::string_view host, unsigned short port) {
  const std::string suffix = ":" + std::to_string(port);
  for (std::string_view name : {"127.0.0.1", "localhost", "[::1]"})
    if (host.size() == name.size() + suffix.size() && host.starts_with(name) && host.ends_with(suffix)) return true;
  return false;
}

// Splits at ';' and skips leading spaces: from "a=1; dsa98_token=abc" it gives "abc". The '=' must
// follow the name directly, so "dsa98_token2=abc" is passed over. Empty when nothing matches.
std::string_view CookieValue(std::string_view cookies, std::string_view name) {
  while (!cookies.empty()) {
    const std::size_t end = cookies.find(';');
    std::string_view pair = cookies.substr(0, end);
    while (pair.starts_with(' ')) pair.remove_prefix(1);
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
      return pair.substr(name.size() + 1);
    // On the last pair end + 1 would wrap to 0, nothing would be removed and the loop would not
    // end.
    if (end == std::string_view::npos) break;
    cookies.remove_prefix(end + 1);
  }
  return {};
}

// One match among the three places is enough; a wrong token in one does not stop the search in the
// next.
bool CarriesToken(const SeatRequest& request, std::string_view token) {
  std::string_view authorization = Field(request, "Authorization");
  if (authorization.starts_with("Bearer ") && TokenMatches(authorization.substr(7), token)) return true;
  const std::string_view header = Field(request, "X-Dsa98-Token");
  if (!header.empty() && TokenMatches(header, token)) return true;
  // Walks the fields itself because Field stops at the first, and a request may carry several
  // Cookie fields.
  for (const auto& field : request) {
    if (field.name() != http::field::cookie) continue;
    const std::string_view cookie = CookieValue(std::string_view(field.value().data(), field.value().size()), "dsa98_token");
    if (!cookie.empty() && TokenMatches(cookie, token)) return true;
  }
  return false;
}

}  // namespace

bool IsSocketPath(SeatPath path) { return path == SeatPath::Stream || path == SeatPath::Seat; }

RouteDecision RouteRequest(const SeatRequest& request, const SeatAccess& access) {
  // Repeated fields count one by one: with a bound of 64, the 65th is too many.
  if (std::distance(request.begin(), request.end()) > access.maxHeaderCount)
    return Refuse(http::status::request_header_fields_too_large, "too many header fields");
  const std::string_view host = Field(request, "Host");
  if (access.loopback && !HostIsOwnLoopbackName(host, access.port))
    return Refuse(http::status::misdirected_request, "this server answers to 127.0.0.1, localhost and [::1] only");

  const std::string_view target(request.target().data(), request.target().size());
  // Without a '?' find gives npos and substr keeps the whole target; "/api/state?x=1" is looked up
  // as "/api/state".
  const std::string_view path = target.substr(0, target.find('?'));
  const PathEntry* entry = nullptr;
  for (const PathEntry& candidate : kPaths)
    if (candidate.target == path) entry = &candidate;
  if (!entry) return Refuse(http::status::not_found, "no such path");
  const bool head = request.method() == http::verb::head && entry->method == http::verb::get;
  if (request.method() != entry->method && !head) return Refuse(http::status::method_not_allowed, "method not allowed");

  // The page is exempt, so a browser can load it before it has a token to send.
  if (!access.token.empty() && entry->path != SeatPath::Page && !CarriesToken(request, access.token))
    return Refuse(http::status::unauthorized, "the token is missing or wrong");

  const bool upgrade = boost::beast::websocket::is_upgrade(request);
  if (upgrade || request.method() == http::verb::post) {
    const std::string_view origin = Field(request, "Origin");
    const std::string own = std::string(access.tls ? "https://" : "http://") + std::string(host);
    if (!origin.empty() && origin != own) return Refuse(http::status::forbidden, "another site's page may not drive the analyzer");
  }
  // The two differ in two ways: an upgrade on an ordinary path (400), or a socket path without one
  // (426).
  if (IsSocketPath(entry->path) != upgrade)
    return upgrade ? Refuse(http::status::bad_request, "no WebSocket here")
                   : Refuse(http::status::upgrade_required, "a WebSocket path");
  return RouteDecision{entry->path, http::status::ok, {}};
}

}  // namespace dsa98
