#include "platform/port/ppdev_port.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "runtime/host_error.h"
#include "runtime/program_end.h"

namespace dsa98 {

int LinuxDeviceOps::Open(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); }
int LinuxDeviceOps::Ioctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }
int LinuxDeviceOps::Close(int fd) { return ::close(fd); }

namespace {

unsigned char StatusMask(StatusPin pin) {
  switch (pin) {
    case StatusPin::Busy: return PARPORT_STATUS_BUSY;
    case StatusPin::Ack: return PARPORT_STATUS_ACK;
    case StatusPin::PaperOut: return PARPORT_STATUS_PAPEROUT;
    case StatusPin::Select: return PARPORT_STATUS_SELECT;
    case StatusPin::Error: return PARPORT_STATUS_ERROR;
  }
  return PARPORT_STATUS_BUSY;
}

std::string Reason() { return std::strerror(errno); }

std::chrono::nanoseconds GapOf(double seconds) {
  if (!(seconds > 0.0)) return std::chrono::nanoseconds(0);
  return std::chrono::nanoseconds(std::llround(std::min(seconds, 1.0) * 1e9));
}

}  // namespace

PpdevPort::PpdevPort(const std::string& device, StatusPin pin, double writeGapSeconds)
    : PpdevPort(device, pin, writeGapSeconds, std::make_unique<LinuxDeviceOps>()) {}

PpdevPort::PpdevPort(const std::string& device, StatusPin pin, double writeGapSeconds,
                     std::unique_ptr<DeviceOps> ownOps)
    : ownOps_(std::move(ownOps)),
      ops_(*ownOps_),
      device_(device),
      pinMask_(StatusMask(pin)),
      gap_(GapOf(writeGapSeconds)) {
  OpenAndClaim();
}

PpdevPort::PpdevPort(const std::string& device, StatusPin pin, double writeGapSeconds, DeviceOps& ops)
    : ops_(ops), device_(device), pinMask_(StatusMask(pin)), gap_(GapOf(writeGapSeconds)) {
  OpenAndClaim();
}

void PpdevPort::OpenAndClaim() {
  fd_ = ops_.Open(device_);
  if (fd_ < 0) {
    std::string reason = Reason();
    throw HostError(HostErrorKind::Device,
                    "cannot open the parallel port " + device_ + ": " + reason +
                        " (is the ppdev module loaded? to use the port without root, add your user to the "
                        "'lp' group and log in again; the udev rule 60-dsa98-parport.rules gives the port to "
                        "that group, see man dsa98)");
  }
  // Exclusive use must be asked for before the claim; the lp driver or another program may hold it.
  if (ops_.Ioctl(fd_, PPEXCL, nullptr) < 0) {
    std::string reason = Reason();
    ops_.Close(fd_);
    throw HostError(HostErrorKind::Device, "cannot get the parallel port " + device_ + " for exclusive use: " +
                                               reason + " (another program or the printer driver may be using it)");
  }
  if (ops_.Ioctl(fd_, PPCLAIM, nullptr) < 0) {
    std::string reason = Reason();
    ops_.Close(fd_);
    throw HostError(HostErrorKind::Device, "cannot claim the parallel port " + device_ + ": " + reason +
                                               " (another program or the printer driver may be using it)");
  }
}

PpdevPort::~PpdevPort() { Release(); }

void PpdevPort::Release() {
  if (fd_ < 0) return;
  ops_.Ioctl(fd_, PPRELEASE, nullptr);
  ops_.Close(fd_);
  fd_ = -1;
}

// The port failed under the program (unplugged, its driver gone): it is given up at once, so that
// the printer driver or another program can have it while the report waits for its key, and the
// run ends with the device error.
void PpdevPort::Fail() {
  Release();
  FatalError(FatalCode::DeviceFault);
}

void PpdevPort::WaitForGap() {
  if (gap_.count() <= 0) return;
  // The writes are the only timing the RF unit sees besides the paced delays; a spin keeps the
  // gap short and exact where a sleep would last tens of microseconds.
  auto due = lastWrite_ + gap_;
  while (std::chrono::steady_clock::now() < due) {
  }
}

void PpdevPort::WritePort(PortAddress port, uint8_t value) {
  if (port != DataPort) return;
  if (fd_ < 0) Fail();
  WaitForGap();
  unsigned char data = value;
  if (ops_.Ioctl(fd_, PPWDATA, &data) < 0) Fail();
  lastWrite_ = std::chrono::steady_clock::now();
}

uint8_t PpdevPort::ReadPort(PortAddress port) {
  if (port != StatusPort) return 0xFF;
  if (fd_ < 0) Fail();
  unsigned char status = 0;
  if (ops_.Ioctl(fd_, PPRSTATUS, &status) < 0) Fail();
  // The original machine's sample input reads 1 for a low level on the wire. The Busy bit of a PC
  // port is inverted by the port hardware and so already has that sense; the other status bits
  // show the wire's level and are inverted here, so any pin gives the same samples.
  bool sampleBit = (status & pinMask_) != 0;
  if (pinMask_ != PARPORT_STATUS_BUSY) sampleBit = !sampleBit;
  return StatusOf(sampleBit ? 1 : 0);
}

}  // namespace dsa98
