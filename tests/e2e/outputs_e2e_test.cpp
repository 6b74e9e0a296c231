// The program's outputs never remove or replace what it did not make: a capture, TEST.PRN, the
// port log and the VCD on a device, through a link, on a full disk. Every failed write is told and
// decides the status of a run that would have ended well.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/live_run.h"

namespace dsa98::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

bool OneLine(const std::string& err) { return !err.empty() && err.find('\n') == err.size() - 1; }

enum class Target { LinkToDevFull, LinkToDevNull, FullDeviceNode, LinkToAFile };

struct CaptureCase {
  const char* name;
  const char* option;
  Target target;
  int status;
  const char* says;  // on stderr; empty: nothing
};
void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.name; }

class CaptureTargets : public ::testing::TestWithParam<CaptureCase> {};

// A capture that cannot be written is told; the device, the link and the file it leads to stay.
TEST_P(CaptureTargets, AreWrittenInPlaceOrThroughTheLinkAndNeverRemoved) {
  const CaptureCase& c = GetParam();
  WorkFolder work("500\n100\n");
  const fs::path target = work.path() / "capture";
  switch (c.target) {
    case Target::LinkToDevFull: fs::create_symlink("/dev/full", target); break;
    case Target::LinkToDevNull: fs::create_symlink("/dev/null", target); break;
    case Target::FullDeviceNode:
      if (::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "cannot make a device node";
      break;
    case Target::LinkToAFile:
      fs::create_directory(work.path() / "real");
      work.dir.Write("real/old", "old");
      fs::create_symlink("real/old", target);
      break;
  }
  LiveRun run(work.Args({"--sweeps", "1", c.option, target.string()}), work.path());
  EXPECT_EQ(run.Wait(), c.status) << run.err();
  if (*c.says) {
    EXPECT_THAT(run.err(), StartsWith(std::string("dsa98: ") + c.says)) << run.err();
    EXPECT_TRUE(OneLine(run.err())) << run.err();
  } else {
    EXPECT_EQ(run.err(), "");
  }
  if (c.target == Target::FullDeviceNode) {
    EXPECT_TRUE(fs::is_character_file(target));
  } else {
    EXPECT_TRUE(fs::is_symlink(target));
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  if (c.target == Target::LinkToAFile) {
    EXPECT_EQ(fs::file_size(work.path() / "real" / "old") > 100, true);
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path() / "real"), {}), 1);
  }
  EXPECT_THAT(work.Temporaries(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CaptureTargets,
    ::testing::Values(
        CaptureCase{"TextDumpOnALinkToDevFull", "--text-dump", Target::LinkToDevFull, 2, "cannot write the text dump"},
        CaptureCase{"ScreenshotOnALinkToDevFull", "--screenshot", Target::LinkToDevFull, 2, "cannot write the screenshot"},
        CaptureCase{"TextDumpOnAFullDeviceNode", "--text-dump", Target::FullDeviceNode, 2, "cannot write the text dump"},
        CaptureCase{"ScreenshotOnALinkToDevNull", "--screenshot", Target::LinkToDevNull, 0, ""},
        CaptureCase{"TextDumpThroughALink", "--text-dump", Target::LinkToAFile, 0, ""},
        CaptureCase{"ScreenshotThroughALink", "--screenshot", Target::LinkToAFile, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct TraceCase {
  const char* name;
  const char* option;
  bool fullDisk;  // a file size limit that the trace passes part way through the sweep; else /dev/full
  bool baseDat;
  int status;
};
void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

class TraceFailures : public ::testing::TestWithParam<TraceCase> {};

// The port log and the VCD: a failed write is one line on stderr and status 2, unless the run's
// own ending is worse (no BASE.DAT: the fatal report, status 1).
TEST_P(TraceFailures, AreOneLineAndStatus2) {
  const TraceCase& c = GetParam();
  WorkFolder work("500\n100\n", c.baseDat);
  const std::string trace = work.At("trace");
  if (!c.fullDisk) fs::create_symlink("/dev/full", trace);
  LiveOptions options;
  if (c.fullDisk) options.fileSizeLimit = 100'000;  // a sweep of span 100 logs some 400 kB
  LiveRun run(work.Args({"--sweeps", "1", "--text-dump", work.At("screen.txt"), c.option, trace}), work.path(),
              options);
  EXPECT_EQ(run.Wait(), c.status) << run.err();
  EXPECT_THAT(run.err(), HasSubstr(std::string("dsa98: ") + c.option + " " + trace));
  if (c.status == 2) {
    EXPECT_TRUE(OneLine(run.err())) << run.err();
    EXPECT_THAT(run.err(), StartsWith("dsa98: "));
  }
  if (c.fullDisk) {
    EXPECT_GT(fs::file_size(trace), 0u);
    EXPECT_LE(fs::file_size(trace), 100'000u);
    const std::string dump = work.dir.Read("screen.txt");  // the capture is whole
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
    EXPECT_THAT(dump, HasSubstr("Zspan= 100"));
  } else {
    EXPECT_TRUE(fs::is_symlink(trace));
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, TraceFailures,
                         ::testing::Values(TraceCase{"PortLogOnDevFull", "--port-log", false, true, 2},
                                           TraceCase{"PortVcdOnDevFull", "--port-vcd", false, true, 2},
                                           TraceCase{"PortLogOnAFullDisk", "--port-log", true, true, 2},
                                           TraceCase{"PortVcdOnAFullDisk", "--port-vcd", true, true, 2},
                                           TraceCase{"AFatalEndingKeepsItsStatus", "--port-log", false, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ulimit -f during the save: the write fails like a full disk (error 61, with the report), the old
// TEST.PRN stays whole and no file of the program's own is left behind.
TEST(Save, UnderAFileSizeLimitIsError61AndKeepsTheOldFile) {
  WorkFolder work("500\n100\n\n7\nx\n");
  work.dir.Write("TEST.PRN", "old\r\n");
  LiveOptions options;
  options.fileSizeLimit = 2900;  // TEST.PRN takes some 3000 bytes, the text dump 2025
  LiveRun run(work.Args({"--text-dump", work.At("screen.txt")}), work.path(), options);
  EXPECT_EQ(run.Wait(), 1) << run.err();
  EXPECT_THAT(work.dir.Read("screen.txt"), HasSubstr("(ERR=61)"));
  EXPECT_EQ(work.dir.Read("TEST.PRN"), "old\r\n");
  EXPECT_THAT(work.Temporaries(), ::testing::IsEmpty());
}

// TEST.PRN as a link: the link stays, the file it leads to gets the trace and keeps its mode.
TEST(Save, ThroughALinkReplacesTheFileItLeadsTo) {
  WorkFolder work("500\n100\n\n7\n");
  fs::create_directory(work.path() / "saved");
  work.dir.Write("saved/trace.prn", "old");
  fs::permissions(work.path() / "saved" / "trace.prn", fs::perms(0600));
  fs::create_symlink("saved/trace.prn", work.path() / "TEST.PRN");
  LiveRun run(work.Args({}), work.path());
  EXPECT_EQ(run.Wait(), 0) << run.err();
  EXPECT_TRUE(fs::is_symlink(work.path() / "TEST.PRN"));
  EXPECT_THAT(work.dir.Read("saved/trace.prn"), StartsWith(" 500\r\n 100\r\n 400\r\n\r\n"));
  EXPECT_EQ(fs::status(work.path() / "saved" / "trace.prn").permissions(), fs::perms(0600));
  EXPECT_THAT(work.Temporaries(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace dsa98::e2e
