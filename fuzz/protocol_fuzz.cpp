// libFuzzer target for the line decoder and the protocol checker: the input is a sequence of port
// accesses, played on two CheckedLines side by side. One byte an operation:
//   0x00-0x0F  write the low four bits to the data port
//   0x10-0x1F  read the status port
//   0x20 V     write the byte V to the data port (a value with bits above the four lines)
//   0x21 V     write the byte V to another port;   0x22  read another port
//   0x30 ten bytes   the program's setup frame of those bytes, from the pulse to the rest
//   0x40       the program's read start
//   0x5N       the first N (0-10) bits of a sample read, access by access
//   0x60       the ten bits as the simulated unit takes them: all at once where the decoder can
//              (on the first side; the second always makes the thirty accesses), else one by one
//   0x70       a whole sample read of the program: its start and its ten bits
//   others     as 0x00-0x0F
// Checked after every operation:
//   - the two sides agree on every verdict, count and message, the decoder's state and every event
//     the device is told (the ten bits at once are the thirty accesses);
//   - the counts add up: the total is the sum of the kinds, the messages kept are the first five,
//     the summary is empty exactly when nothing was seen; one frame event for each frame seen,
//     one read start for each read seen, and the bits of a read presented 9 down to 0;
//   - from the lines at rest the program's frame gives the device exactly its bytes and is
//     reported only for a frame or read it cuts and for constants that are not the program's;
//     its sample read gives a read start and ten bits that the status reads take, reported only
//     when no frame came before it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_finding.h"
#include "protocol/checked_lines.h"
#include "protocol/frame_layout.h"
#include "protocol/line_decoder.h"
#include "protocol/port_lines.h"
#include "protocol/protocol_checker.h"
#include "protocol/sample_bits.h"

namespace dsa98::fuzz {
namespace {

constexpr PortAddress kOtherPort = 0x44;

// What a device on the port is told, in order, each event a number: a bit presented is the bit,
// the others are kinds of their own (with the bits taken, for a frame or a read cut short).
enum EventCode : int { BitEvent = 0, FrameEvent = 100, ReadStartEvent, LongFrameEvent, StrayFallEvent,
                       FrameCutEvent = 1000, ReadCutEvent = 2000 };

struct DeviceEvents : LineEvents {
  std::vector<int> told;
  int64_t frames = 0;
  int64_t reads = 0;
  int nextBit = -1;  // the bit the open read presents next; -1: no read open
  FrameBytes lastFrame{};

  void FrameCut(int bits) { told.push_back(FrameCutEvent + bits); }
  void ReadCut(int bits) {
    told.push_back(ReadCutEvent + bits);
    nextBit = -1;
  }
  void FrameEnded(const FrameBytes& bytes) {
    ++frames;
    lastFrame = bytes;
    told.push_back(FrameEvent);
  }
  void ReadStarted() {
    ++reads;
    nextBit = kSampleBits - 1;
    told.push_back(ReadStartEvent);
  }
  void BitPresented(int bit) {
    Expect(bit == nextBit, "bit " + std::to_string(bit) + " presented where bit " + std::to_string(nextBit) + " was due");
    nextBit = bit - 1;
    told.push_back(BitEvent + bit);
  }
  void LongFrame() { told.push_back(LongFrameEvent); }
  void StrayFall() { told.push_back(StrayFallEvent); }
};

struct Side {
  CheckedLines lines;
  DeviceEvents device;
  int tookBits = 0;  // status reads that took a presented bit

  void Write(PortAddress port, uint8_t value) { lines.Write(port, value, device); }
  void Read(PortAddress port) { tookBits += lines.Read(port) ? 1 : 0; }

  void Frame(const FrameBytes& bytes) {
    for (uint8_t value : kFramePulse) Write(DataPort, value);
    for (uint8_t byte : bytes) {
      for (int bit = kBitsPerByte - 1; bit >= 0; --bit) {
        const BitWrites& writes = ((byte >> bit) & 1) ? kOneBitWrites : kZeroBitWrites;
        Write(DataPort, writes.clockHigh);
        Write(DataPort, writes.clockLow);
      }
      Write(DataPort, kByteEnd);
    }
    Write(DataPort, kFrameEnd);
  }
  void ReadStart() {
    for (uint8_t value : kReadStart) Write(DataPort, value);
  }
  void Bits(int count) {
    for (int bit = 0; bit < count; ++bit) {
      for (const PortAccess& access : kBitAccesses) {
        if (access.kind == AccessKind::Write) {
          Write(access.port, access.value);
        } else {
          Read(access.port);
        }
      }
    }
  }
  // As the simulated unit takes the ten bits: at once where the decoder can, else one by one.
  bool BitsAtOnce() {
    if (lines.ReadAllBits(device)) {
      tookBits += kSampleBits;
      return true;
    }
    Bits(kSampleBits);
    return false;
  }
};

void CheckCounts(const Side& side) {
  const ProtocolChecker& checker = side.lines.checker();
  int64_t sum = 0;
  for (int kind = 0; kind < ProtocolChecker::kKinds; ++kind) sum += checker.Count(static_cast<ProtocolChecker::Kind>(kind));
  Expect(sum == checker.Total(), "the kinds do not add up to the total");
  Expect(checker.FirstMessages().size() == static_cast<size_t>(std::min<int64_t>(checker.Total(), 5)),
         "not the first five messages kept");
  Expect(checker.Summary().empty() == (checker.Total() == 0), "a summary without a finding, or a finding without one");
  Expect(side.device.frames == side.lines.lines().framesSeen(), "frames seen without their frame event");
  Expect(side.device.reads == side.lines.lines().readsSeen(), "reads seen without their read start");
}

void CheckSidesAgree(const Side& a, const Side& b) {
  const ProtocolChecker& x = a.lines.checker();
  const ProtocolChecker& y = b.lines.checker();
  for (int kind = 0; kind < ProtocolChecker::kKinds; ++kind) {
    const auto k = static_cast<ProtocolChecker::Kind>(kind);
    Expect(x.Count(k) == y.Count(k), "the ten bits at once and access by access have other counts");
  }
  Expect(x.FirstMessages() == y.FirstMessages(), "the ten bits at once and access by access have other messages");
  // The events themselves are compared once, at the end of the input.
  Expect(a.device.told.size() == b.device.told.size(), "the ten bits at once and access by access tell the device other events");
  Expect(a.tookBits == b.tookBits, "the ten bits at once and access by access take other bits");
  const LineDecoder& p = a.lines.lines();
  const LineDecoder& q = b.lines.lines();
  Expect(p.previous() == q.previous() && p.inFrame() == q.inFrame() && p.shifting() == q.shifting() &&
             p.framesSeen() == q.framesSeen() && p.readsSeen() == q.readsSeen(),
         "the ten bits at once and access by access leave the decoder in another state");
}

// What the lines were before an operation of the program's.
struct Before {
  bool atRest, inFrame, shifting;
  int64_t total, frames, told, tookBits;
  explicit Before(const Side& side)
      : atRest(side.lines.lines().previous() == LinesIdle),
        inFrame(side.lines.lines().inFrame()),
        shifting(side.lines.lines().shifting()),
        total(side.lines.checker().Total()),
        frames(side.lines.lines().framesSeen()),
        told(static_cast<int64_t>(side.device.told.size())),
        tookBits(side.tookBits) {}
};

void CheckProgramFrame(const Before& before, const Side& side, const FrameBytes& bytes) {
  if (!before.atRest) return;
  Expect(side.device.frames == before.frames + 1 && side.device.lastFrame == bytes,
         "the program's frame from the rest did not give its bytes");
  const int64_t expected = (before.inFrame ? 1 : 0) + (before.shifting ? 1 : 0) + (HasFrameConstants(bytes) ? 0 : 1);
  Expect(side.lines.checker().Total() - before.total == expected,
         "the program's frame from the rest was reported for something else than a cut or its constants");
}

void CheckProgramRead(const Before& before, const Side& side) {
  if (!before.atRest || before.inFrame || before.shifting) return;
  const std::vector<int>& told = side.device.told;
  Expect(static_cast<int64_t>(told.size()) == before.told + 1 + kSampleBits &&
             told[static_cast<size_t>(before.told)] == ReadStartEvent,
         "the program's read from the rest is not a read start and ten bits");
  Expect(side.tookBits - before.tookBits == kSampleBits, "a status read of the program's read took no bit");
  const int64_t expected = before.frames == 0 ? 1 : 0;
  Expect(side.lines.checker().Total() - before.total == expected,
         "the program's read from the rest was reported for something else than coming before any frame");
}

}  // namespace
}  // namespace dsa98::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace dsa98;
  using namespace dsa98::fuzz;
  Side atOnce, oneByOne;
  auto both = [&](auto&& operation) {
    operation(atOnce);
    operation(oneByOne);
  };
  for (std::size_t at = 0; at < size;) {
    const uint8_t op = data[at++];
    const uint8_t kind = op & 0xF0;
    const int low = op & 0x0F;
    if (op == 0x20 || op == 0x21) {
      if (at >= size) break;
      const uint8_t value = data[at++];
      const PortAddress port = op == 0x20 ? PortAddress{DataPort} : kOtherPort;
      both([&](Side& s) { s.Write(port, value); });
    } else if (op == 0x22) {
      both([&](Side& s) { s.Read(kOtherPort); });
    } else if (kind == 0x10) {
      both([&](Side& s) { s.Read(StatusPort); });
    } else if (kind == 0x30) {
      if (size - at < kFrameLength) break;
      FrameBytes bytes;
      std::copy(data + at, data + at + kFrameLength, bytes.begin());
      at += kFrameLength;
      both([&](Side& s) {
        const Before before(s);
        s.Frame(bytes);
        CheckProgramFrame(before, s, bytes);
      });
    } else if (kind == 0x40) {
      both([&](Side& s) { s.ReadStart(); });
    } else if (kind == 0x50) {
      both([&](Side& s) { s.Bits(std::min(low, kSampleBits)); });
    } else if (kind == 0x60) {
      const bool tookAtOnce = atOnce.BitsAtOnce();
      oneByOne.Bits(kSampleBits);
      if (tookAtOnce) Expect(oneByOne.device.nextBit == -1, "the ten bits at once were taken where a read was not at its start");
    } else if (kind == 0x70) {
      both([&](Side& s) {
        const Before before(s);
        s.ReadStart();
        s.Bits(kSampleBits);
        CheckProgramRead(before, s);
      });
    } else {
      both([&](Side& s) { s.Write(DataPort, static_cast<uint8_t>(low)); });
    }
    CheckCounts(atOnce);
    CheckCounts(oneByOne);
    CheckSidesAgree(atOnce, oneByOne);
  }
  Expect(atOnce.device.told == oneByOne.device.told, "the ten bits at once and access by access tell the device other events");
  return 0;
}
