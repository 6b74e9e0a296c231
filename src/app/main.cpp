#include <iostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "runtime/host_error.h"
#include "runtime/program_end.h"

int main(int argc, char** argv) {
  try {
    const dsa98::Options options = dsa98::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::cout << dsa98::HelpText();
      return dsa98::kExitNormal;
    }
    if (options.version) {
      std::cout << dsa98::VersionText();
      return dsa98::kExitNormal;
    }
    return dsa98::Run(options);
  } catch (const dsa98::HostError& error) {
    dsa98::ReportHostError(std::cerr, error);
    return dsa98::kExitUsage;
  }
}
