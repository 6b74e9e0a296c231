// The command line: dsa98 [OFFSET] [options].
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/frontend/terminal/terminal_caps.h"
#include "platform/port/status_pin.h"

namespace dsa98 {

enum class DisplayChoice { Auto, Window, Terminal, Headless };
enum class ClockChoice { Real, Virtual };

// --rf: the simulated RF unit, or a real one on the parallel port of this ppdev device.
struct SimulatedRf {
  friend bool operator==(const SimulatedRf&, const SimulatedRf&) = default;
};
struct ParallelPortRf {
  std::string device;  // /dev/parport0
  friend bool operator==(const ParallelPortRf&, const ParallelPortRf&) = default;
};
using RfChoice = std::variant<SimulatedRf, ParallelPortRf>;

struct Options {
  DisplayChoice display = DisplayChoice::Auto;
  std::string keys;                   // key script file, "-" for standard input; empty: none
  std::optional<int32_t> sweeps;      // end after the N-th drawn sweep; none: no limit
  std::string screenshot;             // PNG written when the run ends
  std::string textDump;               // text dump written when the run ends
  RfChoice rf;                        // the simulated unit unless --rf says otherwise
  std::string scene;                  // scene file of the simulated RF unit
  std::optional<ClockChoice> clock;   // none given: virtual with the simulated unit, real with ppdev
  double passTimeMicroseconds = 25.0;
  std::string portLog;
  std::string portVcd;
  int64_t traceLimitMegabytes = 1024;  // the port log and the VCD stop at this size (millions of bytes)
  StatusPin statusPin = StatusPin::Busy;
  double writeGapMicroseconds = 1.0;
  int scale = 0;                      // window: the first size's whole scale; 0: the largest that fits
  bool scaleFit = false;              // window: --scale fit, any scale that keeps the proportions
  bool monitorAspect = false;         // window: --aspect 4:3
  TerminalGraphics terminalGraphics = TerminalGraphics::Auto;
  std::string workdir = ".";
  // The host layer beside the analyzer.
  std::string csv;                    // replaced after every drawn sweep; empty: none
  int averageCount = 8;               // sweeps of the average trace
  bool waterfall = false;             // the last sweeps as a colour map below the readout
  std::string reference;              // an earlier CSV or TEST.PRN shown as the reference trace
  std::string center, span;           // typed at the first parameter entry; empty: not given
  // SCPI over TCP: where it listens ([ADDR:]PORT; empty: 127.0.0.1:5025) and whom it lets in
  // (CIDR blocks, comma-separated; empty: every client that reaches it).
  std::optional<std::string> scpi;
  std::string scpiAllow;
  // The readings: levels at the input, start and stop, the pace of the simulated unit.
  std::optional<double> attStepDb;    // --att-step-db: dB per attenuator unit; none: the unit's own, if known
  double levelOffsetDb = 0;           // --level-offset: added to every level
  std::string start, stop;            // --start, --stop: typed as centre and span
  std::optional<double> sweepRate;    // --sweep-rate N: sweeps a second at most; none: the real unit's time
  bool sweepRateMax = false;          // --sweep-rate max: unpaced
  // The remote seat.
  std::string serve;                  // [ADDR:]PORT of the web server; empty: none
  std::string serveTokenFile;         // the access token from this file instead of a new one
  std::string tlsCert, tlsKey;        // PEM files: https and wss
  bool help = false;
  bool version = false;
  std::vector<std::string> tail;  // the words that are not options: the command-line tail
  friend bool operator==(const Options&, const Options&) = default;
};

// The words after the program's name. A bad command line is a HostError (Usage) whose message
// names the option and says what is wrong.
Options ParseOptions(const std::vector<std::string>& args);
std::string HelpText();
std::string VersionText();

}  // namespace dsa98
