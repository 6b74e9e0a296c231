/*
 * Checks the two steps of reading UTF-8: the sequence length told by a lead byte, and the decoding
 * of one scalar with the position where reading stops. Both are driven by tables that sit on the
 * edges of the valid ranges, and one case is repeated at compile time.
 */
#include "runtime/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/case_names.h"

namespace dsa98 {
namespace {

// A length of 0 means that the byte cannot start a sequence.
struct LeadCase {
  unsigned char lead;
  std::size_t length;
};

class Utf8Lead : public ::testing::TestWithParam<LeadCase> {};

TEST_P(Utf8Lead, StartsASequenceOfItsLength) { EXPECT_EQ(Utf8SequenceLength(GetParam().lead), GetParam().length); }

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Lead,
    ::testing::Values(LeadCase{0x00, 1}, LeadCase{0x7F, 1}, LeadCase{0x80, 0}, LeadCase{0xBF, 0},  // continuations
                      LeadCase{0xC0, 0}, LeadCase{0xC1, 0},  // only overlong forms start with these
                      LeadCase{0xC2, 2}, LeadCase{0xDF, 2}, LeadCase{0xE0, 3}, LeadCase{0xEF, 3}, LeadCase{0xF0, 4},
                      LeadCase{0xF4, 4}, LeadCase{0xF5, 0}, LeadCase{0xFF, 0}),  // beyond U+10FFFF
    [](const auto& info) { return "Byte" + testing::NumberName(int{info.param.lead}); });

struct ScalarCase {
  const char* name;
  std::string bytes;
  std::optional<uint32_t> scalar;
  std::size_t after;  // where the reading stops
};

class Utf8Scalar : public ::testing::TestWithParam<ScalarCase> {};

// The position is both input and output, and it is checked after failures too, because a caller
// resumes from it.
TEST_P(Utf8Scalar, ReadsOneSequence) {
  std::size_t at = 0;
  EXPECT_EQ(NextUtf8Scalar(GetParam().bytes, at), GetParam().scalar);
  EXPECT_EQ(at, GetParam().after);
}

// E5 91 A8 gives 0x5000 + 0x440 + 0x28 = 0x5468. A bad lead is passed so that a reading loop moves
// on, but a byte that breaks a sequence is left: after E3 81 the "z" can still be read as itself.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Scalar,
    ::testing::Values(ScalarCase{"Ascii", "A", 0x41, 1}, ScalarCase{"TwoBytes", "\xC3\xA9", 0xE9, 2},
                      ScalarCase{"ThreeBytes", "\xE5\x91\xA8", 0x5468, 3},
                      ScalarCase{"FourBytes", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
                      ScalarCase{"BadLeadIsPassed", "\xFFz", std::nullopt, 1},
                      ScalarCase{"BadContinuationIsNotPassed", "\xE3\x81z", std::nullopt, 2},
                      ScalarCase{"CutShort", "\xE3\x81", std::nullopt, 2},
                      ScalarCase{"Overlong", "\xE0\x80\xAF", std::nullopt, 3},
                      ScalarCase{"Surrogate", "\xED\xA0\x80", std::nullopt, 3},
                      ScalarCase{"BeyondTheLastScalar", "\xF4\x90\x80\x80", std::nullopt, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The same reading serves the literals of the sources, at compile time.
static_assert([] {
  // The lambda gives the position a variable to live in; a read out of bounds during constant
  // evaluation would not compile.
  std::size_t at = 0;
  return NextUtf8Scalar("\xE5\x91\xA8", at) == 0x5468u && at == 3;
}());

}  // namespace
}  // namespace dsa98
