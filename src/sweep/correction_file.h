// BASE.DAT: display offset, attenuators and the frequency-response correction table.
#pragma once

namespace dsa98 {

struct Program;

void LoadCorrectionFile(Program& p);

}  // namespace dsa98
