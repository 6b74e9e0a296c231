#include <gtest/gtest.h>

#include <sstream>

#include "link/ports.h"
#include "platform/port/port_log.h"
#include "support/fakes.h"

namespace dsa98 {
namespace {

TEST(PortLog, OneUpperCaseLinePerAccessAndPassesThrough) {
  testing::RecordingPorts inner;
  inner.statusBytes = {0x04, 0xFB};
  std::ostringstream out;
  PortLog log(inner, out);
  log.WritePort(kDataPort, 10);
  log.WritePort(kDataPort, 15);
  EXPECT_EQ(log.ReadPort(kStatusPort), 0x04);
  EXPECT_EQ(log.ReadPort(kStatusPort), 0xFB);
  log.WritePort(0x1234, 0);
  EXPECT_EQ(out.str(), "W 40 0A\nW 40 0F\nR 42 04\nR 42 FB\nW 1234 00\n");
  EXPECT_EQ(inner.Writes(), (std::vector<uint8_t>{10, 15, 0}));
}

}  // namespace
}  // namespace dsa98
