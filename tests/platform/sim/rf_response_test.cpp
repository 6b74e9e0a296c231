// The simulated unit's frequency response against the shipped BASE.DAT that corrects it.
#include "platform/sim/rf_response.h"

#include <gtest/gtest.h>

#include "support/shipped_base_dat.h"

namespace dsa98 {
namespace {

// At every 100 MHz entry of either band the response is the file's correction itself (the
// entries the program never loads, 13 to 15, are 0 in both), so the shipped file makes a
// simulated sweep flat.
TEST(ResponseUnits, IsTheShippedCorrectionAtEveryEntry) {
  const testing::BaseDatFigures& shipped = testing::ShippedBaseDat();
  for (int band = 0; band <= 1; ++band)
    for (int entry = 0; entry < 16; ++entry) {
      const double mhz = (band == 1 ? 1000.0 : 0.0) + 100.0 * entry;
      EXPECT_DOUBLE_EQ(ResponseUnits(band, mhz), shipped.counts[band][entry]) << "band " << band << ", " << mhz << " MHz";
    }
}

}  // namespace
}  // namespace dsa98
