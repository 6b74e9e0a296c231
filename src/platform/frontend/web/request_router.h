// Which of the remote seat's few paths a request asks for, and whether it may have it. Nothing
// here reads a file: a path is looked up in the table of what the server makes, and every other
// path is 404.
//
//   GET  /                       the page
//   GET  /api/state              settings, sweep count, markers, peak, traces (JSON)
//   GET  /api/sweep              every column's frequency and levels (JSON)
//   GET  /api/sweep.csv          the CSV of --csv
//   GET  /api/screen.png         the analyzer's screen
//   GET  /api/screen-layer.png   the same with the host layer and its readout
//   POST /api/keys               keys in the key script's syntax (needs the keyboard)
//   GET  /api/stream  WebSocket  one JSON message per drawn sweep
//   GET  /api/seat    WebSocket  the page's frames, keys and keyboard
//
// The rules, in this order:
//   - more header fields than the bound: 431;
//   - on a loopback address the Host must be this server by a loopback name (127.0.0.1,
//     localhost, [::1] and the port): a web page of another name that resolves here (DNS
//     rebinding) gets 421;
//   - an unknown path 404, a known path with another method 405;
//   - where a token is needed (any address but the loopback's), every path but the page needs it
//     as "Authorization: Bearer TOKEN", "X-Dsa98-Token: TOKEN" or the cookie dsa98_token: 401;
//   - a WebSocket upgrade or a POST that carries an Origin must come from this server's own
//     page (the Origin is the scheme and the Host of the request): 403. A script sends none;
//   - a WebSocket path without an upgrade: 426.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>

namespace dsa98 {

enum class SeatPath { Page, State, Sweep, SweepCsv, ScreenPng, ScreenLayerPng, Keys, Stream, Seat };

struct SeatAccess {
  bool loopback = true;       // the server listens on a loopback address
  unsigned short port = 0;    // the port it listens on
  bool tls = false;           // https and wss
  std::string token;          // empty: none is needed
  int maxHeaderCount = 64;
};

struct RouteDecision {
  std::optional<SeatPath> path;  // set: served
  boost::beast::http::status refusal = boost::beast::http::status::ok;
  std::string why;  // for the refusal's body; never the token
};

using SeatRequest = boost::beast::http::request<boost::beast::http::string_body>;

RouteDecision RouteRequest(const SeatRequest& request, const SeatAccess& access);

// Whether the path is a WebSocket's.
bool IsSocketPath(SeatPath path);

}  // namespace dsa98
