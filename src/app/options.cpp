#include "app/options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "version.h"

namespace dsa98 {
namespace {

struct OptionDef {
  const char* name;
  const char* argument;  // nullptr: a flag
  const char* help;
  std::function<std::optional<std::string>(Options&, const std::string&)> apply;  // error text or nothing
};

std::optional<std::string> OneOf(const std::string& value, std::initializer_list<const char*> choices,
                                 std::string& target) {
  for (const char* choice : choices)
    if (value == choice) {
      target = value;
      return std::nullopt;
    }
  std::string list;
  for (const char* choice : choices) list += (list.empty() ? "" : ", ") + std::string(choice);
  return "must be one of " + list;
}

template <typename Number>
std::optional<Number> ParseNumber(const std::string& text) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

const std::vector<OptionDef>& Definitions() {
  static const std::vector<OptionDef> definitions = {
      {"display", "auto|window|terminal|headless", "where the screen is shown (default auto)",
       [](Options& o, const std::string& v) { return OneOf(v, {"auto", "window", "terminal", "headless"}, o.display); }},
      {"keys", "FILE|-", "key script for the headless front end, one line per operator turn",
       [](Options& o, const std::string& v) -> std::optional<std::string> { o.keys = v; return std::nullopt; }},
      {"sweeps", "N", "end with status 0 right after the N-th sweep has been drawn",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         auto n = ParseNumber<int32_t>(v);
         if (!n || *n < 1) return "must be a whole number of at least 1";
         o.sweeps = *n;
         return std::nullopt;
       }},
      {"screenshot", "FILE.png", "write the screen as a 640x400 PNG when the run ends",
       [](Options& o, const std::string& v) -> std::optional<std::string> { o.screenshot = v; return std::nullopt; }},
      {"text-dump", "FILE", "write the 25 text rows as UTF-8 when the run ends",
       [](Options& o, const std::string& v) -> std::optional<std::string> { o.textDump = v; return std::nullopt; }},
      {"rf", "sim|ppdev:DEVICE", "the RF unit: simulated (default) or on a parallel port",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         if (v == "sim" || (v.rfind("ppdev:", 0) == 0 && v.size() > 6)) {
           o.rf = v;
           return std::nullopt;
         }
         return "must be sim or ppdev:DEVICE, for example ppdev:/dev/parport0";
       }},
      {"scene", "FILE", "scene of the simulated RF unit (seed, noise floor, carriers)",
       [](Options& o, const std::string& v) -> std::optional<std::string> { o.scene = v; return std::nullopt; }},
      {"clock", "real|virtual", "time base (default virtual with sim, real with ppdev)",
       [](Options& o, const std::string& v) { return OneOf(v, {"real", "virtual"}, o.clock); }},
      {"pass-time", "MICROSECONDS", "duration of one busy-wait pass (default 25)",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         auto t = ParseNumber<double>(v);
         if (!t || !(*t > 0) || *t > 1e6) return "must be a number of microseconds above 0 and at most 1000000";
         o.passTimeMicroseconds = *t;
         return std::nullopt;
       }},
      {"port-log", "FILE", "log every port access, one line each (W 40 0A, R 42 04)",
       [](Options& o, const std::string& v) -> std::optional<std::string> { o.portLog = v; return std::nullopt; }},
      {"port-vcd", "FILE", "trace the lines as a VCD waveform",
       [](Options& o, const std::string& v) -> std::optional<std::string> { o.portVcd = v; return std::nullopt; }},
      {"status-pin", "busy|ack|paperout|select|error", "parallel-port status pin of the sample line (default busy)",
       [](Options& o, const std::string& v) { return OneOf(v, {"busy", "ack", "paperout", "select", "error"}, o.statusPin); }},
      {"write-gap", "MICROSECONDS", "parallel port: least time between two writes (default 1)",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         auto t = ParseNumber<double>(v);
         if (!t || !(*t >= 0) || *t > 1e6) return "must be a number of microseconds from 0 to 1000000";
         o.writeGapMicroseconds = *t;
         return std::nullopt;
       }},
      {"scale", "N", "window: integer scale of the 640x400 screen (default 2)",
       [](Options& o, const std::string& v) -> std::optional<std::string> {
         auto n = ParseNumber<int>(v);
         if (!n || *n < 1 || *n > 8) return "must be a whole number from 1 to 8";
         o.scale = *n;
         return std::nullopt;
       }},
      {"workdir", "DIR", "folder of BASE.DAT and TEST.PRN (default the current folder)",
       [](Options& o, const std::string& v) -> std::optional<std::string> { o.workdir = v; return std::nullopt; }},
      {"help", nullptr, "show this help and exit",
       [](Options& o, const std::string&) -> std::optional<std::string> { o.help = true; return std::nullopt; }},
      {"version", nullptr, "show the version and exit",
       [](Options& o, const std::string&) -> std::optional<std::string> { o.version = true; return std::nullopt; }},
  };
  return definitions;
}

const OptionDef* FindOption(const std::string& name) {
  for (const OptionDef& option : Definitions())
    if (name == option.name) return &option;
  return nullptr;
}

}  // namespace

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& args) {
  Options options;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (optionsEnded || word.size() < 3 || word.compare(0, 2, "--") != 0) {
      if (!optionsEnded && word == "--") {
        optionsEnded = true;
        continue;
      }
      if (!optionsEnded && word == "-h") {
        options.help = true;
        continue;
      }
      options.tail.push_back(word);
      continue;
    }
    std::string name = word.substr(2);
    std::optional<std::string> value;
    if (size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const OptionDef* option = FindOption(name);
    if (!option) return UsageError{"dsa98: unknown option --" + name + " (see dsa98 --help)"};
    if (option->argument && !value) {
      if (i + 1 >= args.size()) return UsageError{"dsa98: --" + name + " needs a value: " + option->argument};
      value = args[++i];
    }
    if (!option->argument && value) return UsageError{"dsa98: --" + name + " takes no value"};
    if (auto error = option->apply(options, value.value_or("")))
      return UsageError{"dsa98: --" + name + " " + *value + ": " + *error};
  }
  return options;
}

std::string HelpText() {
  std::string text =
      "usage: dsa98 [OFFSET] [options]\n"
      "Swept-frequency spectrum analyzer terminal. OFFSET (100..999) replaces the display offset of BASE.DAT.\n\n";
  for (const OptionDef& option : Definitions()) {
    std::string left = std::string("  --") + option.name + (option.argument ? std::string(" ") + option.argument : "");
    if (left.size() < 40) left.resize(40, ' ');
    else left += ' ';
    text += left + option.help + "\n";
  }
  return text;
}

std::string VersionText() { return "dsa98 " DSA98_VERSION "\n"; }

}  // namespace dsa98
