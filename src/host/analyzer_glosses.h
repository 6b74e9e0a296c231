// English beside the analyzer's own messages and prompts: what the Japanese ones (and the terse
// English ones) on its screen mean, read off the screen as the operator sees it. The analyzer's
// screen itself stays as it is; the glosses go to the readout.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"
#include "host/host_view.h"

namespace dsa98 {

struct GlossFacts {
  AnalyzerTurn turn = AnalyzerTurn::Sweeping;
  std::string workdir;                    // as shown
  std::string correctionFile = "BASE.DAT";
};

// One line each (UTF-8), the analyzer's text first: "再入力してください: the entry was not a number
// in range: type it again". The newest last.
std::vector<std::string> AnalyzerGlosses(const Screen& screen, const GlossFacts& facts);

}  // namespace dsa98
