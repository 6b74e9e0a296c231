// SIGTERM, SIGHUP and every other signal that would end the program end a run wherever it is
// (calibration, prompt, sweep, pause, save) without the break's key wait: the unsaved TEST.PRN is
// dropped, the captures are written, the terminal is given back, and the status is 128 + the
// signal's number. Ctrl+C during the save is the break. A second signal ends the program at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/live_run.h"

namespace dsa98::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

const std::string kPng("\x89PNG\r\n\x1a\n", 8);

// The calibration of a pass time of 100 us lasts 4 s of real time: the signal comes during it.
TEST(Signals, DuringTheCalibrationHeadless) {
  for (int signal : {SIGTERM, SIGHUP}) {
    WorkFolder work("500\n100\n");
    LiveRun run(work.Args({"--clock", "real", "--pass-time", "100", "--text-dump", work.At("screen.txt"),
                           "--screenshot", work.At("screen.png")}),
                work.path());
    ASSERT_TRUE(run.WaitForSignalHandlers());
    run.Signal(signal);
    EXPECT_EQ(run.Wait(std::chrono::seconds(3)), 128 + signal) << run.err();
    const std::string dump = work.dir.Read("screen.txt");
    EXPECT_THAT(dump, HasSubstr("Now Loading....."));
    EXPECT_THAT(dump, Not(HasSubstr("Break")));
    EXPECT_THAT(work.dir.Read("screen.png"), StartsWith(kPng));
  }
}

// Each signal whose default would end the program where it stands (leaving the CSV's temporary
// and no captures) ends the run in order instead.
TEST(Signals, EveryTerminatingSignalEndsTheRunInOrder) {
  for (int signal : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGSTKFLT, SIGIO,
                     SIGRTMIN, SIGRTMAX}) {
    WorkFolder work("500\n1600\n");
    LiveRun run(work.Args({"--csv", work.At("s.csv"), "--text-dump", work.At("screen.txt")}), work.path());
    ASSERT_TRUE(run.WaitForSignalHandlers());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.Signal(signal);
    EXPECT_EQ(run.Wait(std::chrono::seconds(10)), 128 + signal) << strsignal(signal) << ": " << run.err();
    EXPECT_THAT(work.dir.Read("screen.txt"), HasSubstr("Zspan= 1600")) << strsignal(signal);
    EXPECT_THAT(work.Temporaries(), IsEmpty()) << strsignal(signal);
  }
}

// A terminal that nobody reads any more (a stalled ssh) takes no frame, and the drawing waits in
// its write; the run still ends at the first signal, and at once at a second one. The sweeps go
// unpaced, for their frames to fill the terminal.
TEST(Signals, EndATerminalRunWhoseOutputNobodyReads) {
  for (const auto& [second, status] : {std::pair{0, 143}, std::pair{SIGHUP, 128 + SIGHUP}}) {
    WorkFolder work("");
    LiveOptions options;
    options.terminal = true;
    LiveRun run({"--display", "terminal", "--sweep-rate", "max", "--workdir", work.path().string(), "--text-dump",
                 work.At("screen.txt")},
                work.path(), options);
    ASSERT_TRUE(run.WaitForTerminal("Center MHz"));
    run.Type("500\r100\r");
    ASSERT_TRUE(run.WaitForTerminal("Zspan"));
    run.StopReadingTerminal();
    // A pseudo terminal holds a few kB: the frames of a second of sweeps fill it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    run.Signal(SIGTERM);
    if (second != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      run.Signal(second);
    }
    EXPECT_EQ(run.Wait(std::chrono::seconds(5)), status) << run.err();
    EXPECT_TRUE(run.TerminalIsCooked());
  }
}

// A stop of the program during the delay calibration (Ctrl+Z and fg, a debugger) would make the
// count of the real clock too small, and every delay of the link too short, without a word; the
// loop is measured again instead.
TEST(Signals, AStopDuringTheCalibrationMeasuresItAgain) {
  // The parameter entry shows the count; the key script ends there.
  WorkFolder work("");
  LiveRun run(work.Args({"--clock", "real", "--text-dump", work.At("screen.txt")}), work.path());
  ASSERT_TRUE(run.WaitForSignalHandlers());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run.Signal(SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  run.Signal(SIGCONT);
  EXPECT_EQ(run.Wait(std::chrono::seconds(30)), 2) << run.err();
  EXPECT_THAT(run.err(), StartsWith("dsa98: the program was stopped during the delay calibration; measuring again\n"
                                    "dsa98: the key script has no line left"));
  // The time of day of a loop of one second reads 0.99 to 1.01 s.
  EXPECT_THAT(work.dir.Read("screen.txt"), ::testing::ContainsRegex("Delay =  (99|100|101) "));
}

struct TerminalPoint {
  const char* name;
  std::string typed;     // after the first prompt has come
  const char* awaited;   // the screen of the point
  int signal;
  const char* firstRow;  // row 1 of the text dump
};
void PrintTo(const TerminalPoint& point, std::ostream* out) { *out << point.name; }

class SignalsInTheTerminal : public ::testing::TestWithParam<TerminalPoint> {};

TEST_P(SignalsInTheTerminal, EndTheRunAndGiveTheTerminalBack) {
  const TerminalPoint& point = GetParam();
  WorkFolder work("");
  LiveOptions options;
  options.terminal = true;
  LiveRun run({"--display", "terminal", "--workdir", work.path().string(), "--clock", "real", "--text-dump",
               work.At("screen.txt")},
              work.path(), options);
  ASSERT_TRUE(run.WaitForTerminal("Center MHz"));
  run.Type(point.typed);
  ASSERT_TRUE(run.WaitForTerminal(point.awaited));
  run.Signal(point.signal);
  EXPECT_EQ(run.Wait(std::chrono::seconds(5)), 128 + point.signal) << run.err();
  EXPECT_THAT(run.terminalOutput(), HasSubstr("\x1b[?1049l"));  // the main screen back
  EXPECT_TRUE(run.TerminalIsCooked());
  const std::string dump = work.dir.Read("screen.txt");
  EXPECT_THAT(dump, StartsWith(point.firstRow));
  EXPECT_THAT(dump, Not(HasSubstr("Break")));
}

INSTANTIATE_TEST_SUITE_P(
    Points, SignalsInTheTerminal,
    ::testing::Values(TerminalPoint{"Prompt", "", "Center MHz", SIGTERM, "Delay = "},
                      // Span 100 on the real clock: the sweep takes some 5 s.
                      TerminalPoint{"Sweep", "500\r100\r", "Now loading", SIGHUP, "Now loading"},
                      TerminalPoint{"Pause", "500\r100\rP", "Pause [R", SIGTERM, "Pause [R:Restart"},
                      TerminalPoint{"SweepQuit", "500\r100\r", "Now loading", SIGQUIT, "Now loading"},
                      TerminalPoint{"PauseUser1", "500\r100\rP", "Pause [R", SIGUSR1, "Pause [R:Restart"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SavePoint {
  const char* name;
  int signal;
  int status;
  const char* shown;
};
void PrintTo(const SavePoint& point, std::ostream* out) { *out << point.name; }

class SignalsDuringTheSave : public ::testing::TestWithParam<SavePoint> {};

// TEST.PRN a FIFO whose reader does not read and whose pipe is full: the save waits in its first
// write, and the signal comes there.
TEST_P(SignalsDuringTheSave, EndTheSave) {
  const SavePoint& point = GetParam();
  WorkFolder work("500\n100\n\n7\nx\n");
  const fs::path fifo = work.path() / "TEST.PRN";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  const std::string chunk(4096, 'x');
  while (::write(held, chunk.data(), chunk.size()) > 0) {
  }
  LiveRun run(work.Args({"--text-dump", work.At("screen.txt")}), work.path());
  ASSERT_TRUE(run.WaitForPoll());
  run.Signal(point.signal);
  EXPECT_EQ(run.Wait(std::chrono::seconds(5)), point.status) << run.err();
  ::close(held);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_THAT(work.Temporaries(), IsEmpty());
  EXPECT_THAT(work.dir.Read("screen.txt"), HasSubstr(point.shown));
}

INSTANTIATE_TEST_SUITE_P(Endings, SignalsDuringTheSave,
                         ::testing::Values(SavePoint{"Termination", SIGTERM, 143, "Zspan= 100"},
                                           SavePoint{"Break", SIGINT, 130, "Break*"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A signal that comes once TEST.PRN has been saved cannot undo the save: the status says how the
// run ended (here 2: the screenshot that waited for its reader was broken off), not 143.
TEST(Signals, AfterTheSaveTheStatusSaysThatTestPrnWasSaved) {
  WorkFolder work("500\n100\n\n7\n");
  work.dir.Write("TEST.PRN", "old\n");
  const fs::path fifo = work.path() / "screen.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  const std::string chunk(4096, 'x');
  while (::write(held, chunk.data(), chunk.size()) > 0) {
  }
  LiveRun run(work.Args({"--screenshot", fifo.string(), "--text-dump", work.At("screen.txt")}), work.path());
  ASSERT_TRUE(run.WaitForPoll());
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(std::chrono::seconds(5)), 2) << run.err();
  ::close(held);
  EXPECT_THAT(work.dir.Read("TEST.PRN"), StartsWith(" 500\r\n 100\r\n 400\r\n"));
  EXPECT_THAT(run.err(), HasSubstr("the wait for its reader was broken off"));
  EXPECT_THAT(work.Temporaries(), IsEmpty());
}

}  // namespace
}  // namespace dsa98::e2e
