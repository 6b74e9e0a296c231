// The command line: dsa98 [OFFSET] [options].
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dsa98 {

struct Options {
  std::string display = "auto";  // auto | window | terminal | headless
  std::string keys;              // key script file, "-" for standard input
  int32_t sweeps = -1;           // end after the N-th drawn sweep; -1: no limit
  std::string screenshot;        // PNG written when the run ends
  std::string textDump;          // text dump written when the run ends
  std::string rf = "sim";        // sim | ppdev:DEVICE
  std::string scene;             // scene file of the simulated RF unit
  std::string clock;             // real | virtual; empty: virtual with sim, real with ppdev
  double passTimeMicroseconds = 25.0;
  std::string portLog;
  std::string portVcd;
  std::string statusPin = "busy";  // busy | ack | paperout | select | error
  double writeGapMicroseconds = 1.0;
  int scale = 2;
  std::string workdir = ".";
  bool help = false;
  bool version = false;
  std::vector<std::string> tail;  // the words that are not options: the command-line tail
};

struct UsageError {
  std::string message;
};

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& args);
std::string HelpText();
std::string VersionText();

}  // namespace dsa98
