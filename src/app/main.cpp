#include <unistd.h>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "platform/frontend/common/signals.h"
#include "runtime/host_error.h"
#include "runtime/program_end.h"
#include "runtime/standard_descriptors.h"

namespace {

// --help and --version: what could not be written is a failed output like any other.
int Print(const std::string& text) {
  std::cout << text << std::flush;
  if (std::cout) return dsa98::kExitNormal;
  dsa98::ReportHostNote(std::cerr, "cannot write to standard output");
  return dsa98::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed stream would be taken by the first file opened; with none to say it on, the program
  // does not run at all.
  if (!dsa98::OpenClosedStandardDescriptors()) return dsa98::kExitUsage;
  dsa98::IgnoreWriteSignals();
  try {
    const dsa98::Options options = dsa98::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) return Print(dsa98::HelpText());
    if (options.version) return Print(dsa98::VersionText());
    return dsa98::Run(options);
  } catch (const dsa98::HostError& error) {
    dsa98::ReportHostError(std::cerr, error);
    return dsa98::kExitUsage;
  } catch (const std::bad_alloc&) {
    // A key script, a reference or a front end larger than the memory the program may have. The
    // analyzer's own session ends through its report of error 7 instead. Said without taking
    // memory for it.
    constexpr char kOutOfMemory[] = "dsa98: out of memory\n";
    [[maybe_unused]] const ssize_t told = ::write(2, kOutOfMemory, sizeof kOutOfMemory - 1);
    return dsa98::kExitUsage;
  }
}
