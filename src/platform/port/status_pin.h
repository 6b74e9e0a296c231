// The status pin of the parallel port that the RF unit's sample line is wired to (--status-pin).
#pragma once

namespace dsa98 {

enum class StatusPin { Busy, Ack, PaperOut, Select, Error };

}  // namespace dsa98
