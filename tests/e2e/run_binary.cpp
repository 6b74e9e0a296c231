/*
 * Runs the dsa98 binary to its end on a script of key lines and gathers what it left behind. Run
 * writes the script into the object's folder, Spawn starts the program and blocks until it ends,
 * and the files it wrote are then read back into one RunResult. The folder serves all runs of the
 * same AnalyzerRun, so files from one run are still there for the next.
 */
#include "e2e/run_binary.h"

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

extern char** environ;

namespace dsa98::e2e {
namespace {

// args[0] must be a path, since posix_spawn does not search PATH. There is no timeout: a program
// that hangs holds the test.
int Spawn(const std::vector<std::string>& args, const std::filesystem::path& out, const std::filesystem::path& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  // The pointers lead into `args`, which outlives the call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) throw std::runtime_error("waitpid failed");
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Ended by a signal, as a shell shows it: SIGTERM, 15, gives 143.
  return 128 + WTERMSIG(status);
}

// A final newline adds no empty row, but empty lines between others count: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

AnalyzerRun::AnalyzerRun() = default;

void AnalyzerRun::UseShippedBaseDat() {
  std::filesystem::copy_file(std::filesystem::path(DSA98_EXAMPLES) / "BASE.DAT", folder_.path() / "BASE.DAT",
                             std::filesystem::copy_options::overwrite_existing);
}

RunResult AnalyzerRun::Run(const std::vector<std::string>& keyLines, const std::vector<std::string>& extraArgs) {
  std::string script;
  for (const std::string& line : keyLines) script += line + "\n";
  folder_.Write("keys.txt", script);
  const auto& dir = folder_.path();
  std::vector<std::string> args = {DSA98_BINARY,   "--display",   "headless",
                                   "--workdir",    dir.string(),  "--keys",
                                   (dir / "keys.txt").string(),   "--text-dump",
                                   (dir / "screen.txt").string(), "--port-log",
                                   (dir / "ports.log").string()};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // Otherwise the dump of an earlier run could pass for this one's if the program ends without
  // writing any.
  std::filesystem::remove(dir / "screen.txt");
  RunResult result;
  result.status = Spawn(args, dir / "stdout.txt", dir / "stderr.txt");
  result.out = folder_.Read("stdout.txt");
  result.err = folder_.Read("stderr.txt");
  result.textDump = folder_.Read("screen.txt");
  result.rows = SplitLines(result.textDump);
  result.portLog = folder_.Read("ports.log");
  return result;
}

// Rows count from 1 as on a screen; a row outside the dump gives an empty string, so a short dump
// fails a comparison instead of reading past the end.
std::string Row(const RunResult& result, int row) {
  if (row < 1 || row > static_cast<int>(result.rows.size())) return "";
  return result.rows[row - 1];
}

}  // namespace dsa98::e2e
