// The CSV of a sweep, the references read back from a CSV or a TEST.PRN, and the files the host
// writes: replaced whole, written in place where the target is no file of ours, never replacing
// a file when new.
#include "host/host_csv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

#include "model/planning.h"
#include "host/output_files.h"
#include "runtime/host_error.h"
#include "support/temp_folder.h"
#include "support/file_size_limit.h"

namespace dsa98 {
namespace {

SweepRecord Record() {
  SweepRecord r;
  r.sweep.centerMHz = 500;
  r.sweep.spanRequestMHz = 100;
  r.sweep.bias = 400;
  r.sweep.attUv = 10;
  r.sweep.attCs = 20;
  ChooseBand(r.sweep);
  PlanNextSweep(r.sweep);
  r.plot = AnalyzerPlot();
  r.samplesPerColumn = 4;
  r.samples.assign(4 * kColumns + 1, 100);
  r.levelReference = LevelReference{400, 20, 10};
  for (int i = 0; i < kColumns; ++i) r.trace[i] = static_cast<int16_t>(525 + i);
  return r;
}

LevelModel Model(const SweepRecord& record, double offsetDb = 0) {
  return LevelModel(record.levelReference, LevelCalibration{1.0, offsetDb}, record.plot);
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string CsvOf(const SweepRecord& record, const LevelModel& model) {
  return SweepCsv(CsvSweepOf(record, LevelsOf(model, record), model));
}

// Column 250 holds the samples 1001..1004 at 500.00, 500.05, 500.10 and 500.15 MHz; its third is
// the highest, so the column's frequency is 500.10 MHz.
TEST(HostCsvTest, AHeaderThenARowPerColumn) {
  SweepRecord record = Record();
  record.samples[1003] = 200;
  const LevelModel model = Model(record);
  LevelTrace held;
  held.fill(-12.345);
  CsvSweep sweep = CsvSweepOf(record, LevelsOf(model, record), model);
  sweep.maxHold = held;
  sweep.sweepNumber = 7;
  sweep.time = "2025-03-07T09:05:03";
  const std::vector<std::string> lines = LinesOf(SweepCsv(sweep));
  ASSERT_EQ(lines.size(), 14u + kColumns);
  EXPECT_EQ(lines[0], "# dsa98 sweep 7");
  EXPECT_EQ(lines[1], "# time 2025-03-07T09:05:03");
  EXPECT_EQ(lines[2], "# center_mhz 500");
  EXPECT_EQ(lines[3], "# span_mhz 100");
  EXPECT_EQ(lines[4], "# bias 400");
  EXPECT_EQ(lines[5], "# attuv 10");
  EXPECT_EQ(lines[6], "# attcs 20");
  EXPECT_EQ(lines[7], "# base_dat bias 400 attuv 10 attcs 20");
  EXPECT_EQ(lines[8], "# att_step_db 1.00");
  EXPECT_EQ(lines[9], "# level_offset_db 0.00");
  EXPECT_EQ(lines[10], "# scale: top line 0.0 dBm, 10 dB/div");
  EXPECT_EQ(lines[13], "column,frequency_mhz,start_mhz,stop_mhz,trace,level_dbm,max_hold_dbm");
  EXPECT_EQ(lines[14], "0,450.000,450.000,450.150,525,-79.99,-12.35");
  EXPECT_EQ(lines[14 + 250], "250,500.100,500.000,500.150,775,-63.71,-12.35");
  EXPECT_EQ(lines.back(), "500,550.000,550.000,550.150,1025,-47.43,-12.35");
}

// The levels are the input's: the display offset moves the scale's top line, not the levels; an
// attenuator's change is made up for, or said to be not; the level offset adds to both.
TEST(HostCsvTest, TheScaleAsItStoodAndTheLevelsAtTheInput) {
  SweepRecord record = Record();
  record.sweep.bias = 440;
  record.sweep.attUv = 15;
  const std::vector<std::string> lines = LinesOf(CsvOf(record, Model(record, 10)));
  EXPECT_EQ(lines[5], "# attuv 15");
  EXPECT_EQ(lines[9], "# level_offset_db 10.00");
  EXPECT_EQ(lines[10], "# scale: top line 25.0 dBm, 10 dB/div") << "10 dB of offset, 5 of ATTuv, 10 of bias";
  EXPECT_EQ(lines[11], "# level_dbm: the level at the RF input, from BASE.DAT's calibration");
  EXPECT_EQ(lines[14], "0,450.000,450.000,450.150,525,-64.99") << "-79.99 + 5 + 10";

  const LevelModel unknownStep(record.levelReference, LevelCalibration{}, record.plot);
  const std::vector<std::string> uncompensated = LinesOf(CsvOf(record, unknownStep));
  EXPECT_NE(uncompensated[11].find("uncompensated"), std::string::npos) << uncompensated[11];
  EXPECT_EQ(uncompensated[8], "# att_step_db unknown");
  EXPECT_EQ(uncompensated[14], "0,450.000,450.000,450.150,525,-79.99");
}

TEST(HostCsvTest, ACsvReadsBackAsAReferenceAtItsColumnsMiddles) {
  const SweepRecord record = Record();
  const ReferenceTrace reference = ParseReference(CsvOf(record, Model(record)), "old.csv");
  ASSERT_EQ(reference.mhz.size(), static_cast<std::size_t>(kColumns));
  EXPECT_DOUBLE_EQ(reference.mhz[250], 500.075);
  EXPECT_DOUBLE_EQ(reference.dbm[250], -63.71);
  EXPECT_EQ(reference.source, "old.csv");
  // A CSV of an earlier version: the column's first sample as frequency_mhz, level_db.
  const ReferenceTrace older =
      ParseReference("# dsa98 sweep 1\ncolumn,frequency_mhz,trace,level_db\n0,450.000,525,-79.99\n1,450.200,526,-79.93\n",
                     "older.csv");
  EXPECT_EQ(older.mhz, (std::vector<double>{450.0, 450.2}));
  EXPECT_EQ(older.dbm, (std::vector<double>{-79.99, -79.93}));
}

// A TEST.PRN holds trace values at the plan of its centre and span (500 MHz, span 100 MHz: 4
// samples of 50 kHz a column); their levels come with the run's BASE.DAT.
TEST(HostCsvTest, ATestPrnReadsBackAsAReference) {
  std::string prn = " 500\r\n 100\r\n 400\r\n\r\n";
  for (int i = 1; i <= 500; ++i) prn += (i == 250 ? " 1293" : " 525") + std::string("\r\n");
  ReferenceTrace reference = ParseReference(prn, "TEST.PRN");
  ASSERT_EQ(reference.mhz.size(), 500u);
  EXPECT_NEAR(reference.mhz[0], 450.275, 1e-9) << "column 1: 450.20 to 450.35 MHz";
  EXPECT_NEAR(reference.mhz[249], 500.075, 1e-9) << "column 250";
  EXPECT_TRUE(reference.dbm.empty()) << "no levels before the run's BASE.DAT";
  const SweepRecord record = Record();
  LevelsFromValues(reference, Model(record, 3));
  ASSERT_EQ(reference.dbm.size(), 500u);
  EXPECT_NEAR(reference.dbm[249], -29.99 + 3, 0.01);
  EXPECT_NEAR(reference.dbm[0], -79.99 + 3, 0.01);
  EXPECT_TRUE(reference.values.empty());
}

// Rows in any order are looked up by frequency; rows of the same frequency keep their order. A row
// without its frequency or level is named by its line.
TEST(HostCsvTest, TheRowsOfAReferenceAreTakenInTheOrderOfTheirFrequencies) {
  const ReferenceTrace reference =
      ParseReference("# dsa98 sweep 1\r\ncolumn,level_db,frequency_mhz\r\n1,-1,300\r\n2,-2,100\r\n\r\n"
                     "# note\r\n3,-3,200\r\n4,-4,100",
                     "mixed.csv");
  EXPECT_EQ(reference.mhz, (std::vector<double>{100, 100, 200, 300}));
  EXPECT_EQ(reference.dbm, (std::vector<double>{-2, -4, -3, -1}));
  try {
    ParseReference("column,frequency_mhz,level_db\n1,100,-1\n2,200\n", "short.csv");
    FAIL() << "accepted";
  } catch (const HostError& error) {
    EXPECT_STREQ(error.what(), "reference short.csv: line 3 has no frequency and level");
  }
}

TEST(HostCsvTest, AFileThatIsNeitherIsRefused) {
  for (const std::string& text : {std::string("hello\n"), std::string("column,trace\n1,2\n"),
                                  std::string(" 500\r\n 100\r\n 400\r\n\r\n 1\r\n")}) {
    try {
      ParseReference(text, "some.txt");
      FAIL() << "accepted: " << text;
    } catch (const HostError& error) {
      EXPECT_EQ(error.kind(), HostErrorKind::Input);
      EXPECT_NE(std::string(error.what()).find("some.txt"), std::string::npos) << error.what();
    }
  }
  testing::TempFolder folder;
  EXPECT_THROW(LoadReference(folder.path()), HostError) << "a folder";
  EXPECT_THROW(LoadReference(folder.path() / "missing.csv"), HostError);
}

TEST(HostOutputTest, AFileIsReplacedWholeKeepingItsPermissions) {
  testing::TempFolder folder;
  const auto path = folder.path() / "sweep.csv";
  ReplaceFile(path, "first\n");
  EXPECT_EQ(folder.Read("sweep.csv"), "first\n");
  ::chmod(path.c_str(), 0640);
  ReplaceFile(path, "second\n");
  EXPECT_EQ(folder.Read("sweep.csv"), "second\n");
  struct stat info {};
  ::stat(path.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1) << "no temporary file left behind";
}

TEST(HostOutputTest, WhatIsNoFileOfOursIsWrittenInPlaceAndKept) {
  testing::TempFolder folder;
  folder.Write("target.csv", "old\n");
  const auto link = folder.path() / "link.csv";
  std::filesystem::create_symlink(folder.path() / "target.csv", link);
  ReplaceFile(link, "through the link\n");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(folder.Read("target.csv"), "through the link\n");
  ReplaceFile("/dev/null", "nothing\n");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  // A FIFO that nobody reads is an error, not a wait.
  const auto fifo = folder.path() / "fifo.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(ReplaceFile(fifo, "x\n"), HostError);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_THROW(ReplaceFile(folder.path(), "x\n"), HostError) << "a folder";
  EXPECT_THROW(ReplaceFile(folder.path() / "no" / "such.csv", "x\n"), HostError);
}

TEST(HostOutputTest, ANewFileNeverReplacesOne) {
  testing::TempFolder folder;
  folder.Write("dsa98-20250307-090503.csv", "someone else's");
  std::tm time{};
  time.tm_year = 125, time.tm_mon = 2, time.tm_mday = 7, time.tm_hour = 9, time.tm_min = 5, time.tm_sec = 3;
  const std::string name = TimeStampedName(time, ".csv");
  EXPECT_EQ(name, "dsa98-20250307-090503.csv");
  EXPECT_EQ(WriteNewFileInFolder(folder.path(), name, "mine\n").filename(), "dsa98-20250307-090503-2.csv");
  EXPECT_EQ(folder.Read("dsa98-20250307-090503.csv"), "someone else's");
  EXPECT_EQ(folder.Read("dsa98-20250307-090503-2.csv"), "mine\n");
}

// A file size limit makes the write fail as a full disk does: the message names the file the
// user asked for, not the program's temporary, and nothing is left behind.
TEST(HostOutputTest, ANewFileThatCannotBeWrittenIsNamedAndLeavesNothing) {
  testing::TempFolder folder;
  std::string message;
  testing::WithFileSizeLimit(100, [&] {
    try {
      WriteNewFileInFolder(folder.path(), "dsa98-20250307-090503.csv", std::string(1000, 'x'));
    } catch (const HostError& error) {
      message = error.what();
    }
  });
  EXPECT_EQ(message, "cannot write " + (folder.path() / "dsa98-20250307-090503.csv").string() + ": " +
                         std::generic_category().message(EFBIG));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace dsa98
