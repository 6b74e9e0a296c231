// Asking the operator for centre and span.
#pragma once

namespace dsa98 {

struct Program;

void EnterParameters(Program& p);

}  // namespace dsa98
