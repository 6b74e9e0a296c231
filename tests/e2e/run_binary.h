// Runs the real dsa98 binary headless in a folder of its own and collects what a user would see.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace dsa98::e2e {

struct RunResult {
  int status = -1;
  std::string out;       // standard output
  std::string err;       // standard error
  std::string textDump;  // the 25 rows as UTF-8, one line each
  std::vector<std::string> rows;  // the same, split; rows[0] is row 1
  std::string portLog;
};

class AnalyzerRun {
 public:
  AnalyzerRun();
  // Copies the shipped BASE.DAT into the work folder.
  void UseShippedBaseDat();
  void WriteFile(const std::string& name, const std::string& bytes) { folder_.Write(name, bytes); }
  std::string ReadFile(const std::string& name) const { return folder_.Read(name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder_.path() / name); }
  const std::filesystem::path& folder() const { return folder_.path(); }

  // Runs `dsa98 --display headless --workdir FOLDER --keys KEYS --text-dump ... --port-log ... EXTRA...`
  // with the key script given as its lines.
  RunResult Run(const std::vector<std::string>& keyLines, const std::vector<std::string>& extraArgs = {});

 private:
  testing::TempFolder folder_;
};

// The text of one row (1..25) of a dump, trailing blanks kept.
std::string Row(const RunResult& result, int row);

}  // namespace dsa98::e2e
