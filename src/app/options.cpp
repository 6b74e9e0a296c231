#include "app/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include "host/strip_entry.h"
#include "model/sweep_settings.h"
#include "platform/frontend/net/listen_address.h"
#include "platform/frontend/net/address_blocks.h"
#include "runtime/host_error.h"
#include "runtime/number_scan.h"
#include "version.h"

namespace dsa98 {
namespace {

// CLI11 reads the words: the option names, "--opt value" and "--opt=value", the words that are no
// options. Each value is converted and checked here, so that a bad one is named in this program's
// own words.

constexpr const char* kDescription =
    "Swept-frequency spectrum analyzer terminal. OFFSET (100..999) replaces the display offset of BASE.DAT.";

// A value an option cannot take, and why ("must be ...").
struct BadValue {
  std::string why;
};

template <typename Choice, std::size_t N>
using Names = std::array<std::pair<std::string_view, Choice>, N>;

constexpr Names<DisplayChoice, 4> kDisplayNames{{{"auto", DisplayChoice::Auto},
                                                 {"window", DisplayChoice::Window},
                                                 {"terminal", DisplayChoice::Terminal},
                                                 {"headless", DisplayChoice::Headless}}};
constexpr Names<TerminalGraphics, 5> kTerminalGraphicsNames{{{"auto", TerminalGraphics::Auto},
                                                             {"sixel", TerminalGraphics::Sixel},
                                                             {"kitty", TerminalGraphics::Kitty},
                                                             {"braille", TerminalGraphics::Braille},
                                                             {"none", TerminalGraphics::None}}};
constexpr Names<bool, 2> kAspectNames{{{"16:10", false}, {"4:3", true}}};
constexpr Names<ClockChoice, 2> kClockNames{{{"real", ClockChoice::Real}, {"virtual", ClockChoice::Virtual}}};
constexpr Names<StatusPin, 5> kStatusPinNames{{{"busy", StatusPin::Busy},
                                               {"ack", StatusPin::Ack},
                                               {"paperout", StatusPin::PaperOut},
                                               {"select", StatusPin::Select},
                                               {"error", StatusPin::Error}}};

template <typename Choice, std::size_t N>
std::string Alternatives(const Names<Choice, N>& names, std::string_view between) {
  std::string list;
  for (const auto& [name, choice] : names) list += (list.empty() ? "" : std::string(between)) + std::string(name);
  return list;
}

template <typename Choice, std::size_t N>
Choice OneOf(const std::string& value, const Names<Choice, N>& names) {
  for (const auto& [name, choice] : names)
    if (value == name) return choice;
  throw BadValue{"must be one of " + Alternatives(names, ", ")};
}

// The whole word as a number; "+5", " 5" or "5x" are none.
template <typename Number>
std::optional<Number> ParseNumber(const std::string& text) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int32_t Sweeps(const std::string& value) {
  auto n = ParseNumber<int32_t>(value);
  if (!n || *n < 1) throw BadValue{"must be a whole number from 1 to 2147483647"};
  return *n;
}

// A file or folder named by an option: an empty word names none.
std::string FileName(const std::string& value) {
  if (value.empty()) throw BadValue{"the name is empty"};
  return value;
}

RfChoice Rf(const std::string& value) {
  constexpr std::string_view kPpdev = "ppdev:";
  if (value == "sim") return SimulatedRf{};
  if (value.size() > kPpdev.size() && value.starts_with(kPpdev)) return ParallelPortRf{value.substr(kPpdev.size())};
  throw BadValue{"must be sim or ppdev:DEVICE, for example ppdev:/dev/parport0"};
}

double PassTime(const std::string& value) {
  auto t = ParseNumber<double>(value);
  if (!t || !(*t > 0) || *t > 1e6) throw BadValue{"must be a number of microseconds above 0 and at most 1000000"};
  return *t;
}

double WriteGap(const std::string& value) {
  auto t = ParseNumber<double>(value);
  if (!t || !(*t >= 0) || *t > 1e6) throw BadValue{"must be a number of microseconds from 0 to 1000000"};
  return *t;
}

int64_t TraceLimit(const std::string& value) {
  auto n = ParseNumber<int64_t>(value);
  if (!n || *n < 1 || *n > 1'000'000) throw BadValue{"must be a whole number of MB from 1 to 1000000"};
  return *n;
}

// --scale: the first size's whole scale, or "fit" (the first size fits the display, and a bigger
// window is filled with any scale that keeps the proportions).
void Scale(const std::string& value, Options& o) {
  if (value == "fit") {
    o.scale = 0;
    o.scaleFit = true;
    return;
  }
  auto n = ParseNumber<int>(value);
  if (!n || *n < 1 || *n > 8) throw BadValue{"must be a whole number from 1 to 8, or fit"};
  o.scale = *n;
  o.scaleFit = false;
}

int AverageCount(const std::string& value) {
  auto n = ParseNumber<int>(value);
  if (!n || *n < 1 || *n > 1000) throw BadValue{"must be a whole number from 1 to 1000"};
  return *n;
}

// --serve and --scpi: [ADDR:]PORT, checked by the servers' own reading of it.
std::string ListenAddressText(const std::string& value) {
  try {
    ParseListenAddress(value, "--serve");
  } catch (const HostError& error) {
    const std::string message = error.what();
    throw BadValue{message.substr(message.find(": ") + 2)};
  }
  return value;
}

// A number as the operator types it at the prompt, within the range; kept as typed.
std::string Entry(const std::string& value, double lowest, double highest, const std::string& range) {
  const bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
  });
  const NumberScan scan = ScanNumber(value);
  if (!plain || !scan.wholeText || !(scan.value >= lowest && scan.value <= highest))
    throw BadValue{"must be a number of MHz " + range};
  return value;
}

// A number of dB within +-limit.
double Decibels(const std::string& value, double lowest, double highest, const std::string& range) {
  auto db = ParseNumber<double>(value);
  if (!db || !(*db >= lowest && *db <= highest)) throw BadValue{"must be a number of dB " + range};
  return *db;
}

// Sweeps a second at most, or "max" for as fast as the computer goes.
void SweepRate(const std::string& value, Options& o) {
  if (value == "max") {
    o.sweepRateMax = true;
    o.sweepRate.reset();
    return;
  }
  auto rate = ParseNumber<double>(value);
  if (!rate || !(*rate > 0 && *rate <= 1000)) throw BadValue{"must be max or a number of sweeps a second above 0 and at most 1000"};
  o.sweepRate = *rate;
  o.sweepRateMax = false;
}

// An option with a value: `take` stores it, or throws BadValue.
void AddValue(CLI::App& app, const std::string& name, const std::string& argument, const std::string& help,
              std::function<void(const std::string&)> take) {
  auto checked = [name, take = std::move(take)](const std::string& value) {
    try {
      // "--csv --sweeps 1": the value was left out, and the next option's name is no value.
      if (value.starts_with("--"))
        throw BadValue{"a value cannot begin with -- (is the value missing?)"};
      take(value);
    } catch (const BadValue& bad) {
      throw HostError(HostErrorKind::Usage, name + (value.empty() ? "" : " " + value) + ": " + bad.why);
    }
  };
  app.add_option_function<std::string>(name, std::move(checked), help)->type_name(argument);
}

// A flag; CLI11 would read "--help=yes" as a yes, this program refuses a value.
void AddFlag(CLI::App& app, const std::string& names, const std::string& help, bool& target) {
  CLI::Option* flag = app.add_flag(names, target, help);
  flag->check([name = flag->get_name()](const std::string& value) -> std::string {
    if (value != "true") throw HostError(HostErrorKind::Usage, name + " takes no value");
    return {};
  });
}

// --help: the usage line, what OFFSET is, then each option with its argument and its help.
class HelpFormat : public CLI::Formatter {
 public:
  HelpFormat() { column_width(40); }

  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override {
    return "usage: dsa98 [OFFSET] [options]\n" + app->get_description() + "\n" + make_groups(app, mode);
  }

  // "-h, --help" where CLI11 writes "-h,--help".
  std::string make_option_name(const CLI::Option* option, bool) const override {
    std::string names = option->get_name(false, true);
    for (std::size_t comma = names.find(','); comma != std::string::npos; comma = names.find(',', comma + 2))
      names.insert(comma + 1, " ");
    return names;
  }
};

// The options in the order --help lists them, each storing into `o`.
std::unique_ptr<CLI::App> MakeParser(Options& o) {
  auto app = std::make_unique<CLI::App>(kDescription, "dsa98");
  app->set_help_flag();  // --help is a flag like the others: main shows the help
  app->allow_extras();   // unknown options are kept and named by RefuseUnknownOptions
  app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)->group("options");
  app->formatter(std::make_shared<HelpFormat>());
  app->add_option("OFFSET", o.tail)->group("");  // named in the usage line

  AddValue(*app, "--display", Alternatives(kDisplayNames, "|"), "where the screen is shown (default auto)",
           [&o](const std::string& v) { o.display = OneOf(v, kDisplayNames); });
  AddValue(*app, "--keys", "FILE|-", "key script for the headless front end, one line per operator turn",
           [&o](const std::string& v) { o.keys = FileName(v); });
  AddValue(*app, "--sweeps", "N", "end with status 0 right after the N-th sweep has been drawn",
           [&o](const std::string& v) { o.sweeps = Sweeps(v); });
  AddValue(*app, "--screenshot", "FILE.png", "write the screen as a 640x400 PNG when the run ends",
           [&o](const std::string& v) { o.screenshot = FileName(v); });
  AddValue(*app, "--text-dump", "FILE", "write the 25 text rows as UTF-8 when the run ends",
           [&o](const std::string& v) { o.textDump = FileName(v); });
  AddValue(*app, "--rf", "sim|ppdev:DEVICE", "the RF unit: simulated (default) or on a parallel port",
           [&o](const std::string& v) { o.rf = Rf(v); });
  AddValue(*app, "--scene", "FILE", "scene of the simulated RF unit (seed, noise floor, carriers)",
           [&o](const std::string& v) { o.scene = FileName(v); });
  AddValue(*app, "--clock", Alternatives(kClockNames, "|"), "time base (default virtual with sim, real with ppdev)",
           [&o](const std::string& v) { o.clock = OneOf(v, kClockNames); });
  AddValue(*app, "--pass-time", "MICROSECONDS", "duration of one busy-wait pass (default 25)",
           [&o](const std::string& v) { o.passTimeMicroseconds = PassTime(v); });
  AddValue(*app, "--port-log", "FILE", "log every port access, one line each (W 40 0A, R 42 04)",
           [&o](const std::string& v) { o.portLog = FileName(v); });
  AddValue(*app, "--port-vcd", "FILE", "trace the lines as a VCD waveform",
           [&o](const std::string& v) { o.portVcd = FileName(v); });
  AddValue(*app, "--trace-limit", "MB", "stop the port log and the VCD at this many million bytes (default 1024)",
           [&o](const std::string& v) { o.traceLimitMegabytes = TraceLimit(v); });
  AddValue(*app, "--status-pin", Alternatives(kStatusPinNames, "|"),
           "parallel-port status pin of the sample line (default busy)",
           [&o](const std::string& v) { o.statusPin = OneOf(v, kStatusPinNames); });
  AddValue(*app, "--write-gap", "MICROSECONDS", "parallel port: least time between two writes (default 1)",
           [&o](const std::string& v) { o.writeGapMicroseconds = WriteGap(v); });
  AddValue(*app, "--scale", "N|fit",
           "window: whole scale of the first size (default: the largest that fits the display); fit: any scale "
           "once resized",
           [&o](const std::string& v) { Scale(v, o); });
  AddValue(*app, "--aspect", Alternatives(kAspectNames, "|"),
           "window: the screen in square pixels (16:10, default) or as the PC-98's 4:3 monitor showed it",
           [&o](const std::string& v) { o.monitorAspect = OneOf(v, kAspectNames); });
  AddValue(*app, "--terminal-graphics", Alternatives(kTerminalGraphicsNames, "|"),
           "terminal: how the pixels are shown (default auto: sixel or kitty where the terminal has it, else braille)",
           [&o](const std::string& v) { o.terminalGraphics = OneOf(v, kTerminalGraphicsNames); });
  AddValue(*app, "--workdir", "DIR", "folder of BASE.DAT and TEST.PRN (default the current folder)",
           [&o](const std::string& v) { o.workdir = FileName(v); });
  AddValue(*app, "--csv", "FILE", "write every drawn sweep to FILE (column, frequency, trace, level)",
           [&o](const std::string& v) { o.csv = FileName(v); });
  AddValue(*app, "--average", "N", "the average trace takes the last N sweeps (default 8)",
           [&o](const std::string& v) { o.averageCount = AverageCount(v); });
  AddFlag(*app, "--waterfall", "the last sweeps as a colour map below the readout", o.waterfall);
  AddValue(*app, "--reference", "FILE", "show an earlier CSV or TEST.PRN as the reference trace",
           [&o](const std::string& v) { o.reference = FileName(v); });
  AddValue(*app, "--center", "MHZ", "type this centre at the first entry (0 to 10000)",
           [&o](const std::string& v) { o.center = Entry(v, 0, 10000, "from 0 to 10000"); });
  AddValue(*app, "--span", "MHZ", "type this span at the first entry (0 to 1600; needs --center)",
           [&o](const std::string& v) { o.span = Entry(v, 0, kLargestSpanMHz, "from 0 to 1600"); });
  AddValue(*app, "--start", "MHZ", "with --stop: type the centre and span of this sweep at the first entry",
           [&o](const std::string& v) { o.start = Entry(v, 0, 10000, "from 0 to 10000"); });
  AddValue(*app, "--stop", "MHZ", "the stop frequency beside --start (at most 1600 above it)",
           [&o](const std::string& v) { o.stop = Entry(v, 0, 10000, "from 0 to 10000"); });
  AddValue(*app, "--level-offset", "DB", "add DB to every level (an external attenuator, a calibration)",
           [&o](const std::string& v) { o.levelOffsetDb = Decibels(v, -200, 200, "from -200 to 200"); });
  AddValue(*app, "--att-step-db", "DB", "dB per attenuator unit (default: the simulated unit's 1)",
           [&o](const std::string& v) { o.attStepDb = Decibels(v, 0, 100, "from 0 to 100"); });
  AddValue(*app, "--sweep-rate", "N|max", "window, terminal: sweeps a second at most on the simulated unit",
           [&o](const std::string& v) { SweepRate(v, o); });
  AddValue(*app, "--scpi", "[ADDR:]PORT", "serve SCPI over TCP (default 127.0.0.1:5025; see docs/scpi.md)",
           [&o](const std::string& v) { o.scpi = v.empty() ? v : ListenAddressText(v); });
  app->get_option("--scpi")->expected(0, 1);
  AddValue(*app, "--scpi-allow", "CIDR", "let only these SCPI clients in (192.168.1.0/24, comma-separated)",
           [&o](const std::string& v) {
             if (!ParseAddressBlocks(v)) throw BadValue{"must be address blocks such as 127.0.0.0/8,::1"};
             o.scpiAllow = v;
           });
  AddValue(*app, "--serve", "[ADDR:]PORT", "serve the screen, the keys and the data API (default address 127.0.0.1)",
           [&o](const std::string& v) { o.serve = ListenAddressText(v); });
  AddValue(*app, "--serve-token-file", "FILE", "the remote seat's access token from FILE (mode 600)",
           [&o](const std::string& v) { o.serveTokenFile = FileName(v); });
  AddValue(*app, "--tls-cert", "FILE", "the remote seat over https: the certificate chain (PEM)",
           [&o](const std::string& v) { o.tlsCert = FileName(v); });
  AddValue(*app, "--tls-key", "FILE", "the remote seat over https: the certificate's key (PEM)",
           [&o](const std::string& v) { o.tlsKey = FileName(v); });
  AddFlag(*app, "-h,--help", "show this help and exit", o.help);
  AddFlag(*app, "--version", "show the version and exit", o.version);
  return app;
}

// CLI11 reads "--csv=" as "--csv" with no value and takes the next word for it. The empty value
// written with "=" is the value: it becomes a word of its own after the option's name.
std::vector<std::string> EmptyValuesAsWords(const CLI::App& parser, std::vector<std::string>::const_iterator begin,
                                            std::vector<std::string>::const_iterator end) {
  std::vector<std::string> words;
  for (auto word = begin; word != end; ++word) {
    const std::string name = word->substr(0, word->size() - 1);
    const bool emptyValue = word->starts_with("--") && word->ends_with("=");
    const CLI::Option* option = emptyValue ? parser.get_option_no_throw(name) : nullptr;
    if (option == nullptr || option->get_type_size_max() == 0) {  // a flag refuses any value itself
      words.push_back(*word);
      continue;
    }
    words.push_back(name);
    words.emplace_back();
  }
  return words;
}

// CLI11 stops at an option whose value is missing only when the words have run out, so the
// option is the last word.
HostError MissingValue(const CLI::App& parser, const std::string& name) {
  const CLI::Option* option = parser.get_option_no_throw(name);
  return HostError(HostErrorKind::Usage, name + " needs a value" + (option ? ": " + option->get_type_name() : ""));
}

// A word before "--" that starts with "-" is meant as an option, so one that is no option is an
// error rather than a word of the tail. (A negative number there would not change the display
// offset anyway: only 100 to 999 does.)
void RefuseUnknownOptions(const CLI::App& parser, const std::vector<std::string>& tail) {
  std::vector<std::string> unknown = parser.remaining();
  for (const std::string& word : tail)
    if (word.size() > 1 && word.front() == '-') unknown.push_back(word);
  if (unknown.empty()) return;
  const std::string name = unknown.front().substr(0, unknown.front().find('='));
  const bool meantLong = !name.starts_with("--") && parser.get_option_no_throw("-" + name) != nullptr;
  throw HostError(HostErrorKind::Usage,
                  "unknown option " + name + " (" + (meantLong ? "did you mean -" + name + "? " : "") +
                      "see dsa98 --help)");
}

// --start and --stop become the centre and span the analyzer is typed, as --center and --span.
void TakeStartAndStop(Options& o) {
  if (o.start.empty() && o.stop.empty()) return;
  if (o.start.empty() || o.stop.empty()) throw HostError(HostErrorKind::Usage, "--start and --stop go together");
  if (!o.center.empty()) throw HostError(HostErrorKind::Usage, "--start and --stop take the place of --center and --span");
  const double start = ScanNumber(o.start).value, stop = ScanNumber(o.stop).value;
  if (stop < start) throw HostError(HostErrorKind::Usage, "--stop " + o.stop + ": lies below --start " + o.start);
  if (stop - start > kLargestSpanMHz)
    throw HostError(HostErrorKind::Usage, "--stop " + o.stop + ": the span from --start is more than 1600 MHz");
  const EntryPlan plan = PlanStartStop(start, stop);
  if (!plan.typed) throw HostError(HostErrorKind::Usage, "--start " + o.start + " --stop " + o.stop + ": " + plan.told);
  o.center = plan.typed->center;
  o.span = plan.typed->span;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  // Every word after "--" belongs to the tail, whatever it looks like.
  const auto mark = std::find(args.begin(), args.end(), "--");
  Options options;
  std::unique_ptr<CLI::App> parser = MakeParser(options);
  std::vector<std::string> words = EmptyValuesAsWords(*parser, args.begin(), mark);
  std::reverse(words.begin(), words.end());  // CLI11 takes them last first
  try {
    parser->parse(words);
  } catch (const CLI::ArgumentMismatch&) {
    // Every option takes its last value, so the only mismatch left is a value missing at the end.
    throw MissingValue(*parser, words.front());
  } catch (const CLI::ParseError& error) {
    throw HostError(HostErrorKind::Usage, error.what());
  }
  RefuseUnknownOptions(*parser, options.tail);
  // The span is typed at the second prompt; without --center the operator would type the centre,
  // and a centre turned away there would take the span in its place.
  if (!options.span.empty() && options.center.empty())
    throw HostError(HostErrorKind::Usage, "--span needs --center");
  TakeStartAndStop(options);
  if (!options.scpiAllow.empty() && !options.scpi) throw HostError(HostErrorKind::Usage, "--scpi-allow needs --scpi");
  for (const auto& [value, name] : {std::pair{&options.serveTokenFile, "--serve-token-file"},
                                    std::pair{&options.tlsCert, "--tls-cert"}, std::pair{&options.tlsKey, "--tls-key"}})
    if (!value->empty() && options.serve.empty()) throw HostError(HostErrorKind::Usage, std::string(name) + " needs --serve");
  if (options.tlsCert.empty() != options.tlsKey.empty())
    throw HostError(HostErrorKind::Usage, options.tlsCert.empty() ? "--tls-key needs --tls-cert" : "--tls-cert needs --tls-key");
  if (mark != args.end()) options.tail.insert(options.tail.end(), std::next(mark), args.end());
  return options;
}

std::string HelpText() {
  Options unused;
  return MakeParser(unused)->help();
}

std::string VersionText() { return "dsa98 " DSA98_VERSION "\n"; }

}  // namespace dsa98
