/*
 * Forks and executes the dsa98 binary under a pseudo terminal or with redirected standard streams,
 * then lets a test follow it while it runs. The constructor prepares the descriptors and Exec
 * replaces the child. From then on the parent learns of the program by draining its terminal into
 * terminalOutput_, by reading its entries under /proc and by wait4. status_ stays negative until
 * Wait has reaped the child; Wait and the destructor both go by it. The /proc checks need a
 * process not yet reaped, so they belong before a successful Wait.
 */
#include "e2e/live_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <utility>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace dsa98::e2e {

namespace {

using Clock = std::chrono::steady_clock;

void WriteAll(int fd, const std::string& bytes) {
  // One write may take only part of the bytes: if 4096 of 10000 are taken, the next call starts at
  // offset 4096.
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("cannot write to the program");
    done += static_cast<std::size_t>(n);
  }
}

// In the child, between fork and exec: only what is safe there.
[[noreturn]] void Exec(const std::vector<std::string>& args, const std::filesystem::path& errFile,
                       const LiveOptions& options) {
  int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err >= 0) ::dup2(err, 2);
  // A program the test ends with a signal leaves no core file behind.
  for (const auto& [resource, value] : {std::pair{RLIMIT_FSIZE, options.fileSizeLimit},
                                         std::pair{RLIMIT_AS, options.addressSpaceLimit}, std::pair{RLIMIT_CORE, rlim_t{0}}}) {
    // No limit asked for leaves the one inherited from the test process in place.
    if (value == RLIM_INFINITY) continue;
    // Soft and hard limit get the same value, so an unprivileged program cannot raise it again.
    rlimit limit{value, value};
    ::setrlimit(resource, &limit);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(DSA98_BINARY));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(DSA98_BINARY, argv.data());
  ::_exit(127);
}

}  // namespace

WorkFolder::WorkFolder(const std::string& keys, bool baseDat) {
  if (baseDat) std::filesystem::copy_file(std::filesystem::path(DSA98_EXAMPLES) / "BASE.DAT", path() / "BASE.DAT");
  dir.Write("keys.txt", keys);
}

// The fixed arguments come first, so the key script's path is at index 5, where a test can put
// another, and `extra` starts at index 6.
std::vector<std::string> WorkFolder::Args(const std::vector<std::string>& extra) const {
  std::vector<std::string> args = {"--display", "headless", "--workdir", path().string(), "--keys", At("keys.txt")};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

std::vector<std::string> WorkFolder::Temporaries() const {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path()))
    if (entry.path().filename().string().ends_with(".tmp")) found.push_back(entry.path().filename());
  return found;
}

LiveRun::LiveRun(const std::vector<std::string>& args, const std::filesystem::path& folder, LiveOptions options)
    : errFile_(folder / "live-stderr.txt") {
  if (options.terminal) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    // The child gets the terminal as its standard input, output and error; Exec then turns error
    // to a file, which keeps messages apart from the screen.
    pid_ = ::forkpty(&terminal_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("no pseudo terminal");
    if (pid_ == 0) Exec(args, errFile_, options);
    return;
  }
  int input[2] = {-1, -1};
  if ((options.input || options.inputStaysOpen) && ::pipe(input) != 0) throw std::runtime_error("no pipe");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork");
  if (pid_ == 0) {
    int in = input[0] >= 0 ? input[0]
                           : ::open(options.inputFile.empty() ? "/dev/null" : options.inputFile.c_str(), O_RDONLY);
    ::dup2(in, 0);
    // While the child held a copy of the write end, its own input could never reach the end.
    if (input[1] >= 0) ::close(input[1]);
    int out = ::open((folder / "live-stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    Exec(args, errFile_, options);
  }
  if (input[0] >= 0) ::close(input[0]);
  inputPipe_ = input[1];
  if (options.input) WriteAll(inputPipe_, *options.input);
  // Closing the last write end is what lets the program read to the end of its input.
  if (!options.inputStaysOpen && inputPipe_ >= 0) {
    ::close(inputPipe_);
    inputPipe_ = -1;
  }
}

LiveRun::~LiveRun() {
  // A negative status_ means the child is not reaped, so pid_ still belongs to it. After Wait has
  // reaped it the number may go to another process, which must not be killed.
  if (status_ < 0 && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (terminal_ >= 0) ::close(terminal_);
  if (inputPipe_ >= 0) ::close(inputPipe_);
}

// What the program wrote to its terminal within the timeout, and all that follows at once.
void LiveRun::ReadTerminal(int timeoutMs) {
  if (terminal_ < 0) return;
  // The sleep keeps the loops that call this at their pace while the output stays unread in the
  // terminal.
  if (terminalUnread_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return;
  }
  // Only the first poll waits; later rounds pass 0 and take just what is ready.
  for (int wait = timeoutMs;; wait = 0) {
    pollfd in{terminal_, POLLIN, 0};
    if (::poll(&in, 1, wait) <= 0) return;
    char buffer[4096];
    ssize_t n = ::read(terminal_, buffer, sizeof buffer);
    // On Linux, reading the master side fails once the program's side is closed, so an error here
    // counts as the end of output.
    if (n <= 0) return;
    terminalOutput_.append(buffer, static_cast<std::size_t>(n));
  }
}

bool LiveRun::WaitForTerminal(const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (terminalOutput_.find(text) == std::string::npos) {
    if (Clock::now() > end) return false;
    ReadTerminal(50);
  }
  return true;
}

std::string LiveRun::ProcFile(const char* name) const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool LiveRun::WaitForSignalHandlers(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    std::istringstream status(ProcFile("status"));
    for (std::string line; std::getline(status, line);) {
      // SigCgt in /proc status is a hexadecimal mask of caught signals in which signal N is bit N
      // - 1: SIGTERM, 15, is bit 14, or 0x4000.
      if (line.rfind("SigCgt:", 0) != 0) continue;
      const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
      if (caught & (1ull << (SIGTERM - 1))) return true;
    }
    ReadTerminal(10);
  }
  return false;
}

bool LiveRun::WaitForPoll(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    // wchan names the kernel function the process sleeps in, so a match means it is blocked there
    // at this moment.
    if (ProcFile("wchan").find("poll") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void LiveRun::Type(const std::string& bytes) { WriteAll(terminal_ >= 0 ? terminal_ : inputPipe_, bytes); }

void LiveRun::Signal(int signal) { ::kill(pid_, signal); }

int LiveRun::Wait(std::chrono::milliseconds timeout) {
  // A child can be reaped only once, so later calls answer from the kept status.
  if (status_ >= 0) return status_;
  const auto end = Clock::now() + timeout;
  for (;;) {
    int raw = 0;
    rusage usage{};
    // wait4 rather than waitpid, as it also hands over this child's resource usage; Linux gives
    // ru_maxrss in kilobytes.
    pid_t done = ::wait4(pid_, &raw, WNOHANG, &usage);
    if (done == pid_) {
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      peakKilobytes_ = usage.ru_maxrss;
      // Picks up what the program wrote just before it ended.
      ReadTerminal(0);
      return status_;
    }
    // status_ stays -1, so a later call can wait on, and the destructor kills a program still
    // running.
    if (Clock::now() > end) return -1;
    // The terminal is drained while waiting, or a program blocked on a full one would never end.
    if (terminal_ >= 0)
      ReadTerminal(20);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool LiveRun::TerminalIsCooked() const {
  termios settings{};
  if (::tcgetattr(terminal_, &settings) != 0) return false;
  // All three flags must be on; one still off means the terminal is not fully restored.
  return (settings.c_lflag & (ECHO | ICANON | ISIG)) == (ECHO | ICANON | ISIG);
}

std::string LiveRun::err() const {
  std::ifstream in(errFile_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace dsa98::e2e
