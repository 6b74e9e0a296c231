// --rf ppdev:/dev/parportN: a real PC parallel port through Linux ppdev, on the original's port
// semantics: writes of port 0x40 go to the data register, reads of port 0x42 come from the status
// register with the sample line mapped onto bit 2.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "link/ports.h"
#include "platform/port/status_pin.h"

namespace dsa98 {

// The calls into the kernel, so that tests can stand in for the device.
class DeviceOps {
 public:
  virtual ~DeviceOps() = default;
  // Each returns -1 and sets errno on failure, as the system calls do.
  virtual int Open(const std::string& path) = 0;
  virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
  virtual int Close(int fd) = 0;
};

// The real system calls.
class LinuxDeviceOps : public DeviceOps {
 public:
  int Open(const std::string& path) override;
  int Ioctl(int fd, unsigned long request, void* argument) override;
  int Close(int fd) override;
};

class PpdevPort : public Ports {
 public:
  // Opens and claims the port for this program alone; a device that cannot be opened or claimed
  // is a HostError (Device), and the run ends before anything is drawn. The writes are spaced by
  // at least writeGapSeconds.
  PpdevPort(const std::string& device, StatusPin pin, double writeGapSeconds);
  PpdevPort(const std::string& device, StatusPin pin, double writeGapSeconds, DeviceOps& ops);
  ~PpdevPort() override;
  PpdevPort(const PpdevPort&) = delete;
  PpdevPort& operator=(const PpdevPort&) = delete;

  // A data write or status read the device refuses is fatal error 57 (device error), with the
  // port released first; so is any access after that.
  void WritePort(PortAddress port, uint8_t value) override;
  uint8_t ReadPort(PortAddress port) override;

 private:
  void Release();
  [[noreturn]] void Fail();
  PpdevPort(const std::string& device, StatusPin pin, double writeGapSeconds, std::unique_ptr<DeviceOps> ownOps);
  void OpenAndClaim();
  void WaitForGap();
  std::unique_ptr<DeviceOps> ownOps_;  // the real calls, when none were given
  DeviceOps& ops_;
  std::string device_;
  int fd_ = -1;
  unsigned char pinMask_;
  std::chrono::nanoseconds gap_;
  std::chrono::steady_clock::time_point lastWrite_{};
};

}  // namespace dsa98
