// The SCPI clients beside whichever front end runs: the server, the clients' hands on the
// analyzer's turns and the watch of its sweeps, put together for one run.
#pragma once

#include <memory>
#include <string>

#include "platform/frontend/scpi/scpi_instrument.h"
#include "platform/frontend/scpi/scpi_operator.h"
#include "platform/frontend/scpi/scpi_server.h"

namespace dsa98 {

class ScpiFrontEnd {
 public:
  // The server is bound already; it is started here and stopped when this ends.
  ScpiFrontEnd(std::unique_ptr<ScpiServer> server, std::string unit, Operator& frontEnd, InputRouter& input,
               Clock& clock, HostLayer& host)
      : server_(std::move(server)),
        watch_(&host),
        hands_(frontEnd, input, clock),
        instrument_(std::move(unit), watch_, hands_, host) {
    hands_.SetOnChange([this] { server_->Poke(); });
    server_->Start(instrument_);
  }
  ~ScpiFrontEnd() { server_->Stop(); }
  ScpiFrontEnd(const ScpiFrontEnd&) = delete;
  ScpiFrontEnd& operator=(const ScpiFrontEnd&) = delete;

  // What the console talks to in place of the front end.
  Operator& op() { return hands_; }
  // What the analyzer shows its sweeps to in place of the host layer.
  SweepObserver& observer() { return watch_; }

 private:
  std::unique_ptr<ScpiServer> server_;
  SweepWatch watch_;
  ScpiOperator hands_;
  ScpiInstrument instrument_;
};

// The warning for an address other than loopback, one line for stderr.
inline std::string OpenScpiWarning(const ListenAddress& listen) {
  return "warning: SCPI on " + AuthorityOf(listen.address, listen.port) +
         " has no authentication: whoever reaches it drives the analyzer (--scpi-allow CIDR limits the clients)";
}

}  // namespace dsa98
