/*
 * Tests the port class that reaches a parallel port through Linux's ppdev device. A fake DeviceOps
 * takes the place of the system calls and notes them in order, so the tests can require the exact
 * sequence from open through exclusive use and claim to release and close. The fake can refuse the
 * open, one kind of request at once, or that request after a number of good calls. The tests then
 * check the error raised and the cleanup made. The last test runs a sweep's traffic until an
 * access fails and expects the port to be given back while its object still exists.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <string>
#include <vector>

#include "link/link.h"
#include "link/ports.h"
#include "model/planning.h"
#include "model/sweep_settings.h"
#include "model/trace.h"
#include "platform/port/ppdev_port.h"
#include "runtime/host_error.h"
#include "support/case_names.h"
#include "support/fatal_code.h"
#include "support/link_rig.h"

namespace dsa98 {
namespace {

// Stands in for the kernel: records every call, fails where told.
class FakeDevice : public DeviceOps {
 public:
  int Open(const std::string& path) override {
    calls.push_back("open " + path);
    // Fails as the system call does, with -1 and the reason in errno, from which the error text is
    // made.
    if (openErrno) {
      errno = openErrno;
      return -1;
    }
    // An arbitrary descriptor; the fake's Ioctl checks that the same one comes back.
    return 7;
  }
  // A request is noted before it may fail, so a refused call also appears in the list. Requests
  // not named here succeed and leave no note.
  int Ioctl(int fd, unsigned long request, void* argument) override {
    EXPECT_EQ(fd, 7);
    if (request == PPEXCL) calls.push_back("excl");
    if (request == PPCLAIM) calls.push_back("claim");
    if (request == PPRELEASE) calls.push_back("release");
    if (request == PPWDATA) calls.push_back("data " + std::to_string(*static_cast<unsigned char*>(argument)));
    if (request == PPRSTATUS) {
      calls.push_back("status");
      *static_cast<unsigned char*>(argument) = status;
    }
    // Zero, the default, stands for no failure.
    if (request == failRequest) {
      errno = EBUSY;
      return -1;
    }
    // Only matching requests count down. With a start of 2, two calls bring it to 1 and 0 and go
    // well; the third makes it -1 and fails, and so does each one after it.
    if (request == failLaterRequest && --callsBeforeFailure < 0) {
      errno = EIO;
      return -1;
    }
    return 0;
  }
  int Close(int fd) override {
    calls.push_back("close " + std::to_string(fd));
    return 0;
  }
  std::vector<std::string> calls;
  int openErrno = 0;
  unsigned long failRequest = 0;
  unsigned long failLaterRequest = 0;  // this request fails once callsBeforeFailure have gone well
  int callsBeforeFailure = 0;
  unsigned char status = 0;
};

TEST(PpdevPort, ClaimsExclusivelyWritesDataAndReleasesOnDestruction) {
  // The port lives in an inner block, so its destructor has added the release and the close before
  // the list is compared.
  FakeDevice device;
  {
    PpdevPort port("/dev/parport0", StatusPin::Busy, 0.0, device);
    port.WritePort(DataPort, 10);
    port.WritePort(DataPort, 15);
    port.WritePort(0x44, 1);  // not the data port: nothing reaches the device
    device.status = 0x80;
    EXPECT_EQ(port.ReadPort(StatusPort), SampleBit);
    // Reading a port other than the status port gives 0xFF without asking the device, which is why
    // the list holds a single "status".
    EXPECT_EQ(port.ReadPort(0x40), 0xFF);
  }
  EXPECT_EQ(device.calls, (std::vector<std::string>{"open /dev/parport0", "excl", "claim", "data 10", "data 15",
                                                    "status", "release", "close 7"}));
}

struct PinCase {
  StatusPin pin;
  unsigned char mask;
};

class StatusPins : public ::testing::TestWithParam<PinCase> {};

// Busy is inverted by the port hardware and keeps its register sense; the others show the wire's
// level and are inverted, so a low wire reads as a 1 bit on every pin.
TEST_P(StatusPins, SampleLineMapsOntoBitTwo) {
  FakeDevice device;
  PpdevPort port("/dev/parport1", GetParam().pin, 0.0, device);
  const bool busy = GetParam().pin == StatusPin::Busy;
  // First the pin's own bit is the only one set, then it is the only one clear. The reading is
  // right in both cases only if the other status bits have no influence.
  device.status = GetParam().mask;
  EXPECT_EQ(port.ReadPort(StatusPort), busy ? SampleBit : 0);
  device.status = static_cast<unsigned char>(~GetParam().mask);
  EXPECT_EQ(port.ReadPort(StatusPort), busy ? 0 : SampleBit);
}

// The enumerator's value is the index, so the names must stay in the order in which StatusPin
// declares its pins.
std::string PinName(StatusPin pin) {
  const char* names[] = {"Busy", "Ack", "PaperOut", "Select", "Error"};
  return names[static_cast<int>(pin)];
}

INSTANTIATE_TEST_SUITE_P(Pins, StatusPins,
                         ::testing::Values(PinCase{StatusPin::Busy, PARPORT_STATUS_BUSY},
                                           PinCase{StatusPin::Ack, PARPORT_STATUS_ACK},
                                           PinCase{StatusPin::PaperOut, PARPORT_STATUS_PAPEROUT},
                                           PinCase{StatusPin::Select, PARPORT_STATUS_SELECT},
                                           PinCase{StatusPin::Error, PARPORT_STATUS_ERROR}),
                         [](const auto& info) { return PinName(info.param.pin); });

TEST(PpdevPort, OpenFailureHintsAtTheLpGroup) {
  FakeDevice device;
  device.openErrno = EACCES;
  try {
    PpdevPort port("/dev/parport0", StatusPin::Busy, 0.0, device);
    FAIL() << "opened";
  } catch (const HostError& e) {
    const std::string message = e.what();
    EXPECT_EQ(e.kind(), HostErrorKind::Device);
    EXPECT_NE(message.find("/dev/parport0"), std::string::npos) << message;
    EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
    EXPECT_NE(message.find("'lp' group"), std::string::npos) << message;
    EXPECT_NE(message.find("udev rule 60-dsa98-parport.rules"), std::string::npos) << message;
  }
  // A failed open gives no descriptor, so there must be no close or release after it.
  EXPECT_EQ(device.calls, (std::vector<std::string>{"open /dev/parport0"}));
}

struct ClaimFailure {
  unsigned long request;
  std::vector<std::string> calls;
  const char* words;
};

class ClaimFailures : public ::testing::TestWithParam<ClaimFailure> {};

// No destructor runs for an object whose constructor throws, so the constructor has to close the
// device itself. A release would be wrong in both cases, since the claim never succeeded.
TEST_P(ClaimFailures, CloseTheDeviceAndSayWhy) {
  FakeDevice device;
  device.failRequest = GetParam().request;
  try {
    PpdevPort port("/dev/parport0", StatusPin::Busy, 0.0, device);
    FAIL() << "claimed";
  } catch (const HostError& e) {
    const std::string message = e.what();
    EXPECT_EQ(e.kind(), HostErrorKind::Device);
    EXPECT_NE(message.find(GetParam().words), std::string::npos) << message;
    // The fake refuses with EBUSY, whose system text contains this word, so the message must carry
    // the system's reason beside the port's own words.
    EXPECT_NE(message.find("busy"), std::string::npos) << message;
  }
  EXPECT_EQ(device.calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ClaimFailures,
    ::testing::Values(ClaimFailure{PPEXCL, {"open /dev/parport0", "excl", "close 7"}, "exclusive use"},
                      ClaimFailure{PPCLAIM, {"open /dev/parport0", "excl", "claim", "close 7"}, "cannot claim"}),
    [](const auto& info) { return testing::TitleName(info.param.words); });

// The port fails in the middle of a sweep (a data write or a status read is refused): the run ends
// with the device error, and the port is released at once, not when the report has had its key.
struct MidSweepFailure {
  const char* name;
  unsigned long request;
  int callsBeforeFailure;
};

// GoogleTest finds this function by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const MidSweepFailure& failure, std::ostream* out) { *out << failure.name; }

class MidSweepFailures : public ::testing::TestWithParam<MidSweepFailure> {};

TEST_P(MidSweepFailures, AreDeviceError57WithThePortReleased) {
  FakeDevice device;
  device.failLaterRequest = GetParam().request;
  device.callsBeforeFailure = GetParam().callsBeforeFailure;
  PpdevPort port("/dev/parport0", StatusPin::Busy, 0.0, device);
  testing::LinkRig rig;
  SweepSettings s;
  s.delayCount = 100;
  s.centerMHz = 500.0f;
  s.spanRequestMHz = 100.0f;
  ChooseBand(s);
  PlanNextSweep(s);
  const LinkContext link = rig.LinkOver(port, s.delayCount);
  // The traffic of a sweep: the frame, the lines at rest, then the samples, each followed by the
  // delay.
  const int code = testing::FatalCodeOf([&] {
    // The setup frame's writes go over the same port, so they use up part of the good calls in the
    // data write case.
    SendSetupFrame(link, s);
    port.WritePort(DataPort, LinesIdle);
    // The loop only has to last until the failure. If it ran to its end, no fatal error would be
    // raised and the check for code 57 would fail.
    for (int k = 0; k < kColumns * (s.stepCount / kLastColumn); ++k) {
      ReadSample(link);
      Delay(link, link.delayCount);
    }
  });
  EXPECT_EQ(code, 57);
  ASSERT_GE(device.calls.size(), 2u);
  // The port object is still in scope here, so these two calls come from the handling of the
  // failure and not from the destructor.
  EXPECT_EQ(std::vector<std::string>(device.calls.end() - 2, device.calls.end()),
            (std::vector<std::string>{"release", "close 7"}));
  const std::size_t callsAtTheEnd = device.calls.size();
  // In the status read case the fake would accept a data write, so the error must come from the
  // port's own knowledge that it has been released.
  EXPECT_EQ(testing::FatalCodeOf([&] { port.WritePort(DataPort, LinesIdle); }), 57);
  EXPECT_EQ(device.calls.size(), callsAtTheEnd);  // a released port is not touched again
}

// The first refusals are the 501st data write and the 101st status read, so both cases fail after
// the port has already worked for a while.
INSTANTIATE_TEST_SUITE_P(Accesses, MidSweepFailures,
                         ::testing::Values(MidSweepFailure{"DataWrite", PPWDATA, 500},
                                           MidSweepFailure{"StatusRead", PPRSTATUS, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dsa98
