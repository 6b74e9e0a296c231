// The files a run reads and writes, looked at together before it opens any output: an output
// must not be the same file as an input, another output, BASE.DAT or TEST.PRN, and the folders
// the outputs go to are cleared of the temporaries that runs before this one left behind.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"

namespace dsa98 {

// A file of the run and how a message names it: "--keys keys.txt", "BASE.DAT in /home/me/demo".
struct RunFile {
  std::string shown;
  std::filesystem::path path;
};

struct RunFiles {
  std::vector<RunFile> inputs;      // --keys, --scene, --reference and BASE.DAT
  bool keysOnStandardInput = false;  // --keys -
  std::vector<RunFile> outputs;     // --port-log, --port-vcd, --csv, --text-dump, --screenshot
  RunFile savedTrace;               // TEST.PRN
  std::filesystem::path workdir;
};

RunFiles FilesOfTheRun(const Options& o, const std::filesystem::path& workdir);

// Throws a HostError (Usage) for the first output that is a regular file (or would be made one)
// and is the same file as an input, an output before it, BASE.DAT or TEST.PRN. A device, a FIFO
// or a stream is no clash: /dev/null or the terminal may be named twice.
void RefuseClashingOutputs(const RunFiles& files);

// Removes the program's temporaries older than `runStart` that no run holds, from the work folder
// and the folders where the outputs are replaced.
void ClearStaleTemporaries(const RunFiles& files, std::chrono::system_clock::time_point runStart);

}  // namespace dsa98
