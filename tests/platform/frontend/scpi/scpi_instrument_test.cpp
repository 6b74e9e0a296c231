// The planned frequencies in Hz as the analyzer shows them: 7 significant digits of its single.
#include "platform/frontend/scpi/scpi_instrument.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dsa98 {
namespace {

TEST(ScpiInstrument, PlannedFrequenciesAreInHzAsShown) {
  struct Case {
    float mhz;
    double hz;
  };
  for (const Case c : {Case{433.925f, 433925000.0}, Case{2440.025f, 2440025000.0}, Case{12.5f, 12500000.0},
                       Case{0.0f, 0.0}, Case{0.025f, 25000.0}, Case{9999.975f, 9999975000.0},
                       Case{-12.5f, -12500000.0}})
    EXPECT_EQ(HzOfShownMHz(c.mhz), c.hz) << c.mhz;
  // The single the grid arithmetic leaves next to 433.925 is shown as 433.925 too.
  EXPECT_EQ(HzOfShownMHz(std::nextafter(433.925f, 500.0f)), 433925000.0);
}

}  // namespace
}  // namespace dsa98
