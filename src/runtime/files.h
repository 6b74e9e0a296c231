// Sequential text files in the work folder, and the command-line tail.
//
// The program uses channel 1 and one file at a time. A failure of the operating system ends the
// program through FatalError with the matching code (53 missing file, 57 device error, 61 disk
// full, 67 no handle, 70 write-protected, 75 cannot be opened as asked, 76 path not found).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/fatal_code.h"
#include "runtime/stop_flag.h"
#include "runtime/text.h"

namespace dsa98 {

// The fatal error code of a failed file operation from the system's errno value. ENOENT is a
// missing file (53) when its folder exists, else a missing path (76).
FatalCode FileErrorCode(int errnoValue, bool folderExists = true);

class Files {
 public:
  // workdir: where the program's files live. tail: the words of the command line that are not options.
  // stop: the run's stop flag; it ends a write that waits (TEST.PRN a FIFO whose reader does
  // not read) with the break.
  Files(std::filesystem::path workdir, std::vector<std::string> tail, const StopFlag* stop = nullptr);
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // A regular file only: a FIFO, a device or a folder is fatal error 75, and the open never waits.
  void OpenForInput(const Text& name, int16_t channel);
  // Creates the file or empties it. The new content takes the old one's place when the channel is
  // closed, so a failed write leaves the previous file whole (OutputFile says how: links are
  // followed, a stream, a device or a FIFO is written in place, a file with other hard links or
  // in a folder that may not be written is written over).
  void OpenForOutput(const Text& name, int16_t channel);
  // The next line without its end: CR ends it, an LF right after the CR is consumed, any other LF
  // stays, NUL bytes are dropped, the end of the file ends the last line. At the end: fatal error 62.
  Text ReadLine(int16_t channel);
  // The bytes and CR LF.
  void WriteText(int16_t channel, const Text& text);
  void CloseFile(int16_t channel);
  void CloseAllFiles();
  // Drops every output not yet closed: its new content is removed and the file it was to replace
  // stays as it was. For the ends of a run that must not save (a fatal error, a break); the
  // destructor does the same.
  void AbandonOutput();
  // The tail with its leading blanks removed and a-z upper-cased.
  Text CommandLineText() const;

  const std::filesystem::path& workdir() const { return workdir_; }
  // The name given to the last open, for the report of a failure after the run.
  const Text& lastFileName() const { return lastFileName_; }
  // The name of the last output that took its place (TEST.PRN once it is saved), or empty.
  const Text& lastSaved() const { return lastSaved_; }

 private:
  struct Channel;
  void CheckFree(int16_t channel) const;
  Channel& Open(int16_t channel, bool output);
  std::filesystem::path PathOf(const Text& name) const;
  bool FolderExists() const;
  std::filesystem::path workdir_;
  Text tail_;
  Text lastFileName_;
  Text lastSaved_;
  const StopFlag* stop_;
  std::map<int16_t, std::unique_ptr<Channel>> channels_;
};

}  // namespace dsa98
