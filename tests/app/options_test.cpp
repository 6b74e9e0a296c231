#include "app/options.h"

#include <gtest/gtest.h>

namespace dsa98 {
namespace {

Options Parse(std::vector<std::string> args) {
  auto result = ParseOptions(args);
  EXPECT_TRUE(std::holds_alternative<Options>(result)) << std::get<UsageError>(result).message;
  return std::get<Options>(result);
}

std::string ErrorOf(std::vector<std::string> args) {
  auto result = ParseOptions(args);
  if (!std::holds_alternative<UsageError>(result)) return "";
  return std::get<UsageError>(result).message;
}

TEST(Options, WordsThatAreNoOptionsFormTheTail) {
  Options o = Parse({"150", "--display", "headless", "abc", "--sweeps=3"});
  EXPECT_EQ(o.tail, (std::vector<std::string>{"150", "abc"}));
  EXPECT_EQ(o.display, "headless");
  EXPECT_EQ(o.sweeps, 3);
}

TEST(Options, DefaultsFollowTheDesign) {
  Options o = Parse({});
  EXPECT_EQ(o.display, "auto");
  EXPECT_EQ(o.rf, "sim");
  EXPECT_EQ(o.clock, "");
  EXPECT_EQ(o.passTimeMicroseconds, 25.0);
  EXPECT_EQ(o.workdir, ".");
  EXPECT_EQ(o.sweeps, -1);
}

TEST(Options, EveryValueFormIsTaken) {
  Options o = Parse({"--keys", "-", "--rf", "ppdev:/dev/parport0", "--clock", "real", "--pass-time", "12.5",
                     "--status-pin", "ack", "--write-gap", "0", "--scale", "3", "--workdir", "/tmp",
                     "--port-log", "a.log", "--port-vcd", "a.vcd", "--screenshot", "s.png", "--text-dump",
                     "t.txt", "--scene", "s.txt"});
  EXPECT_EQ(o.keys, "-");
  EXPECT_EQ(o.rf, "ppdev:/dev/parport0");
  EXPECT_EQ(o.clock, "real");
  EXPECT_EQ(o.passTimeMicroseconds, 12.5);
  EXPECT_EQ(o.statusPin, "ack");
  EXPECT_EQ(o.writeGapMicroseconds, 0.0);
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.workdir, "/tmp");
  EXPECT_EQ(o.portLog, "a.log");
  EXPECT_EQ(o.portVcd, "a.vcd");
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.textDump, "t.txt");
  EXPECT_EQ(o.scene, "s.txt");
}

TEST(Options, BadOptionsGiveOneClearLine) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {{"--frobnicate"}, "dsa98: unknown option --frobnicate (see dsa98 --help)"},
           {{"--sweeps"}, "dsa98: --sweeps needs a value: N"},
           {{"--sweeps", "0"}, "dsa98: --sweeps 0: must be a whole number of at least 1"},
           {{"--display", "tv"}, "dsa98: --display tv: must be one of auto, window, terminal, headless"},
           {{"--rf", "usb"}, "dsa98: --rf usb: must be sim or ppdev:DEVICE, for example ppdev:/dev/parport0"},
           {{"--help=yes"}, "dsa98: --help takes no value"},
           {{"--pass-time", "10000000"}, "dsa98: --pass-time 10000000: must be a number of microseconds above 0 and at most 1000000"},
       })
    EXPECT_EQ(ErrorOf(c.args), c.expected);
}

TEST(Options, HelpListsEveryOptionOnOneLine) {
  std::string help = HelpText();
  for (const char* name : {"--display", "--keys", "--sweeps", "--screenshot", "--text-dump", "--rf", "--scene",
                           "--clock", "--pass-time", "--port-log", "--port-vcd", "--status-pin", "--write-gap",
                           "--scale", "--workdir", "--help", "--version"}) {
    size_t at = help.find(std::string("  ") + name + " ");
    if (at == std::string::npos) at = help.find(std::string("  ") + name + "\n");
    EXPECT_NE(at, std::string::npos) << name;
  }
}

}  // namespace
}  // namespace dsa98
