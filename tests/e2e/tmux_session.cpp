/*
 * Drives a program inside a detached tmux session, running one short tmux command per operation.
 * The constructor starts the session, the key methods type into its pane, and the waiting methods
 * poll captures of it until a condition holds or the deadline passes. Every command goes through
 * Tmux, which ties it to this object's socket.
 */
#include "e2e/tmux_session.h"

#include <unistd.h>

#include <thread>

#include "e2e/x_display.h"

namespace dsa98::e2e {

using namespace std::chrono_literals;

bool TmuxSession::Available() { return OnPath("tmux"); }

// A socket of its own for each session: the server of the one before may still be going away.
TmuxSession::TmuxSession(const std::filesystem::path& folder, const std::string& command, int columns, int lines)
    : socket_("dsa98-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions_)) {
  // The trailing sleep keeps the pane, and with it the last screen, readable for up to 60 seconds
  // after the program exits.
  Tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(lines), "-s", "t",
        "cd '" + folder.string() + "' && " + command + "; echo $? > status; sleep 60"});
}

TmuxSession::~TmuxSession() { Tmux({"kill-server"}); }

std::string TmuxSession::Screen() const {
  std::string out;
  Tmux({"capture-pane", "-p", "-t", "t"}, &out);
  return out;
}

std::string TmuxSession::ScreenWithColours() const {
  std::string out;
  Tmux({"capture-pane", "-p", "-e", "-t", "t"}, &out);
  return out;
}

void TmuxSession::Keys(const std::string& keys) const { Tmux({"send-keys", "-t", "t", keys}); }
// With -l the characters are sent as they stand; without it, as in Keys, tmux looks up key names
// such as F2 or M-l.
void TmuxSession::Literal(const std::string& text) const { Tmux({"send-keys", "-t", "t", "-l", text}); }

std::string TmuxSession::AwaitText(const std::string& text, std::chrono::seconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string screen;
  // The deadline is checked only between captures, so a slow one can run past it, and a zero
  // timeout returns an empty string.
  while (std::chrono::steady_clock::now() < deadline) {
    screen = Screen();
    if (screen.find(text) != std::string::npos) break;
    std::this_thread::sleep_for(50ms);
  }
  return screen;
}

std::string TmuxSession::AwaitScreen(const std::function<bool(const std::string&)>& good,
                                     std::chrono::seconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string screen;
  while (std::chrono::steady_clock::now() < deadline) {
    screen = Screen();
    if (good(screen)) break;
    std::this_thread::sleep_for(50ms);
  }
  return screen;
}

std::string TmuxSession::AwaitCapture(const std::function<bool(const std::string&)>& good,
                                      std::chrono::seconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string screen;
  while (std::chrono::steady_clock::now() < deadline) {
    screen = ScreenWithColours();
    if (good(screen)) break;
    std::this_thread::sleep_for(100ms);
  }
  return screen;
}

void TmuxSession::Tmux(std::vector<std::string> args, std::string* out) const {
  Child::Setup setup;
  // The -L option belongs to tmux itself and has to come before the subcommand.
  setup.args = {"tmux", "-L", socket_};
  setup.args.insert(setup.args.end(), args.begin(), args.end());
  setup.env = {"TERM=xterm-256color", kNoLeakCheck};
  RunCommand(setup, 10s, out);
}

}  // namespace dsa98::e2e
