/*
 * Checks the command line parser from both sides, and the help text against a list of options. An
 * accepted line is compared as a whole Options with the defaults plus the changes its table row
 * makes, so an option that disturbs another field fails too. A refused line has to throw a
 * HostError of the usage kind, whose printed form must match the row letter for letter. Both
 * tables feed parameterized tests, and PrintTo overloads make their failures readable. A new
 * option therefore needs a row for its value, rows for its refusals, an entry in the help list and
 * a place in the printout.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "runtime/host_error.h"

namespace dsa98 {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Options itself and not in the unnamed one below. Optional fields print "none" when unset, and a
// set scpi is printed in quotes, which keeps an option given without a value apart from one not
// given. A field left out here could make two unequal Options print alike.
void PrintTo(const Options& o, std::ostream* out) {
  *out << "{display " << static_cast<int>(o.display) << ", keys \"" << o.keys << "\", sweeps "
       << (o.sweeps ? std::to_string(*o.sweeps) : "none") << ", rf "
       << (std::holds_alternative<ParallelPortRf>(o.rf) ? "ppdev:" + std::get<ParallelPortRf>(o.rf).device : "sim")
       << ", clock " << (o.clock ? std::to_string(static_cast<int>(*o.clock)) : "none") << ", pass "
       << o.passTimeMicroseconds << ", pin " << static_cast<int>(o.statusPin) << ", gap " << o.writeGapMicroseconds
       << ", scale " << o.scale << (o.scaleFit ? " fit" : "") << (o.monitorAspect ? " 4:3" : "") << ", workdir \"" << o.workdir << "\", help " << o.help << ", version " << o.version
       << ", tail [";
  // Each word gets its own quotes, so an empty word, or one with a blank in it, can be told from
  // its neighbours.
  for (const std::string& word : o.tail) *out << "\"" << word << "\" ";
  *out << "], files " << o.screenshot << " " << o.textDump << " " << o.scene << " " << o.portLog << " "
       << o.portVcd << ", trace limit " << o.traceLimitMegabytes << ", csv \"" << o.csv << "\", average "
       << o.averageCount << ", waterfall " << o.waterfall << ", reference \"" << o.reference << "\", center \""
       << o.center << "\", span \"" << o.span << "\", scpi " << (o.scpi ? "\"" + *o.scpi + "\"" : "none")
       << ", scpi-allow \"" << o.scpiAllow << "\", serve \"" << o.serve << "\" " << o.serveTokenFile << " "
       << o.tlsCert << " " << o.tlsKey << ", sweep rate "
       << (o.sweepRate ? std::to_string(*o.sweepRate) : o.sweepRateMax ? "max" : "none") << ", level offset "
       << o.levelOffsetDb << ", att step " << (o.attStepDb ? std::to_string(*o.attStepDb) : "none") << ", start \""
       << o.start << "\", stop \"" << o.stop << "\"}";
}

namespace {

// The accepted lines below start from a default Options and state only their differences, so the
// values of the defaults are pinned here alone.
TEST(Options, DefaultsFollowTheDesign) {
  const Options o = ParseOptions({});
  EXPECT_EQ(o.display, DisplayChoice::Auto);
  // The comparison covers which alternative the variant holds, not only its contents.
  EXPECT_EQ(o.rf, RfChoice{SimulatedRf{}});
  EXPECT_EQ(o.clock, std::nullopt);  // virtual with the simulated unit, real with a parallel port
  // Exact comparison is sound for these times: 25.0 and 1.0 have exact binary forms.
  EXPECT_EQ(o.passTimeMicroseconds, 25.0);
  EXPECT_EQ(o.statusPin, StatusPin::Busy);
  EXPECT_EQ(o.writeGapMicroseconds, 1.0);
  // Zero lies outside the 1 to 8 that --scale accepts, so it cannot be confused with a scale the
  // user typed.
  EXPECT_EQ(o.scale, 0);  // the largest whole scale that fits the display
  EXPECT_FALSE(o.scaleFit);
  EXPECT_FALSE(o.monitorAspect);
  EXPECT_EQ(o.workdir, ".");
  // Unset, not 0: a count of 0 is refused on the command line, and no limit has to stay distinct
  // from every count.
  EXPECT_EQ(o.sweeps, std::nullopt);
  EXPECT_TRUE(o.keys.empty());
  EXPECT_TRUE(o.tail.empty());
}

// A command line that is taken: the options it must give, as changes to the defaults.
struct GoodLine {
  // Becomes the last part of the test's name, so it must be unique in its table and made of
  // letters, digits and underscores; GoogleTest accepts no blanks or dashes there.
  const char* name;
  // The words after the program's name; the name itself is not among them.
  std::vector<std::string> args;
  // Applied to a default Options. A field it does not touch is thereby expected to keep its
  // default, which is how rows such as SweepRateMaxTakesTheLast demand that a later value clears
  // what the earlier one set: there sweepRate must be unset again after the 3.
  std::function<void(Options&)> expected;
};
// Without this overload GoogleTest would print the row as raw bytes. It stands in the unnamed
// namespace because GoodLine does, and lookup by argument searches the type's own namespace.
void PrintTo(const GoodLine& line, std::ostream* out) { *out << line.name; }

class GoodLines : public ::testing::TestWithParam<GoodLine> {};

// Runs once per row, each run a test of its own, so one wrong row does not hide the others.
TEST_P(GoodLines, GiveTheseOptions) {
  Options expected;
  GetParam().expected(expected);
  try {
    // Whole objects are compared; a stray change to a field the row never mentions fails here.
    EXPECT_EQ(ParseOptions(GetParam().args), expected);
  } catch (const HostError& e) {
    // The refusal is caught to show its message in the failure; uncaught, it would be reported
    // just as an exception from the test body.
    ADD_FAILURE() << "refused: " << e.what();
  }
}

// The rows cover both spellings of a value, "--name value" and "--name=value", and what happens
// when an option is repeated. The lambda at the end names each test after its row, which replaces
// the default numbering and allows a filter on one case.
INSTANTIATE_TEST_SUITE_P(
    Options, GoodLines,
    ::testing::Values(
        GoodLine{"WordsThatAreNoOptionsFormTheTail",
                 {"150", "--display", "headless", "abc", "--sweeps=3"},
                 [](Options& o) {
                   // The words on both sides of --display keep their order, and "headless" is
                   // missing from the tail because the option took it as its value.
                   o.tail = {"150", "abc"};
                   o.display = DisplayChoice::Headless;
                   o.sweeps = 3;
                 }},
        GoodLine{"OffsetBeforeOptions", {"150", "--sweeps", "2"}, [](Options& o) {
                   // The tail does not end the options: --sweeps is still recognised after a plain
                   // word.
                   o.tail = {"150"};
                   o.sweeps = 2;
                 }},
        GoodLine{"DoubleDashEndsTheOptions",
                 {"--sweeps", "2", "--", "-x", "--sweeps", "--"},
                 [](Options& o) {
                   o.sweeps = 2;
                   // Only the first "--" is dropped. After it nothing is read as an option, so
                   // "--sweeps" does not ask for a value and the second "--" is an ordinary word.
                   o.tail = {"-x", "--sweeps", "--"};
                 }},
        GoodLine{"ALoneDashAndAnEmptyWordAreTailWords", {"-", "", "150"},
                 [](Options& o) { o.tail = {"-", "", "150"}; }},
        GoodLine{"AValueMayStartWithADash", {"--keys", "-", "--workdir", "-dir"}, [](Options& o) {
                   // A word after an option that needs a value is taken even with one leading
                   // dash. Two dashes are different: the refused lines show "--csv --sweeps"
                   // rejected as a probably missing value.
                   o.keys = "-";
                   o.workdir = "-dir";
                 }},
        GoodLine{"TheLastValueOfAnOptionCounts", {"--sweeps", "3", "--sweeps=4"},
                 [](Options& o) { o.sweeps = 4; }},
        GoodLine{"EveryOptionWithItsValue",
                 {"--keys", "k.txt", "--screenshot", "s.png", "--text-dump", "t.txt", "--scene", "s.scene",
                  "--port-log", "a.log", "--port-vcd", "a.vcd", "--pass-time", "12.5", "--write-gap", "0",
                  "--scale", "3", "--workdir", "/tmp"},
                 [](Options& o) {
                   o.keys = "k.txt";
                   o.screenshot = "s.png";
                   o.textDump = "t.txt";
                   o.scene = "s.scene";
                   o.portLog = "a.log";
                   o.portVcd = "a.vcd";
                   // Fractions are accepted for times, while counts such as --sweeps must be
                   // whole.
                   o.passTimeMicroseconds = 12.5;
                   // Zero is the lowest write gap allowed; for --pass-time the bound itself is
                   // excluded and 0 is refused.
                   o.writeGapMicroseconds = 0.0;
                   o.scale = 3;
                   o.workdir = "/tmp";
                 }},
        GoodLine{"TheHostLayer",
                 {"--csv", "out.csv", "--average", "3", "--waterfall", "--reference", "TEST.PRN", "--center",
                  "433.92", "--span=1e2"},
                 [](Options& o) {
                   o.csv = "out.csv";
                   o.averageCount = 3;
                   // A flag takes no value, so the word after it, --reference, is read as the next
                   // option.
                   o.waterfall = true;
                   o.reference = "TEST.PRN";
                   // Centre and span are stored as the text typed, not as numbers.
                   o.center = "433.92";
                   // The exponent form counts as a number and still keeps its spelling: it stays
                   // "1e2" and does not become "100".
                   o.span = "1e2";
                 }},
        GoodLine{"ACenterAlone", {"--center", "0"}, [](Options& o) { o.center = "0"; }},
        GoodLine{"SweepRate", {"--sweep-rate", "2.5"}, [](Options& o) { o.sweepRate = 2.5; }},
        GoodLine{"Levels", {"--level-offset", "-20.5", "--att-step-db", "0.5"},
                 [](Options& o) {
                   // The minus sign does not make the value an option here, whereas a bare -5
                   // standing where an option may stand is refused as unknown.
                   o.levelOffsetDb = -20.5;
                   o.attStepDb = 0.5;
                 }},
        // Start and stop are typed as the centre and the span they make.
        GoodLine{"StartAndStop", {"--start", "430", "--stop", "440.2"},
                 [](Options& o) {
                   // The typed ends are kept beside the centre and span worked out from them, so
                   // all four fields are set.
                   o.start = "430";
                   o.stop = "440.2";
                   // The middle of the two ends: (430 + 440.2) / 2 = 435.1.
                   o.center = "435.1";
                   // The distance of the ends: 440.2 - 430 = 10.2. In doubles the difference is
                   // about 10.199999999999989, so the text needs rounding to come out as the short
                   // form.
                   o.span = "10.2";
                 }},
        GoodLine{"SweepRateMaxTakesTheLast", {"--sweep-rate", "3", "--sweep-rate=max"},
                 [](Options& o) { o.sweepRateMax = true; }},
        GoodLine{"ScpiWithoutAValue", {"--scpi"}, [](Options& o) { o.scpi = ""; }},
        GoodLine{"ScpiBeforeAnOption", {"--scpi", "--sweeps", "2"},
                 [](Options& o) {
                   // The value of --scpi is optional. The next word begins with two dashes, so it
                   // is left alone and read as an option; scpi is then set but empty, which
                   // differs from the unset state of a line without --scpi. A following word such
                   // as 15025 is taken as its value.
                   o.scpi = "";
                   o.sweeps = 2;
                 }},
        GoodLine{"ScpiOnAPort", {"--scpi", "15025"}, [](Options& o) { o.scpi = "15025"; }},
        GoodLine{"ScpiOnEveryAddressForSomeClients", {"--scpi=0.0.0.0:5025", "--scpi-allow", "127.0.0.0/8,::1"},
                 [](Options& o) {
                   // The address and port stay together as typed; the parser checks them but does
                   // not split them into fields of their own.
                   o.scpi = "0.0.0.0:5025";
                   // The comma list is one value and is stored whole. A block without a prefix
                   // length, here ::1, is accepted next to one with it.
                   o.scpiAllow = "127.0.0.0/8,::1";
                 }},
        GoodLine{"TheRemoteSeat",
                 {"--serve", "[::]:8443", "--serve-token-file", "token", "--tls-cert", "c.pem", "--tls-key", "k.pem"},
                 [](Options& o) {
                   // An IPv6 address stands in brackets, which keeps its colons apart from the one
                   // before the port.
                   o.serve = "[::]:8443";
                   // The name of the file is stored, not what it holds. The option is refused
                   // without --serve.
                   o.serveTokenFile = "token";
                   o.tlsCert = "c.pem";
                   // Certificate and key are given as a pair; a line with --tls-cert alone is
                   // refused.
                   o.tlsKey = "k.pem";
                 }},
        GoodLine{"ParallelPortWithItsDevice", {"--rf", "ppdev:/dev/parport1", "--clock", "real"},
                 [](Options& o) {
                   // The "ppdev:" prefix picks the variant's alternative and is cut off; the rest
                   // is the device path unchanged. With nothing after the colon the line is
                   // refused.
                   o.rf = ParallelPortRf{"/dev/parport1"};
                   o.clock = ClockChoice::Real;
                 }},
        GoodLine{"SimulatedUnitAndVirtualClock", {"--rf=sim", "--clock=virtual"},
                 [](Options& o) { o.clock = ClockChoice::Virtual; }},
        GoodLine{"DisplayWindow", {"--display", "window"}, [](Options& o) { o.display = DisplayChoice::Window; }},
        GoodLine{"ScaleFitInTheMonitorsProportions", {"--scale", "3", "--scale", "fit", "--aspect", "4:3"},
                 [](Options& o) {
                   // The row leaves scale alone, so "fit" must also undo the 3 given before it and
                   // bring scale back to 0. The next row is the reverse: a number after "fit"
                   // clears scaleFit.
                   o.scaleFit = true;
                   o.monitorAspect = true;
                 }},
        GoodLine{"AScaleAfterFitAndSquarePixels", {"--scale=fit", "--scale=2", "--aspect=16:10"},
                 [](Options& o) { o.scale = 2; }},
        GoodLine{"DisplayTerminal", {"--display", "terminal"},
                 [](Options& o) { o.display = DisplayChoice::Terminal; }},
        GoodLine{"PinBusy", {"--status-pin", "busy"}, [](Options& o) { o.statusPin = StatusPin::Busy; }},
        GoodLine{"PinAck", {"--status-pin", "ack"}, [](Options& o) { o.statusPin = StatusPin::Ack; }},
        GoodLine{"PinPaperOut", {"--status-pin", "paperout"}, [](Options& o) { o.statusPin = StatusPin::PaperOut; }},
        GoodLine{"PinSelect", {"--status-pin", "select"}, [](Options& o) { o.statusPin = StatusPin::Select; }},
        GoodLine{"PinError", {"--status-pin", "error"}, [](Options& o) { o.statusPin = StatusPin::Error; }},
        GoodLine{"ShortHelp", {"-h"}, [](Options& o) { o.help = true; }},
        GoodLine{"LongHelpAndVersion", {"--help", "--version"}, [](Options& o) {
                   // Reading goes on after --help, so both flags are set and whoever uses the
                   // options decides which one comes first.
                   o.help = true;
                   o.version = true;
                 }}),
    [](const ::testing::TestParamInfo<GoodLine>& info) { return std::string(info.param.name); });

// A command line that is refused: the one line the user reads.
struct BadLine {
  const char* name;
  // An empty value can come in two ways, as "--csv=" or as an empty word of its own. Both must be
  // refused as empty; in the first form the following word must not be drawn in as the value.
  std::vector<std::string> args;
  // The complete line without its newline. It repeats the value as typed, so "--rf ppdev:" gives
  // two colons in a row, one from the value and one from the message. For an empty value the value
  // is left out: "--sweeps=" is reported as "--sweeps: must be ...".
  const char* message;
};
void PrintTo(const BadLine& line, std::ostream* out) { *out << line.name; }

// Besides single bad values the rows hold combinations that are wrong only together, such as
// --span without --center or --stop 430 below --start 440. Those can be judged only when the whole
// line is known, since the order of options is free.
class BadLines : public ::testing::TestWithParam<BadLine> {};

// Three things are required of a refusal: that it happens, that it is a usage error and that its
// text is exact.
TEST_P(BadLines, GiveOneClearLine) {
  try {
    // The result is dropped: on a refused line the call leaves by its exception, so reaching the
    // next statement is itself the failure.
    ParseOptions(GetParam().args);
    ADD_FAILURE() << "taken";
  } catch (const HostError& e) {
    // HostError has a kind, so the right text under another kind would still fail.
    EXPECT_EQ(e.kind(), HostErrorKind::Usage);
    // The error is written through ReportHostError and not read from what(), so the test sees what
    // is really printed, including exactly one newline at the end.
    std::ostringstream reported;
    ReportHostError(reported, e);
    EXPECT_EQ(reported.str(), std::string(GetParam().message) + "\n");
  }
}

// Bounds are tried at the nearest value outside where that matters: 0 and 2147483648 for --sweeps,
// which runs from 1 to 2147483647, and 9 for --scale, which ends at 8. Misspellings have rows as
// well: "-sweeps" earns a hint at "--sweeps", while "-x" and "-5" are just unknown. With
// "--frob=3" the message names the option without its value.
INSTANTIATE_TEST_SUITE_P(
    Options, BadLines,
    ::testing::Values(
        BadLine{"UnknownOption", {"--frobnicate"}, "dsa98: unknown option --frobnicate (see dsa98 --help)"},
        BadLine{"UnknownOptionWithValue", {"--frob=3"}, "dsa98: unknown option --frob (see dsa98 --help)"},
        BadLine{"LongNameWithOneDash", {"-sweeps", "5"},
                "dsa98: unknown option -sweeps (did you mean --sweeps? see dsa98 --help)"},
        BadLine{"UnknownShortOption", {"150", "-x"}, "dsa98: unknown option -x (see dsa98 --help)"},
        BadLine{"NegativeNumberBeforeDoubleDash", {"-5"}, "dsa98: unknown option -5 (see dsa98 --help)"},
        BadLine{"MissingValue", {"--sweeps"}, "dsa98: --sweeps needs a value: N"},
        BadLine{"EmptyValueAtTheEnd", {"150", "--keys="}, "dsa98: --keys: the name is empty"},
        // An empty value written with "=" is the value, wherever it stands: the next word is not.
        BadLine{"EmptyKeysBeforeAWord", {"--keys=", "k.txt"}, "dsa98: --keys: the name is empty"},
        BadLine{"EmptyScreenshotBeforeAWord", {"--screenshot=", "s.png"}, "dsa98: --screenshot: the name is empty"},
        BadLine{"EmptyTextDumpBeforeAnOption", {"--text-dump=", "--sweeps", "1"},
                "dsa98: --text-dump: the name is empty"},
        BadLine{"EmptySceneBeforeAWord", {"--scene=", "s.scene"}, "dsa98: --scene: the name is empty"},
        BadLine{"EmptyPortLogBeforeAWord", {"--port-log=", "a.log"}, "dsa98: --port-log: the name is empty"},
        BadLine{"EmptyPortVcdBeforeAWord", {"--port-vcd=", "a.vcd"}, "dsa98: --port-vcd: the name is empty"},
        BadLine{"EmptyWorkdirBeforeAWord", {"--workdir=", "/tmp"}, "dsa98: --workdir: the name is empty"},
        BadLine{"EmptyCsvBeforeAWord", {"--csv=", "5", "--sweeps", "1"}, "dsa98: --csv: the name is empty"},
        BadLine{"EmptyReferenceBeforeAWord", {"--reference=", "TEST.PRN"}, "dsa98: --reference: the name is empty"},
        BadLine{"EmptySweepsBeforeAWord", {"--sweeps=", "5"},
                "dsa98: --sweeps: must be a whole number from 1 to 2147483647"},
        BadLine{"SweepsZero", {"--sweeps", "0"}, "dsa98: --sweeps 0: must be a whole number from 1 to 2147483647"},
        BadLine{"SweepsNegative", {"--sweeps", "-5"}, "dsa98: --sweeps -5: must be a whole number from 1 to 2147483647"},
        BadLine{"SweepsNotANumber", {"--sweeps=3x"}, "dsa98: --sweeps 3x: must be a whole number from 1 to 2147483647"},
        BadLine{"SweepsBeyondTheUpperBound", {"--sweeps", "2147483648"},
                "dsa98: --sweeps 2147483648: must be a whole number from 1 to 2147483647"},
        BadLine{"OptionNameTakenForAFile", {"--csv", "--sweeps", "1"},
                "dsa98: --csv --sweeps: a value cannot begin with -- (is the value missing?)"},
        BadLine{"OptionNameTakenForANumber", {"--sweeps=--average"},
                "dsa98: --sweeps --average: a value cannot begin with -- (is the value missing?)"},
        BadLine{"DoubleDashTakenForAValue", {"--keys", "--", "150"},
                "dsa98: --keys needs a value: FILE|-"},
        BadLine{"EmptyTextDump", {"--text-dump", ""}, "dsa98: --text-dump: the name is empty"},
        BadLine{"EmptyCsv", {"--csv", "", "--sweeps", "1"}, "dsa98: --csv: the name is empty"},
        BadLine{"EmptyWorkdir", {"--workdir", "", "150"}, "dsa98: --workdir: the name is empty"},
        BadLine{"EmptyTokenFile", {"--serve", "8098", "--serve-token-file", ""},
                "dsa98: --serve-token-file: the name is empty"},
        BadLine{"DisplayUnknown", {"--display", "tv"},
                "dsa98: --display tv: must be one of auto, window, terminal, headless"},
        BadLine{"RfUnknown", {"--rf", "usb"},
                "dsa98: --rf usb: must be sim or ppdev:DEVICE, for example ppdev:/dev/parport0"},
        BadLine{"RfPpdevWithoutDevice", {"--rf", "ppdev:"},
                "dsa98: --rf ppdev:: must be sim or ppdev:DEVICE, for example ppdev:/dev/parport0"},
        BadLine{"ClockUnknown", {"--clock", "wall"}, "dsa98: --clock wall: must be one of real, virtual"},
        BadLine{"StatusPinUnknown", {"--status-pin", "strobe"},
                "dsa98: --status-pin strobe: must be one of busy, ack, paperout, select, error"},
        BadLine{"PassTimeTooLong", {"--pass-time", "10000000"},
                "dsa98: --pass-time 10000000: must be a number of microseconds above 0 and at most 1000000"},
        BadLine{"PassTimeZero", {"--pass-time", "0"},
                "dsa98: --pass-time 0: must be a number of microseconds above 0 and at most 1000000"},
        BadLine{"WriteGapNegative", {"--write-gap", "-1"},
                "dsa98: --write-gap -1: must be a number of microseconds from 0 to 1000000"},
        BadLine{"ScaleTooLarge", {"--scale", "9"}, "dsa98: --scale 9: must be a whole number from 1 to 8, or fit"},
        BadLine{"AspectUnknown", {"--aspect", "3:2"}, "dsa98: --aspect 3:2: must be one of 16:10, 4:3"},
        BadLine{"TraceLimitZero", {"--trace-limit", "0"},
                "dsa98: --trace-limit 0: must be a whole number of MB from 1 to 1000000"},
        BadLine{"AverageZero", {"--average", "0"}, "dsa98: --average 0: must be a whole number from 1 to 1000"},
        BadLine{"CenterNotANumber", {"--center", "5OO"}, "dsa98: --center 5OO: must be a number of MHz from 0 to 10000"},
        BadLine{"CenterTooHigh", {"--center", "32767"},
                "dsa98: --center 32767: must be a number of MHz from 0 to 10000"},
        BadLine{"SpanNegative", {"--center", "500", "--span", "-5"},
                "dsa98: --span -5: must be a number of MHz from 0 to 1600"},
        BadLine{"SpanWithBlanks", {"--center", "500", "--span", "1 00"},
                "dsa98: --span 1 00: must be a number of MHz from 0 to 1600"},
        BadLine{"SpanWithoutCenter", {"--span", "100"}, "dsa98: --span needs --center"},
        BadLine{"LevelOffsetTooLarge", {"--level-offset", "300"},
                "dsa98: --level-offset 300: must be a number of dB from -200 to 200"},
        BadLine{"AttStepNegative", {"--att-step-db", "-1"}, "dsa98: --att-step-db -1: must be a number of dB from 0 to 100"},
        BadLine{"StartAlone", {"--start", "430"}, "dsa98: --start and --stop go together"},
        BadLine{"StopBelowStart", {"--start", "440", "--stop", "430"}, "dsa98: --stop 430: lies below --start 440"},
        BadLine{"StartWithCenter", {"--center", "500", "--start", "430", "--stop", "440"},
                "dsa98: --start and --stop take the place of --center and --span"},
        BadLine{"StartAndStopTooFarApart", {"--start", "100", "--stop", "1800"},
                "dsa98: --stop 1800: the span from --start is more than 1600 MHz"},
        BadLine{"SweepRateZero", {"--sweep-rate", "0"},
                "dsa98: --sweep-rate 0: must be max or a number of sweeps a second above 0 and at most 1000"},
        BadLine{"SweepRateAWord", {"--sweep-rate", "fast"},
                "dsa98: --sweep-rate fast: must be max or a number of sweeps a second above 0 and at most 1000"},
        BadLine{"WaterfallWithAValue", {"--waterfall=1"}, "dsa98: --waterfall takes no value"},
        BadLine{"ScpiOnAName", {"--scpi", "example.org:5025"},
                "dsa98: --scpi example.org:5025: the address must be numeric: 127.0.0.1, 0.0.0.0, [::1] or [::]"},
        BadLine{"ScpiAllowNoBlock", {"--scpi", "--scpi-allow", "127.0.0.0/40"},
                "dsa98: --scpi-allow 127.0.0.0/40: must be address blocks such as 127.0.0.0/8,::1"},
        BadLine{"ScpiAllowWithoutScpi", {"--scpi-allow", "127.0.0.1"}, "dsa98: --scpi-allow needs --scpi"},
        BadLine{"ServeOnAName", {"--serve", "example.org:80"},
                "dsa98: --serve example.org:80: the address must be numeric: 127.0.0.1, 0.0.0.0, [::1] or [::]"},
        BadLine{"ServeOnNoPort", {"--serve", "70000"}, "dsa98: --serve 70000: the port must be a number from 0 to 65535"},
        BadLine{"TokenFileWithoutServe", {"--serve-token-file", "t"}, "dsa98: --serve-token-file needs --serve"},
        BadLine{"CertificateWithoutKey", {"--serve", "1", "--tls-cert", "c.pem"}, "dsa98: --tls-cert needs --tls-key"},
        BadLine{"HelpWithAValue", {"--help=yes"}, "dsa98: --help takes no value"},
        BadLine{"VersionWithAValue", {"--version=2"}, "dsa98: --version takes no value"}),
    [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

// The list is written by hand and does not follow the parser, so an option is covered here only
// once it has an entry.
TEST(Options, HelpNamesEveryOptionWithItsArgumentAndItsHelp) {
  const std::string help = HelpText();
  // Found at position 0 or not at all, so the usage line must open the text.
  EXPECT_EQ(help.rfind("usage: dsa98 [OFFSET] [options]\n", 0), 0u) << help;
  EXPECT_NE(help.find("OFFSET (100..999) replaces the display offset of BASE.DAT"), std::string::npos);
  struct Entry {
    // The search puts a newline and two blanks before this, so a mention of the option inside
    // another option's help, like --stop in the line of --start, is not taken for its own line.
    const char* option;  // with its argument
    // A piece of the help, not necessarily all of it. It must fit on the first line of that help,
    // because the last check below does not look past the line's end; the --scpi entry, for one,
    // stops before its closing bracket.
    const char* help;
  };
  // Every element names its type because a range-for cannot deduce a list from bare braces.
  for (const Entry& e : {
           Entry{"--display auto|window|terminal|headless", "where the screen is shown (default auto)"},
           Entry{"--keys FILE|-", "key script for the headless front end"},
           Entry{"--sweeps N", "end with status 0 right after the N-th sweep"},
           Entry{"--screenshot FILE.png", "write the screen as a 640x400 PNG"},
           Entry{"--text-dump FILE", "write the 25 text rows"},
           Entry{"--rf sim|ppdev:DEVICE", "the RF unit"},
           Entry{"--scene FILE", "scene of the simulated RF unit"},
           Entry{"--clock real|virtual", "time base"},
           Entry{"--pass-time MICROSECONDS", "duration of one busy-wait pass (default 25)"},
           Entry{"--port-log FILE", "log every port access"},
           Entry{"--port-vcd FILE", "trace the lines as a VCD waveform"},
           Entry{"--trace-limit MB", "stop the port log and the VCD at this many million bytes"},
           Entry{"--status-pin busy|ack|paperout|select|error", "status pin of the sample line (default busy)"},
           Entry{"--write-gap MICROSECONDS", "least time between two writes (default 1)"},
           Entry{"--scale N|fit", "window: whole scale of the first size"},
           Entry{"--aspect 16:10|4:3", "window: the screen in square pixels (16:10, default)"},
           Entry{"--workdir DIR", "folder of BASE.DAT and TEST.PRN"},
           Entry{"--csv FILE", "write every drawn sweep to FILE"},
           Entry{"--average N", "the average trace takes the last N sweeps (default 8)"},
           Entry{"--waterfall", "the last sweeps as a colour map"},
           Entry{"--reference FILE", "show an earlier CSV or TEST.PRN as the reference trace"},
           Entry{"--center MHZ", "type this centre at the first entry"},
           Entry{"--span MHZ", "type this span at the first entry"},
           Entry{"--start MHZ", "with --stop: type the centre and span of this sweep"},
           Entry{"--stop MHZ", "the stop frequency beside --start"},
           Entry{"--level-offset DB", "add DB to every level"},
           Entry{"--att-step-db DB", "dB per attenuator unit (default: the simulated unit's 1)"},
           Entry{"--sweep-rate N|max", "window, terminal: sweeps a second at most on the simulated unit"},
           Entry{"--scpi [ADDR:]PORT", "serve SCPI over TCP (default 127.0.0.1:5025"},
           Entry{"--scpi-allow CIDR", "let only these SCPI clients in"},
           Entry{"-h, --help", "show this help and exit"},
           Entry{"--version", "show the version and exit"},
       }) {
    // The option at the start of its line, then its help on the same line or on the next.
    const std::size_t at = help.find(std::string("\n  ") + e.option);
    // Ends the test at once: the positions below are counted from this one and would be
    // meaningless after a failed search.
    ASSERT_NE(at, std::string::npos) << e.option << "\n" << help;
    // The 3 skips the newline and two blanks of the search text. For --version, 9 characters long,
    // the search starts at + 12, just behind the name, and stops at the first character that is
    // neither blank nor newline.
    const std::size_t text = help.find_first_not_of(" \n", at + 3 + std::string(e.option).size());
    // The inner search finds the end of the option's own line, starting at + 1 to pass the newline
    // it begins with; the outer one finds the end of the line after. If no further line follows,
    // the result is npos, the largest value, and the comparison below still holds.
    const std::size_t lineEnd = help.find('\n', help.find('\n', at + 1) + 1);
    ASSERT_NE(text, std::string::npos) << e.option;
    // Allows the help on the option's line or the next. An option with no help can pass this, as
    // text then lands on the option after it; the checks that follow catch that.
    EXPECT_LT(text, lineEnd) << e.option << ": its help is not beside it\n" << help;
    EXPECT_NE(help.find(e.help, text), std::string::npos) << e.option;
    // The search above may run on into later options, so finding the words is not enough: they
    // must begin before the end of the line on which this option's help starts.
    EXPECT_LT(help.find(e.help, text), help.find('\n', text)) << e.option << ": not its help\n" << help;
  }
}

}  // namespace
}  // namespace dsa98
