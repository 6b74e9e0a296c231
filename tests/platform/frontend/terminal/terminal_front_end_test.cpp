// The terminal front end on a pseudo terminal: raw mode and its undoing, keys, frames.
#include "platform/frontend/terminal/terminal_front_end.h"
#include "runtime/host_error.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "host/host_layer.h"
#include "host/input_router.h"
#include "platform/frontend/common/signals.h"
#include "platform/frontend/terminal/terminal_frame.h"
#include "support/console_fakes.h"

namespace dsa98 {
namespace {

// A pseudo terminal of a given size; everything the program writes to it is collected.
class Pty {
 public:
  Pty(unsigned short columns, unsigned short rows) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pty");
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) throw std::runtime_error("no pty slave");
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    ioctl(slave_, TIOCSWINSZ, &size);
  }
  ~Pty() {
    close(slave_);
    close(master_);
  }
  int slave() const { return slave_; }
  void Resize(unsigned short columns, unsigned short rows) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    ioctl(slave_, TIOCSWINSZ, &size);
  }
  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Reads what the program wrote until `marker` has come (or nothing more comes for 5 s).
  void ReadUntil(const std::string& marker) {
    while (output.find(marker) == std::string::npos && ReadMore(5000)) {
    }
  }
  // Reads whatever the program has written by now, until nothing more comes for 200 ms.
  void ReadWaiting() {
    while (ReadMore(200)) {
    }
  }
  std::string output;

 private:
  // Appends what comes within `timeoutMs` to the output; false when nothing came.
  bool ReadMore(int timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1, slave_ = -1;
};

// Lets a wait return at once, as the real clock does (the console does the blocking then).
class RealFlagClock : public testing::InstantClock {
 public:
  bool IsReal() const override { return true; }
};

constexpr const char* kLeave = "\x1b[?1049l";

TEST(TerminalFrontEndTest, RefusesWhatIsNoTerminalOrTooSmall) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_NE(TerminalFrontEnd::Unusable(fds[0], fds[1]).find("needs a terminal"), std::string::npos);
  close(fds[0]);
  close(fds[1]);

  Pty small(70, 20);
  KeyBuffer keys;
  testing::InstantClock clock;
  try {
    InputRouter input(keys, nullptr);
    TerminalFrontEnd frontEnd(input, clock, small.slave(), small.slave());
    FAIL() << "a 70x20 terminal was taken";
  } catch (const HostError& e) {
    EXPECT_EQ(std::string(e.what()),
              "the terminal front end needs a terminal of at least 80x25 (this one is 70x20); "
              "use --display headless");
  }
  Pty enough(80, 25);
  EXPECT_EQ(TerminalFrontEnd::Unusable(enough.slave(), enough.slave()), "");
}

TEST(TerminalFrontEndTest, RawWhileItLivesRestoredAfterwards) {
  Pty pty(100, 30);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  ASSERT_TRUE(before.c_lflag & ECHO);
  KeyBuffer keys;
  testing::InstantClock clock;
  {
    InputRouter input(keys, nullptr);
    TerminalFrontEnd frontEnd(input, clock, pty.slave(), pty.slave());
    termios raw{};
    ASSERT_EQ(tcgetattr(pty.slave(), &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);

    pty.Type("5\x1b[");
    pty.Type("D\xE6\xBC\xA2\r");
    std::vector<Key> got;
    while (got.size() < 4) {
      keys.WaitForKey(std::chrono::seconds(5));
      std::optional<Key> key = keys.Pop();
      if (!key) break;
      got.push_back(*key);
    }
    EXPECT_EQ(got, (std::vector<Key>{Key::Character("5"), Key::Editing(Key::Kind::Left), Key::Character("\x8A\xBF"),
                                     Key::Editing(Key::Kind::Enter)}));
    pty.Type("\x03");
    keys.WaitForKey(std::chrono::seconds(5));
    EXPECT_TRUE(keys.stop().Requested());
    EXPECT_TRUE(keys.Empty());
  }
  pty.ReadUntil(kLeave);
  EXPECT_EQ(pty.output.find("\x1b[?1049h\x1b[?25l"), 0u);
  EXPECT_NE(pty.output.find("\x1b[?25h\x1b[?1049l"), std::string::npos);
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST(TerminalFrontEndTest, TheScreenOfAWaitIsShownAndUnchangedRowsAreNotWrittenAgain) {
  Pty pty(80, 25);
  KeyBuffer keys;
  auto screens = std::make_unique<std::array<Screen, 2>>();
  Screen& first = (*screens)[0];
  Screen& second = (*screens)[1];
  first.Cell(1, 1) = TextCell{'A', CellPart::Single, 7};
  second = first;
  second.Cell(2, 1) = TextCell{'B', CellPart::Single, 2};
  RealFlagClock clock;
  {
    InputRouter input(keys, nullptr);
    TerminalFrontEnd frontEnd(input, clock, pty.slave(), pty.slave());
    // Written at once or skipped as too soon: either way the wait shows the second screen.
    frontEnd.Present(first);
    frontEnd.Present(second);
    frontEnd.AwaitKeys(Turn::Prompt);
    // Nothing changed: nothing is written.
    frontEnd.Present(second);
    frontEnd.AwaitKeys(Turn::Prompt);
  }
  pty.ReadUntil(kLeave);
  const std::string& out = pty.output;
  EXPECT_EQ(out.find(ComposeTerminalRow(second, 2)), out.rfind(ComposeTerminalRow(second, 2)));
  EXPECT_NE(out.find(ComposeTerminalRow(second, 2)), std::string::npos);
  // Row 1 is the same in both screens: written once.
  EXPECT_EQ(out.find(ComposeTerminalRow(first, 1)), out.rfind(ComposeTerminalRow(first, 1)));
  EXPECT_NE(out.find(ComposeTerminalRow(first, 1)), std::string::npos);
  // Row 2 of the first screen (blank) was written at most once, before the second.
  std::size_t blankRow2 = out.find(ComposeTerminalRow(first, 2));
  if (blankRow2 != std::string::npos) {
    EXPECT_LT(blankRow2, out.find(ComposeTerminalRow(second, 2)));
  }
}

// The analyzer's thread only hands the screen over: a terminal that takes nothing (its other end
// is not read, so writes to it block once its buffer is full) does not hold up Present. The
// screen handed over last is still shown once the terminal takes its output again.
TEST(TerminalFrontEndTest, PresentDoesNotWaitForTheTerminal) {
  Pty pty(80, 25);
  KeyBuffer keys;
  auto screen = std::make_unique<Screen>();
  RealFlagClock clock;
  std::atomic<bool> presented{false};
  {
    InputRouter input(keys, nullptr);
    TerminalFrontEnd frontEnd(input, clock, pty.slave(), pty.slave());
    // Should Present wait after all, the terminal is read after a while, so that the test fails
    // instead of hanging.
    std::thread rescue([&] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (!presented && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      while (!presented) pty.ReadWaiting();
    });
    // Whole screens of different text: several times what the pseudo terminal's buffer holds.
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < 200; ++n) {
      for (int row = 1; row <= kTextRows; ++row)
        for (int column = 1; column <= kTextColumns; ++column)
          screen->Cell(row, column) = TextCell{static_cast<uint8_t>('A' + (n + row + column) % 26), CellPart::Single, 7};
      frontEnd.Present(*screen);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    presented = true;
    rescue.join();
    EXPECT_LT(took, std::chrono::seconds(2));
    pty.ReadUntil(ComposeTerminalRow(*screen, kTextRows));
  }
  EXPECT_NE(pty.output.find(ComposeTerminalRow(*screen, 1)), std::string::npos);
}

// The analyzer may be deep in a long sweep and show nothing for seconds: a host key is drawn at
// once all the same, without waiting for the analyzer's next screen.
TEST(TerminalFrontEndTest, AHostKeyIsDrawnWithoutAnotherScreenFromTheAnalyzer) {
  Pty pty(80, 30);
  KeyBuffer keys;
  RealFlagClock clock;
  HostLayer host(HostSettings{});
  auto screen = std::make_unique<Screen>();
  {
    InputRouter input(keys, &host);
    TerminalFrontEnd frontEnd(input, clock, pty.slave(), pty.slave());
    frontEnd.Present(*screen);
    pty.ReadUntil("F1 help");
    ASSERT_EQ(pty.output.find("dsa98 help"), std::string::npos);
    pty.Type("\x1bOP");  // F1
    pty.ReadUntil("dsa98 help");
    EXPECT_NE(pty.output.find("dsa98 help"), std::string::npos) << "the help waited for the analyzer";
  }
}

TEST(TerminalFrontEndTest, WhyNotInAFewWords) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(TerminalFrontEnd::WhyNot(fds[0], fds[1]), "no terminal");
  close(fds[0]);
  close(fds[1]);
  Pty small(80, 24);
  EXPECT_EQ(TerminalFrontEnd::WhyNot(small.slave(), small.slave()), "the terminal is 80x24 (needs 80x25)");
  Pty enough(80, 25);
  EXPECT_EQ(TerminalFrontEnd::WhyNot(enough.slave(), enough.slave()), "");
}

// A terminal that shrinks below 80x25 during the run gets one notice instead of rows that would
// wrap; grown again, it gets the whole screen.
TEST(TerminalFrontEndTest, ShrunkBelow80x25ItShowsOneNoticeThenTheWholeScreenAgain) {
  Pty pty(80, 25);
  KeyBuffer keys;
  auto screen = std::make_unique<Screen>();
  screen->Cell(1, 1) = TextCell{'A', CellPart::Single, 7};
  RealFlagClock clock;
  const std::string notice = "enlarge the terminal to 80x25";
  std::size_t afterShrink = 0, afterGrow = 0;
  {
    InputRouter input(keys, nullptr);
    TerminalFrontEnd frontEnd(input, clock, pty.slave(), pty.slave());
    frontEnd.Present(*screen);
    pty.ReadUntil(ComposeTerminalRow(*screen, 1));
    pty.Resize(60, 20);
    afterShrink = pty.output.size();
    frontEnd.Present(*screen);
    screen->Cell(2, 1) = TextCell{'B', CellPart::Single, 7};
    frontEnd.Present(*screen);
    frontEnd.Present(*screen);
    pty.ReadUntil(notice);
    pty.Resize(100, 30);
    afterGrow = pty.output.size();
    frontEnd.Present(*screen);
    pty.ReadUntil(ComposeTerminalRow(*screen, 2));
  }
  pty.ReadUntil(kLeave);
  const std::string whileSmall = pty.output.substr(afterShrink, afterGrow - afterShrink);
  EXPECT_NE(whileSmall.find(notice), std::string::npos);
  EXPECT_EQ(whileSmall.find(notice), whileSmall.rfind(notice)) << "the notice is shown once";
  EXPECT_EQ(whileSmall.find(ComposeTerminalRow(*screen, 2)), std::string::npos) << "no rows while it is too small";
  const std::string grown = pty.output.substr(afterGrow);
  // Every row is drawn anew, the unchanged row 1 too.
  EXPECT_NE(grown.find(ComposeTerminalRow(*screen, 1)), std::string::npos);
  EXPECT_NE(grown.find(ComposeTerminalRow(*screen, 2)), std::string::npos);
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// What a signal handler does while a front end holds the terminal: the terminal is put back at
// once, and only once (the front end's own ending does not do it again); once no front end holds
// it, the restore leaves the terminal alone.
TEST(TerminalFrontEndTest, SignalRestorePutsTheTerminalBackOnceAndOnlyWhileItIsHeld) {
  Pty pty(80, 25);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  KeyBuffer keys;
  testing::InstantClock clock;
  {
    InputRouter input(keys, nullptr);
    TerminalFrontEnd frontEnd(input, clock, pty.slave(), pty.slave());
    RestoreTerminal();
    termios restored{};
    ASSERT_EQ(tcgetattr(pty.slave(), &restored), 0);
    EXPECT_EQ(restored.c_lflag, before.c_lflag);
    EXPECT_EQ(restored.c_iflag, before.c_iflag);
    pty.ReadUntil(kLeave);
    EXPECT_EQ(Count(pty.output, kLeave), 1u);
  }
  pty.ReadWaiting();
  EXPECT_EQ(Count(pty.output, kLeave), 1u);

  // No front end holds the terminal now: a restore neither writes nor sets it back.
  termios changed = before;
  changed.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &changed), 0);
  const std::size_t written = pty.output.size();
  RestoreTerminal();
  pty.ReadWaiting();
  EXPECT_EQ(pty.output.size(), written);
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_EQ(after.c_lflag, changed.c_lflag);
}

}  // namespace
}  // namespace dsa98
