// Runs the real dsa98 binary as a process that the test watches while it runs: standard input
// from bytes, from a pipe the test keeps open or from a file, or a pseudo terminal of 80x25; a
// file size limit; signals sent at the moments the test chooses.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace dsa98::e2e {

struct LiveOptions {
  bool terminal = false;               // standard input and output a pseudo terminal of 80x25
  std::optional<std::string> input;    // standard input: these bytes, then its end
  std::string inputFile;               // standard input: this file
  bool inputStaysOpen = false;         // standard input: a pipe that the test keeps open
  rlim_t fileSizeLimit = RLIM_INFINITY;
  rlim_t addressSpaceLimit = RLIM_INFINITY;  // bytes of memory the program may map (ulimit -v)
};

// A work folder with the shipped BASE.DAT and a key script.
struct WorkFolder {
  explicit WorkFolder(const std::string& keys, bool baseDat = true);
  const std::filesystem::path& path() const { return dir.path(); }
  std::string At(const std::string& name) const { return (path() / name).string(); }
  // dsa98 --display headless --workdir FOLDER --keys FOLDER/keys.txt EXTRA...
  std::vector<std::string> Args(const std::vector<std::string>& extra) const;
  // The files of the program's own (".dsa98-XXXXXXXXXXXXXXXX.tmp") that a run left behind.
  std::vector<std::string> Temporaries() const;
  testing::TempFolder dir;
};


class LiveRun {
 public:
  // `args` without the program; standard error goes to a file in `folder`.
  LiveRun(const std::vector<std::string>& args, const std::filesystem::path& folder, LiveOptions options = {});
  ~LiveRun();
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;

  // Each returns whether it happened within the timeout.
  // The program has written `text` to its terminal.
  bool WaitForTerminal(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The program handles SIGTERM itself: its run has begun.
  bool WaitForSignalHandlers(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The program waits in poll(2): a write that waits for its reader.
  bool WaitForPoll(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  void Type(const std::string& bytes);
  void Signal(int signal);
  // From here on the test reads nothing more from the terminal, as a stalled ssh would: the
  // program's writes to it soon find it full.
  void StopReadingTerminal() { terminalUnread_ = true; }
  // The exit status as a shell shows it (128 + N when signal N ended the program); -1 when it did
  // not end within the timeout (it is killed then).
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));

  std::string err() const;
  // The most memory the program held at once (its peak resident set), once it has ended.
  long peakKilobytes() const { return peakKilobytes_; }
  // Whether the terminal echoes and edits lines again, as before the program took it raw.
  bool TerminalIsCooked() const;
  const std::string& terminalOutput() const { return terminalOutput_; }

 private:
  void ReadTerminal(int timeoutMs);
  std::string ProcFile(const char* name) const;

  pid_t pid_ = -1;
  int terminal_ = -1;   // the pseudo terminal's master side
  int inputPipe_ = -1;  // the test's end of a standard input kept open
  std::filesystem::path errFile_;
  std::string terminalOutput_;
  bool terminalUnread_ = false;
  int status_ = -1;
  long peakKilobytes_ = 0;
};

}  // namespace dsa98::e2e
