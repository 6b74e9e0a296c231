// --serve: the remote seat beside the run, from its listening socket to the last word its viewers
// get.
#pragma once

#include <memory>

#include "app/options.h"
#include "host/input_router.h"
#include "platform/frontend/common/front_end.h"
#include "platform/frontend/headless/key_script.h"

namespace dsa98 {

class Clock;
class NetCore;
class SeatBridge;
class WebServer;

class RemoteSeatRun {
 public:
  // Listens, and says where on stderr, with the access token on any address but the loopback's.
  // Throws HostError when the address, the token file or the TLS files cannot be had.
  RemoteSeatRun(const Options& o, InputRouter& input, const Clock& clock, bool headless);
  // Stops the server; a run that did not End closes its viewers' connections without a word.
  ~RemoteSeatRun();
  RemoteSeatRun(const RemoteSeatRun&) = delete;
  RemoteSeatRun& operator=(const RemoteSeatRun&) = delete;

  // A headless run's front end: the key script's lines, then the seat's keyboard.
  std::unique_ptr<FrontEnd> Headless(KeyScript script, Clock& clock, bool paced);
  // Any other front end, whose screens the seat is shown too.
  std::unique_ptr<FrontEnd> Watching(std::unique_ptr<FrontEnd> frontEnd);
  // The run has ended with this status: the viewers are told, then the server stops.
  void End(int status);

 private:
  InputRouter& input_;
  std::unique_ptr<SeatBridge> bridge_;
  std::unique_ptr<NetCore> core_;
  std::unique_ptr<WebServer> server_;
};

// Null without --serve.
std::unique_ptr<RemoteSeatRun> OpenRemoteSeat(const Options& o, InputRouter& input, const Clock& clock, bool headless);

}  // namespace dsa98
