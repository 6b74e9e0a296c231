// The whole program over the fakes: the link rig's console, ports and clock, the files in a folder
// of the test's own, and the Program assembled from them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "control/program.h"
#include "runtime/files.h"
#include "support/temp_folder.h"
#include "support/link_rig.h"

namespace dsa98::testing {

struct ProgramRig : LinkRig {
  explicit ProgramRig(std::vector<std::string> tail = {}) : files(folder.path(), std::move(tail)) {}

  TempFolder folder;
  Files files;
  Program program{console, ports, clock, files};
};

}  // namespace dsa98::testing
