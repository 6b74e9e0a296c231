/*
 * Locates a sweep step, in whole MHz, within its band's table.
 */
#include "model/correction_table.h"

#include "runtime/checked_arith.h"
#include "runtime/conversions.h"

namespace dsa98 {

int16_t ColumnTableMHz(const SweepSettings& s, int16_t firstStep) {
  // The absolute frequency must already fit int16 here, before band 1 takes off its 1000.
  int16_t c = RoundToInt16(static_cast<float>(firstStep) * s.stepMHz + s.startMHz);
  if (s.band == 1) c = Sub16(c, static_cast<int16_t>(kBandOneFromMHz));
  return c;
}

}  // namespace dsa98
