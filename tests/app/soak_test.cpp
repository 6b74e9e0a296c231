// The soak: the whole analyzer on the virtual clock and the simulated RF unit for 10 000 sweeps,
// with a burst of keys after most sweeps (span, centre, drawing mode, attenuator, offset, pause
// and resume, restarts with new entries), drawn from a fixed seed. It must end as the sweep count
// says, and its memory must not grow once it runs: after the last sweep the heap holds what it
// held after sweep 1000, and the resident size is within a few megabytes of that one's. Under the
// asan preset any fault, leak or undefined behaviour on the way ends the test as well.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "console/console.h"
#include "console/keyboard.h"
#include "control/main_cycle.h"
#include "control/program.h"
#include "platform/clock/virtual_clock.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "runtime/files.h"
#include "runtime/program_end.h"
#include "runtime/sjis_literal.h"
#include "support/temp_folder.h"
#include "support/shipped_base_dat.h"

namespace dsa98 {
namespace {

constexpr int32_t kSweeps = 10000;
constexpr int32_t kSettledAfter = 1000;
// What the resident size may grow by between sweep 1000 and the last: far less than any store
// kept per sweep (a trace is 1 KB, a screen 258 KB) would add over 9000 sweeps.
constexpr int64_t kGrowthBoundKb = 4 * 1024;
// And the heap: no more than a few blocks of strings.
constexpr int64_t kHeapGrowthBound = 16 * 1024;

// What the heap holds and the resident set of this process, now and at its peak.
struct Memory {
  int64_t heapBytes = 0;
  int64_t residentKb = 0, peakKb = 0;
};

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks in a quarantine of up to 256 MB, which the resident set
// would count as growth; it is emptied before each measure and its pages given back.
extern "C" void __sanitizer_purge_allocator();
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
int64_t HeapBytes() {
  __sanitizer_purge_allocator();
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
}
#else
int64_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);  // the blocks in use, the mapped ones included
}
#endif

Memory MemoryNow() {
  Memory m;
  m.heapBytes = HeapBytes();
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) m.residentKb = std::stoll(line.substr(6));
    if (line.rfind("VmHWM:", 0) == 0) m.peakKb = std::stoll(line.substr(6));
  }
  return m;
}

// The operator of the soak: after a sweep a burst of one to four keys (its first key is the
// command, the number of keys its repeat count) or none; at a prompt a centre or a span; in the
// pause a stray key, then R. Never 7 or "?", so only the sweep count ends the run. The spans stay
// small (up to 200 MHz) and the centre inside both bands, so a sweep takes a few hundred
// microseconds.
class SoakOperator : public Operator {
 public:
  SoakOperator(KeyBuffer& keys, uint32_t seed) : keys_(keys), random_(seed) {}
  void Watch(const Program& p) { program_ = &p; }

  void BeginTurn(Turn turn) override {
    if (turn != Turn::KeyPoll) return;
    ++sweepsDrawn;
    // Measured every 1000 sweeps, so that under AddressSanitizer the quarantine holds no more
    // than the blocks freed since the last measure.
    if (sweepsDrawn % kSettledAfter == 0) {
      const Memory now = MemoryNow();
      if (sweepsDrawn == kSettledAfter) settled = now;
    }
    const std::string command = Command();
    if (command.empty()) return;
    ++commands[command];
    Type(command);
    // Key 8 alone: repeated, it would double the span more than once.
    const int repeats = command == "8" ? 0 : Below(4);
    for (int k = 0; k < repeats; ++k) Type(k % 2 == 0 ? "x" : "あ"_sj);
  }

  void AwaitKeys(Turn turn) override {
    switch (turn) {
      case Turn::Prompt: Entry(); return;
      case Turn::Pause:
        if (Below(3) == 0) {
          Type("x");
        } else {
          Type("r");
        }
        return;
      case Turn::KeyPoll:
      case Turn::KeyWait: break;
    }
    throw ScriptExhausted("the soak reached a wait it never answers (the end-of-run key wait)");
  }
  void Present(const Screen&) override {}

  int32_t sweepsDrawn = 0;
  Memory settled;
  std::map<std::string, int> commands;

 private:
  int Below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
  void Type(const std::string& key) { keys_.Push(Key::Character(key)); }

  std::string Command() {
    const SweepSettings& s = program_->state.sweep;
    switch (Below(24)) {
      case 0: return s.spanRequestMHz <= 100.0f ? "8" : "2";
      case 1: return "2";
      case 2: return "1";
      case 3:
      case 4: return s.centerMHz < 300.0f ? "6" : "4";
      case 5:
      case 6: return s.centerMHz > 1700.0f ? "4" : "6";
      case 7: return "<";
      case 8: return ">";
      case 9: return "+";
      case 10: return "-";
      case 11: return "U";
      case 12: return "d";
      case 13: return "P";
      case 14: return Below(8) == 0 ? "9" : "0";
      case 15: return "x";
      default: return "";
    }
  }

  // The prompts ask for the centre, then the span.
  void Entry() {
    static const char* const kSpans[] = {"0", "12.5", "20", "25", "50", "100"};
    const bool center = nextEntryIsCenter_;
    nextEntryIsCenter_ = !nextEntryIsCenter_;
    const std::string text = center ? std::to_string(100 + Below(1800)) + "." + std::to_string(Below(10))
                                    : kSpans[Below(6)];
    for (char c : text) Type(std::string(1, c));
    keys_.Push(Key::Editing(Key::Kind::Enter));
  }

  KeyBuffer& keys_;
  std::mt19937 random_;
  const Program* program_ = nullptr;
  bool nextEntryIsCenter_ = true;
};

TEST(Soak, TenThousandSweepsWithKeyBurstsEndWellAndKeepTheMemoryFlat) {
  testing::TempFolder folder;
  folder.Write("BASE.DAT", testing::ShippedBaseDat().bytes);
  KeyBuffer keys;
  SoakOperator frontEnd(keys, 20240611);
  VirtualClock clock(25e-6);
  SimulatedRfUnit unit(DefaultScene());
  Console console(keys, frontEnd, clock);
  Files files(folder.path(), {});
  auto p = std::make_unique<Program>(console, unit, clock, files);
  p->sweepsLeft = kSweeps;
  frontEnd.Watch(*p);

  const Memory start = MemoryNow();
  int status = -1;
  try {
    MainCycle(*p);
  } catch (const ProgramEndSignal& end) {
    status = end.status;
  }
  const Memory end = MemoryNow();

  EXPECT_EQ(status, kExitNormal);
  EXPECT_EQ(frontEnd.sweepsDrawn, kSweeps - 1);  // the last sweep ends the run before its key poll
  for (const char* command : {"8", "2", "1", "6", "4", "<", ">", "+", "-", "U", "d", "P", "9", "0"})
    EXPECT_GT(frontEnd.commands[command], 0) << "the soak never typed " << command;
  EXPECT_EQ(unit.ProtocolSummary(), "");
  const Memory& settled = frontEnd.settled;
  EXPECT_LT(end.heapBytes - settled.heapBytes, kHeapGrowthBound)
      << "heap " << settled.heapBytes << " bytes after sweep " << kSettledAfter << ", " << end.heapBytes << " after the last";
  EXPECT_LT(end.residentKb - settled.residentKb, kGrowthBoundKb)
      << "resident " << settled.residentKb << " kB after sweep " << kSettledAfter << ", " << end.residentKb
      << " kB after the last";
  std::printf("soak: %d sweeps; resident %lld kB at the start, %lld kB after sweep %d, %lld kB after the last "
              "(peak %lld kB); heap %lld, %lld, %lld bytes\n",
              kSweeps, static_cast<long long>(start.residentKb), static_cast<long long>(settled.residentKb),
              kSettledAfter, static_cast<long long>(end.residentKb), static_cast<long long>(end.peakKb),
              static_cast<long long>(start.heapBytes), static_cast<long long>(settled.heapBytes),
              static_cast<long long>(end.heapBytes));
}

}  // namespace
}  // namespace dsa98
