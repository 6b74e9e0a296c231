// BASE.DAT: display offset, attenuators and the frequency-response correction table.
#pragma once

namespace dsa98 {

struct Program;

inline constexpr char kCorrectionFileName[] = "BASE.DAT";

void LoadCorrectionFile(Program& p);

}  // namespace dsa98
