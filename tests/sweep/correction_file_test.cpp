#include "sweep/correction_file.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/analyzer_state.h"
#include "runtime/program_end.h"
#include "support/case_names.h"
#include "support/sweep_rig.h"
#include "support/shipped_base_dat.h"

namespace dsa98 {
namespace {

using testing::NumberName;
using testing::ShippedBaseDat;
using testing::SweepRig;
using testing::TextName;

// A line with the 4-character field at `position` (1-based) replaced.
std::string WithField(std::string line, int position, const std::string& field) {
  if (field.size() != 4) ADD_FAILURE() << "field '" << field << "' is not 4 characters";
  line.replace(static_cast<size_t>(position - 1), 4, field);
  return line;
}

// The example first line: the shipped one (offset, two attenuators, 13 corrections of band 0, 13
// of band 1) with an offset of its own, 150, so that a test sees the offset come from this line.
std::string ExampleLine() { return WithField(ShippedBaseDat().firstLine, 1, " 150"); }

// The example line with the 4-character field at `position` (1-based) replaced.
std::string WithField(int position, const std::string& field) { return WithField(ExampleLine(), position, field); }

const CalTable::value_type& ShippedBand(int band) { return ShippedBaseDat().counts[band]; }

// What one run of LoadCorrectionFile left behind.
struct Outcome {
  std::optional<int> exitStatus;  // set when the program ended
  SweepSettings sweep;
  CalTable calTable;
  std::vector<Text> rows;  // text rows 1..25
  std::vector<CellPart> row9Parts;
  int16_t cursorRow = 0;
};

// Runs LoadCorrectionFile on a BASE.DAT of `bytes` (none: no file) with the command-line `tail`,
// the cursor where the start-up notices leave it (row 8, column 1).
Outcome Load(const std::optional<std::string>& bytes, std::vector<std::string> tail = {}) {
  SweepRig rig(std::move(tail));
  if (bytes) rig.folder.Write("BASE.DAT", *bytes);
  AnalyzerState& a = rig.state;
  a.calFileName = "BASE.DAT";
  rig.console.MoveCursor(8, 1);
  Outcome outcome;
  try {
    LoadCorrectionFile(rig.files, rig.console, a);
  } catch (const ProgramEndSignal& end) {
    outcome.exitStatus = end.status;
  }
  outcome.sweep = a.sweep;
  outcome.calTable = a.calTable;
  const Screen& screen = rig.console.screen();
  for (int row = 1; row <= kTextRows; ++row) outcome.rows.push_back(screen.RowText(row));
  for (int column = 1; column <= kTextColumns; ++column) outcome.row9Parts.push_back(screen.Cell(9, column).part);
  outcome.cursorRow = screen.cursorRow;
  return outcome;
}

int16_t FatalCodeOfLoading(const std::optional<std::string>& bytes) {
  try {
    Load(bytes);
  } catch (const FatalErrorSignal& error) {
    return CodeNumber(error.code);
  }
  return 0;
}

Text RowOf(const std::string& utf8) {
  Text text = SjisFromUtf8(utf8);
  return text + std::string(kTextColumns - text.size(), ' ');
}

TEST(CorrectionFile, ExampleLineLoadsTheOffsetAttenuatorsAndTable) {
  const Outcome o = Load(ExampleLine() + "\r\n");
  ASSERT_FALSE(o.exitStatus);
  EXPECT_EQ(o.sweep.bias, 150);
  EXPECT_EQ(o.sweep.attCs, ShippedBaseDat().attCs);
  EXPECT_EQ(o.sweep.attUv, ShippedBaseDat().attUv);
  EXPECT_EQ(o.calTable[0], ShippedBand(0));
  EXPECT_EQ(o.calTable[1], ShippedBand(1));
  EXPECT_EQ(o.rows[8], RowOf(""));
}

class WhatFollowsTheLine : public ::testing::TestWithParam<std::string> {};

TEST_P(WhatFollowsTheLine, ChangesNothing) {
  const Outcome o = Load(ExampleLine() + GetParam());
  ASSERT_FALSE(o.exitStatus);
  EXPECT_EQ(o.sweep.bias, 150);
  EXPECT_EQ(o.sweep.attUv, ShippedBaseDat().attUv);
  EXPECT_EQ(o.calTable[0], ShippedBand(0));
  EXPECT_EQ(o.calTable[1], ShippedBand(1));
}

INSTANTIATE_TEST_SUITE_P(CorrectionFile, WhatFollowsTheLine,
                         ::testing::Values("", "\r", "\r\n", "9999 123 ABC\r\n",
                                           "\r\n   0   0   0\r\nmore\r\n", std::string("\r\n\0\0", 4)),
                         [](const auto& info) { return TextName(info.param); });

TEST(CorrectionFile, MissingValuesShowTheMessageAndEndWithStatus3) {
  // Leading values and band 0 only: band 1 stays 0.
  const Outcome o = Load(ExampleLine().substr(0, 64) + "\r\n");
  ASSERT_TRUE(o.exitStatus);
  EXPECT_EQ(*o.exitStatus, kExitCorrectionFile);
  EXPECT_EQ(o.calTable[1], (std::array<int16_t, 16>{}));
  EXPECT_EQ(o.rows[7], RowOf(""));  // row 8: the empty row
  EXPECT_EQ(o.rows[8], RowOf("周波数特製補正データ [BASE.DAT] に０のデータがあるか、"));
  EXPECT_EQ(o.rows[9], RowOf("ファイルを読み込みむことができませんでした。"));
  EXPECT_EQ(o.rows[10], RowOf(""));
  EXPECT_EQ(o.rows[11], RowOf(""));
  EXPECT_EQ(o.cursorRow, 12);
  // Each double-byte character takes two cells: "周" in columns 1-2, the blank in 21, "[" in 22.
  EXPECT_EQ(o.row9Parts[0], CellPart::Lead);
  EXPECT_EQ(o.row9Parts[1], CellPart::Trail);
  EXPECT_EQ(o.row9Parts[20], CellPart::Single);
  EXPECT_EQ(o.rows[8][21], '[');
  EXPECT_EQ(o.rows[8].substr(22, 8), "BASE.DAT");
}

TEST(CorrectionFile, MessageRowTakesFiftyFourColumns) {
  const Outcome o = Load(std::string("\r\n"));
  ASSERT_TRUE(o.exitStatus);
  const Text& row = o.rows[8];
  EXPECT_NE(row[53], ' ');
  EXPECT_EQ(row.substr(54), std::string(26, ' '));
}

TEST(CorrectionFile, BandOneEntryTwelveIsNotTested) {
  const Outcome o = Load(WithField(113, "    ") + "\r\n");
  ASSERT_FALSE(o.exitStatus);
  EXPECT_EQ(o.calTable[1][12], 0);
}

struct FieldCase {
  int position;
  std::string field;
  std::optional<int16_t> loaded;  // none: the file is rejected
};

class FieldValues : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldValues, AreRoundedOrRejected) {
  const FieldCase& c = GetParam();
  const Outcome o = Load(WithField(c.position, c.field) + "\r\n");
  if (!c.loaded) {
    EXPECT_EQ(o.exitStatus, kExitCorrectionFile) << "field '" << c.field << "'";
    EXPECT_EQ(o.rows[9], RowOf("ファイルを読み込みむことができませんでした。"));
    return;
  }
  ASSERT_FALSE(o.exitStatus) << "field '" << c.field << "'";
  int16_t value = 0;
  if (c.position == 1) value = o.sweep.bias;
  if (c.position == 5) value = o.sweep.attCs;
  if (c.position == 9) value = o.sweep.attUv;
  if (c.position >= 13) {
    const int index = (c.position - 13) / 4;
    value = o.calTable[index / 13][index % 13];
  }
  EXPECT_EQ(value, *c.loaded) << "field '" << c.field << "'";
}

INSTANTIATE_TEST_SUITE_P(
    CorrectionFile, FieldValues,
    ::testing::Values(
        // Corrections: times 12 in double precision, then to the nearest int16, ties to even.
        FieldCase{25, " .04", std::nullopt}, FieldCase{25, "-.05", -1}, FieldCase{25, ".375", 4},
        FieldCase{25, ".125", 2}, FieldCase{25, "2730", 32760}, FieldCase{25, "-2E3", -24000},
        FieldCase{77, "1 2 ", 144}, FieldCase{77, "12AB", 144}, FieldCase{77, "1,5 ", 12},
        FieldCase{77, "ABCD", std::nullopt}, FieldCase{61, "    ", std::nullopt},
        // Beyond int16 the value cannot be held: the file is rejected, also in the untested entry.
        FieldCase{25, "2731", std::nullopt}, FieldCase{25, "-3E3", std::nullopt},
        FieldCase{113, "2731", std::nullopt}, FieldCase{113, "9E99", std::nullopt},
        // Leading values: no factor.
        FieldCase{9, " 1.5", 2}, FieldCase{9, " 0.5", std::nullopt}, FieldCase{5, "-3  ", -3},
        FieldCase{1, "9999", 9999}, FieldCase{1, "  -0", std::nullopt}),
    [](const auto& info) { return "Position" + NumberName(info.param.position) + "_" + TextName(info.param.field); });

TEST(CorrectionFile, FieldsAreCutByPositionAlone) {
  // Positions 9-12 hold "  10" and 13-16 "12.0" with no blank between them.
  const Outcome o = Load(WithField(WithField(9, "  10"), 13, "12.0") + "\r\n");
  EXPECT_EQ(o.sweep.attUv, 10);
  EXPECT_EQ(o.calTable[0][0], 144);
}

TEST(CorrectionFile, LineCutShortReadsItsLastFieldAsFarAsItGoes) {
  // 58 characters: the field at 57-60 has its two characters " 7" left of " 7.0".
  const Outcome o = Load(WithField(57, " 7.0").substr(0, 58) + "\r\n");
  EXPECT_EQ(o.calTable[0][11], 84);
  EXPECT_EQ(o.calTable[0][12], 0);
  EXPECT_EQ(o.exitStatus, kExitCorrectionFile);
}

struct OffsetCase {
  std::string firstField;
  std::string tail;
  std::optional<int16_t> bias;  // none: the file is rejected
};

class CommandLineOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(CommandLineOffset, ReplacesTheFileOffsetWithin100To999) {
  const OffsetCase& c = GetParam();
  const Outcome o = Load(WithField(1, c.firstField) + "\r\n", {c.tail});
  if (!c.bias) {
    EXPECT_EQ(o.exitStatus, kExitCorrectionFile) << "tail '" << c.tail << "'";
    return;
  }
  ASSERT_FALSE(o.exitStatus) << "tail '" << c.tail << "'";
  EXPECT_EQ(o.sweep.bias, *c.bias) << "tail '" << c.tail << "'";
}

INSTANTIATE_TEST_SUITE_P(
    CorrectionFile, CommandLineOffset,
    ::testing::Values(OffsetCase{"   0", "150", 150}, OffsetCase{"   0", "99", std::nullopt},
                      OffsetCase{"   0", "1000", std::nullopt}, OffsetCase{"   0", "abc", std::nullopt},
                      OffsetCase{" 400", "150.5", 150}, OffsetCase{" 400", "151.5", 152},
                      OffsetCase{" 400", "999.4", 400}, OffsetCase{" 400", "999", 999},
                      OffsetCase{" 400", "100", 100}, OffsetCase{" 400", "99.9", 400},
                      OffsetCase{" 400", "-150", 400}, OffsetCase{" 400", "1E300", 400},
                      OffsetCase{" 400", "", 400}),
    [](const auto& info) {
      return "File" + NumberName(std::stoi(info.param.firstField)) + "_Tail" + TextName(info.param.tail);
    });

TEST(CorrectionFile, BareLineFeedsStayInTheFirstLine) {
  // The first line runs on to the end of the file: the LF takes position 13 and every later field
  // moves one place; an LF inside a number is skipped by the scanner.
  const std::string line = WithField(WithField(WithField(WithField(9, "  10"), 13, "12.0"), 17, "11.5"), 21, "11.0");
  const Outcome o = Load(line.substr(0, 12) + "\n" + line.substr(12) + "\n");
  EXPECT_EQ(o.sweep.attUv, 10);
  EXPECT_EQ(o.calTable[0][0], 144);   // "\n12."
  EXPECT_EQ(o.calTable[0][1], 132);   // "011."
  EXPECT_EQ(o.calTable[0][2], 6132);  // "511."
}

TEST(CorrectionFile, MissingFileIsFatalError53WithoutTheMessage) {
  EXPECT_EQ(FatalCodeOfLoading(std::nullopt), 53);
}

TEST(CorrectionFile, EmptyFileIsFatalError62) { EXPECT_EQ(FatalCodeOfLoading(std::string()), 62); }

TEST(CorrectionFile, ShippedFileLoads) {
  const testing::BaseDatFigures& shipped = ShippedBaseDat();
  // One line of 29 fields and its CR LF.
  ASSERT_EQ(shipped.bytes, shipped.firstLine + "\r\n");
  const Outcome o = Load(shipped.bytes);
  ASSERT_FALSE(o.exitStatus);
  EXPECT_EQ(o.sweep.bias, shipped.bias);
  EXPECT_EQ(o.sweep.attCs, shipped.attCs);
  EXPECT_EQ(o.sweep.attUv, shipped.attUv);
  EXPECT_EQ(o.calTable, shipped.counts);
}

}  // namespace
}  // namespace dsa98
