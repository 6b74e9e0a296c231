#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "runtime/program_end.h"
#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = dsa98::ParseOptions(args);
  if (auto* error = std::get_if<dsa98::UsageError>(&parsed)) {
    std::cerr << error->message << "\n";
    return dsa98::kExitUsage;
  }
  const auto& options = std::get<dsa98::Options>(parsed);
  if (options.help) {
    std::cout << dsa98::HelpText();
    return dsa98::kExitNormal;
  }
  if (options.version) {
    std::cout << dsa98::VersionText();
    return dsa98::kExitNormal;
  }
  return dsa98::Run(options);
}
