// The sample read's ten bits as one transaction of the simulated unit against the same bits made
// access by access.
#include <gtest/gtest.h>

#include "link/ports.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "protocol/protocol_checker.h"
#include "runtime/stop_flag.h"
#include "support/one_by_one_ports.h"

namespace dsa98 {
namespace {

using testing::OneByOne;

// Anywhere but right after a read start the unit makes the accesses one by one, with what the
// checker says of them.
TEST(SampleBits, WithoutAReadStartTheAccessesAreMadeOneByOne) {
  SimulatedRfUnit unit(DefaultScene());
  SimulatedRfUnit reference(DefaultScene());
  OneByOne oneByOne(reference);
  const StopFlag noBreak;
  for (Ports* ports : {static_cast<Ports*>(&unit), static_cast<Ports*>(&oneByOne)}) {
    ports->WritePort(DataPort, LinesIdle);
    SampleStatus status{};
    EXPECT_EQ(ports->ReadSampleBits(status, noBreak), kSampleBitAccesses);
  }
  // The first 8 after the 10 is a read start (before any frame): a read of the same verdicts.
  EXPECT_EQ(unit.checker().Summary(), reference.checker().Summary());
  EXPECT_EQ(unit.checker().readsSeen(), 1);
  EXPECT_EQ(unit.checker().Count(ProtocolChecker::ReadBeforeFrame), 1);
}

// The unit looks at the break once: set before the transaction, no access is made.
TEST(SampleBits, ABreakBeforeTheBitsMakesNoAccess) {
  SimulatedRfUnit unit(DefaultScene());
  unit.WritePort(DataPort, LinesIdle);
  unit.WritePort(DataPort, LinesClockLow);
  StopFlag stop;
  stop.Request();
  SampleStatus status{};
  EXPECT_EQ(unit.ReadSampleBits(status, stop), 0);
  EXPECT_EQ(unit.checker().Total(), 1) << unit.checker().Summary();
  EXPECT_EQ(unit.checker().Count(ProtocolChecker::ReadBeforeFrame), 1);
  // The read goes on where it stood: the first bit's pair, one by one.
  unit.WritePort(DataPort, LinesClockLow);
  unit.WritePort(DataPort, LinesIdle);
  unit.ReadPort(StatusPort);
  EXPECT_EQ(unit.checker().Count(ProtocolChecker::StrayRead), 0);
}

}  // namespace
}  // namespace dsa98
