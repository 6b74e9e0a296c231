/*
 * Runs the web server that lets a browser watch and drive the run. The constructor turns the
 * options into settings, binds the server to a network core and a bridge, starts the core and
 * reports the address. Headless and Watching then tie the run's front end to that same bridge, so
 * they need a seat that outlives the front end. End comes last, once the exit status is settled.
 */
#include "app/remote_seat_run.h"

#include <chrono>
#include <iostream>

#include "platform/frontend/net/listen_address.h"
#include "platform/frontend/net/net_core.h"
#include "platform/frontend/web/access_token.h"
#include "platform/frontend/web/seat_bridge.h"
#include "platform/frontend/web/seat_front_end.h"
#include "platform/frontend/web/web_server.h"
#include "runtime/host_error.h"

namespace dsa98 {
namespace {

// Long enough for every viewer to be told how the run ended, short enough not to hold up an end.
constexpr std::chrono::milliseconds kEndGrace{1000};
constexpr int kServerThreads = 2;

WebSettings SettingsOf(const Options& o) {
  WebSettings settings;
  settings.where = ParseListenAddress(o.serve, "--serve");
  // A loopback address leaves the token empty, so the token file is not read and the constructor
  // prints no token.
  if (!settings.where.loopback())
    settings.token = o.serveTokenFile.empty() ? NewAccessToken() : LoadAccessToken(o.serveTokenFile);
  if (!o.tlsCert.empty()) settings.tls = TlsFiles{o.tlsCert, o.tlsKey};
  return settings;
}

}  // namespace

RemoteSeatRun::RemoteSeatRun(const Options& o, InputRouter& input, const Clock& clock, bool headless)
    : input_(input),
      bridge_(std::make_unique<SeatBridge>(input, clock, headless)),
      core_(std::make_unique<NetCore>(kServerThreads)) {
  const WebSettings settings = SettingsOf(o);
  server_ = std::make_unique<WebServer>(*core_, *bridge_, settings);
  core_->Start();
  ReportHostNote(std::cerr, "serving " + server_->Url());
  if (!settings.token.empty()) {
    // The one place the token is ever shown.
    const std::string host = settings.where.address.is_unspecified() ? "THIS-COMPUTER" : settings.where.address.to_string();
    ReportHostNote(std::cerr, "access token " + settings.token + " (open " + std::string(settings.tls ? "https" : "http") +
                                  "://" + host + ":" + std::to_string(server_->endpoint().port()) + "/#token=" +
                                  settings.token + ")");
    if (!settings.tls)
      ReportHostNote(std::cerr, "--serve " + o.serve + " without --tls-cert: the token travels in the clear");
  }
}

RemoteSeatRun::~RemoteSeatRun() {
  // Stops the core while the server and bridge still exist, as members are destroyed only after
  // this body. After End it is a second Stop.
  if (core_) core_->Stop();
}

std::unique_ptr<FrontEnd> RemoteSeatRun::Headless(KeyScript script, Clock& clock, bool paced) {
  return std::make_unique<SeatFrontEnd>(*bridge_, input_, std::move(script), clock, paced);
}

std::unique_ptr<FrontEnd> RemoteSeatRun::Watching(std::unique_ptr<FrontEnd> frontEnd) {
  return std::make_unique<SeatWatch>(std::move(frontEnd), *bridge_);
}

void RemoteSeatRun::End(int status) {
  // Must precede Stop: the viewers are told while the core still runs.
  server_->End(status, kEndGrace);
  core_->Stop();
}

std::unique_ptr<RemoteSeatRun> OpenRemoteSeat(const Options& o, InputRouter& input, const Clock& clock, bool headless) {
  if (o.serve.empty()) return nullptr;
  return std::make_unique<RemoteSeatRun>(o, input, clock, headless);
}

}  // namespace dsa98
