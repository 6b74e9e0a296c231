/*
 * Turns the options and the work folder into one list of the run's files, then checks and prepares
 * the places written to. FilesOfTheRun builds the list that the other two functions take. Both
 * pass its outputs through BecomesRegularFile first, so a device or stream is neither compared nor
 * has its folder cleared. A clash leaves RefuseClashingOutputs as an exception at the first match.
 */
#include "app/run_files.h"

#include <set>
#include <system_error>

#include "control/pause_and_save.h"
#include "host/output_files.h"
#include "runtime/file_identity.h"
#include "runtime/host_error.h"
#include "runtime/output_target.h"
#include "runtime/temporary_file.h"
#include "sweep/correction_file.h"

namespace dsa98 {

namespace {

namespace fs = std::filesystem;

void AddNamed(std::vector<RunFile>& files, const char* option, const std::string& path) {
  if (!path.empty()) files.push_back(RunFile{std::string(option) + " " + path, path});
}

RunFile InWorkFolder(const char* name, const fs::path& workdir) {
  return RunFile{std::string(name) + " in " + ShownPath(workdir), workdir / name};
}

// A regular file there or none yet: what a write replaces or creates. The rest (a device, a FIFO,
// a stream) is written where it stands, and a target that cannot be found is told when it is
// opened.
bool BecomesRegularFile(const fs::path& path, OutputTarget& found) {
  // A true result means the target could not be found, so `found` is not looked at.
  if (FindOutputTarget(path, found)) return false;
  return found.kind == OutputKind::Regular || found.kind == OutputKind::New;
}

[[noreturn]] void Refuse(const RunFile& output, const std::string& other) {
  throw HostError(HostErrorKind::Usage, output.shown + " is the same file as " + other + ", which it would overwrite");
}

}  // namespace

RunFiles FilesOfTheRun(const Options& o, const fs::path& workdir) {
  RunFiles files;
  files.workdir = workdir;
  files.keysOnStandardInput = o.keys == "-";
  // "-" must not become a path here, or it would be compared as a file of that name.
  if (!files.keysOnStandardInput) AddNamed(files.inputs, "--keys", o.keys);
  AddNamed(files.inputs, "--scene", o.scene);
  AddNamed(files.inputs, "--reference", o.reference);
  files.inputs.push_back(InWorkFolder(kCorrectionFileName, workdir));
  AddNamed(files.outputs, "--port-log", o.portLog);
  AddNamed(files.outputs, "--port-vcd", o.portVcd);
  AddNamed(files.outputs, "--csv", o.csv);
  AddNamed(files.outputs, "--text-dump", o.textDump);
  AddNamed(files.outputs, "--screenshot", o.screenshot);
  files.savedTrace = InWorkFolder(kTraceFileName, workdir);
  return files;
}

void RefuseClashingOutputs(const RunFiles& files) {
  std::vector<const RunFile*> earlier;
  for (const RunFile& output : files.outputs) {
    OutputTarget found;
    if (!BecomesRegularFile(output.path, found)) continue;
    // A script on standard input has no path to compare, so descriptor 0 stands for it: `--keys -
    // --csv a.txt < a.txt` is refused.
    if (files.keysOnStandardInput && SameFile(output.path, 0)) Refuse(output, "the key script on standard input");
    for (const RunFile& input : files.inputs)
      if (SameFile(output.path, input.path)) Refuse(output, input.shown);
    if (SameFile(output.path, files.savedTrace.path)) Refuse(output, files.savedTrace.shown);
    for (const RunFile* before : earlier)
      if (SameFile(output.path, before->path)) Refuse(output, before->shown);
    // Added after its own checks, so an output is never compared with itself. The pointers stay
    // good because `files` is not changed meanwhile.
    earlier.push_back(&output);
  }
}

void ClearStaleTemporaries(const RunFiles& files, std::chrono::system_clock::time_point runStart) {
  std::set<fs::path> folders{fs::absolute(files.workdir).lexically_normal()};
  for (const RunFile& output : files.outputs) {
    OutputTarget found;
    if (!BecomesRegularFile(output.path, found)) continue;
    std::error_code error;
    // The folder comes from the target found, not the path given. A bare name such as out.csv has
    // no parent, so the current folder is used.
    const fs::path folder = found.path.has_parent_path() ? found.path.parent_path() : fs::path(".");
    folders.insert(fs::absolute(folder, error).lexically_normal());
  }
  for (const fs::path& folder : folders) RemoveStaleTemporaries(folder, runStart);
}

}  // namespace dsa98
