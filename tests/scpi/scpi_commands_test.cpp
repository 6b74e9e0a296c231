// The SCPI engine over a fake instrument: every header in its long and short forms, optional
// nodes, suffixes, units, several commands in a line, and the error of each kind of bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scpi/scpi_session.h"
#include "scpi/fake_instrument.h"
#include "support/case_names.h"

namespace dsa98::scpi {
namespace {

using testing::FakeInstrument;

// A fixed time in place of the real clock. Timeouts are tested by adding to it, so no test has to
// sleep.
const SteadyTime kNow{};

// Take hands over the line, Run carries out what it can at that time, and TakeReplies fetches the
// output so far. A line that has to wait gives an empty string here; its reply comes from a later
// Run and TakeReplies.
std::string Exchange(Session& session, const std::string& line) {
  session.Take(line);
  session.Run(kNow);
  return session.TakeReplies();
}

// The error queue read out, codes only.
std::vector<int> ErrorCodes(Session& session) {
  std::vector<int> codes;
  // The limit ends the loop even if the queue never reported 0.
  for (int i = 0; i < 40; ++i) {
    const std::string reply = Exchange(session, "SYST:ERR?");
    // std::stoi stops at the comma, so -113,"..." becomes -113. It throws on an empty reply, so
    // the session must be able to answer at once.
    const int code = std::stoi(reply);
    if (code == 0) break;
    codes.push_back(code);
  }
  return codes;
}

// Leaving out errors means that the queue must be empty afterwards.
struct Case {
  const char* name;
  std::string line;
  std::string replies;          // what the client reads, line ends included
  std::vector<int> errors = {};  // the queue afterwards, oldest first
};

class CommandCase : public ::testing::TestWithParam<Case> {};

// Each case gets its own instrument and session, so no header path, format or queued error carries
// over. The replies are taken first because reading the queue sends further lines.
TEST_P(CommandCase, RepliesAndErrors) {
  FakeInstrument instrument;
  Session session(instrument);
  EXPECT_EQ(Exchange(session, GetParam().line), GetParam().replies);
  EXPECT_EQ(ErrorCodes(session), GetParam().errors);
}

// Replies within a line are joined by ";" and closed by one newline. A header without a leading
// colon continues from the path of the one before: in FREQ:CENT?;SPAN? the second is found under
// FREQ, while in INIT:CONT?;FORM? FORM is sought under INIT and gives -113. An error drops the
// rest of its line but keeps earlier replies, which is why FOO;*STB? answers nothing. A start of
// 600 MHz conflicts with the planned stop of 550 MHz, hence -221.
INSTANTIATE_TEST_SUITE_P(
    Scpi, CommandCase,
    ::testing::Values(
        Case{"Identity", "*IDN?", "dsa98,simulated,0,9.9\n"},
        Case{"CommonCommandLowerCase", "*idn?", "dsa98,simulated,0,9.9\n"},
        Case{"LongForm", ":SENSE:FREQUENCY:CENTER?", "500000000\n"},
        Case{"ShortForm", ":SENS:FREQ:CENT?", "500000000\n"},
        Case{"MixedCase", "sens:Freq:cEnTeR?", "500000000\n"},
        Case{"OptionalNodeLeftOut", "FREQ:SPAN?", "100000000\n"},
        Case{"StartAndStop", "FREQ:STAR?;STOP?", "450000000;550000000\n"},
        Case{"PathContinuesAfterSemicolon", "FREQ:CENT?;SPAN?", "500000000;100000000\n"},
        Case{"LeadingColonStartsAtRoot", "FREQ:CENT?;:SWE:POIN?", "500000000;501\n"},
        Case{"TypedHeaderSetsThePath", "FORM REAL;FORM:BORD SWAP;BORD?;:FORM?", "SWAP;REAL,32\n"},
        Case{"PathEndsAtALeaf", "INIT:CONT?;FORM?", "1\n", {-113}},
        Case{"CommonCommandKeepsThePath", "FREQ:CENT?;*OPC?;SPAN?", "500000000;1;100000000\n"},
        Case{"RelativeHeaderIsNotFromRoot", "FREQ:CENT?;SWE:POIN?", "500000000\n", {-113}},
        Case{"PartialShortFormIsUndefined", "FREQ:CEN?", "", {-113}},
        Case{"LongerThanLongFormIsUndefined", "FREQ:CENTERS?", "", {-113}},
        Case{"UnknownHeader", "FOO:BAR 1", "", {-113}},
        Case{"QueryOfASettingOnly", "*RST?", "", {-113}},
        Case{"SettingOfAQueryOnly", "*IDN", "", {-113}},
        Case{"OptionalDataNode", "TRAC:DATA? TRACE1;:TRAC? TRACE1", "-80.5,-20.25,0;-80.5,-20.25,0\n"},
        Case{"TraceWithoutName", "TRACE?", "-80.5,-20.25,0\n"},
        Case{"TraceFrequencies", "TRAC:X?", "450000000,450200000,450400000\n"},
        Case{"TraceThatIsOff", "TRAC? MAXH", "", {-221}},
        Case{"TraceUnknownName", "TRAC? TRACE7", "", {-224}},
        Case{"MarkerSuffixDefault", "CALC:MARK:X?;Y?", "433920000;-20.25\n"},
        Case{"MarkerSuffixOne", "CALC:MARKER1:STAT?", "1\n"},
        Case{"MarkerSuffixOutOfRange", "CALC:MARK5:X?", "", {-114}},
        Case{"SuffixOnANodeWithout", "CALC2:MARK:X?", "", {-113}},
        Case{"MarkerMode", "CALC:MARK:MODE DELT;MODE?", "DELT\n"},
        Case{"MarkerModeIllegal", "CALC:MARK:MODE SIDEWAYS", "", {-224}},
        Case{"MarkerReferenceOutOfRange", "CALC:MARK:REF 9", "", {-222}},
        Case{"MarkerReference", "CALC:MARK2:REF 1;REF?", "1\n"},
        Case{"MarkerReferenceTheInstrumentRefuses", "CALC:MARK:REF 3;REF?", "", {-221}},
        Case{"MarkerTheInstrumentRefuses", "CALC:MARK2:MAX", "", {-221}},
        Case{"StatusByteAfterAnError", "FOO;*STB?", "", {-113}},
        Case{"EventRegisterOfACommandError", "FOO", "", {-113}},
        Case{"SweepPoints", "SENS:SWE:POIN?", "501\n"},
        Case{"SweepTime", "SWE:TIME?", "0.125\n"},
        Case{"Attenuation", "INP:ATT?", "10\n"},
        Case{"ScpiVersion", "SYST:VERS?", "1999.0\n"},
        Case{"ErrorQueueLongForm", "SYSTEM:ERROR:NEXT?", "0,\"No error\"\n"},
        Case{"ErrorCount", "FOO;:SYST:ERR:COUN?", "", {-113}},
        Case{"ErrorMessageQuotesTheHeader", "FOO:\"BAR", "", {-102}},
        Case{"LevelOffsetLongPath", "DISPLAY:WINDOW:TRACE:Y:SCALE:RLEVEL:OFFSET 3.5DB;OFFS?", "3.5\n"},
        Case{"LevelOffsetShortPath", "DISP:TRAC:Y:RLEV:OFFS -2;OFFS?", "-2\n"},
        Case{"LevelOffsetWindowTwo", "DISP:WIND2:TRAC:Y:RLEV:OFFS 1", "", {-114}},
        Case{"LevelOffsetInHertz", "DISP:TRAC:Y:RLEV:OFFS 1HZ", "", {-131}},
        Case{"FormatReal", "FORM REAL,32;:FORM?", "REAL,32\n"},
        Case{"FormatRealWithoutLength", "FORM:DATA REAL;DATA?", "REAL,32\n"},
        Case{"FormatAscii", "FORM REAL;:FORM ASCII;:FORM?", "ASC\n"},
        Case{"FormatReal64", "FORM REAL,64", "", {-224}},
        Case{"FormatUnknown", "FORM HEX", "", {-224}},
        Case{"FormatAsNumber", "FORM 32", "", {-104}},
        Case{"ByteOrder", "FORM:BORD SWAP;BORD?;BORD NORM;BORD?", "SWAP;NORM\n"},
        Case{"ContinuousQuery", "INIT:CONT?", "1\n"},
        Case{"ContinuousOffAsNumber", "INIT:CONT 0;CONT?", "0\n"},
        Case{"ContinuousIllegalWord", "INIT:CONT MAYBE", "", {-224}},
        Case{"ContinuousMissing", "INIT:CONT", "", {-109}},
        Case{"CenterMissing", "FREQ:CENT", "", {-109}},
        Case{"CenterTwoValues", "FREQ:CENT 1,2", "", {-108}},
        Case{"QueryWithAParameter", "FREQ:CENT? 5", "", {-108}},
        Case{"CommonWithAParameter", "*CLS 1", "", {-108}},
        Case{"CenterAsWord", "FREQ:CENT LOTS", "", {-104}},
        Case{"CenterAsString", "FREQ:CENT '100'", "", {-104}},
        Case{"CenterWrongUnit", "FREQ:CENT 100DB", "", {-131}},
        Case{"CenterInfinite", "FREQ:CENT 1E999", "", {-222}},
        Case{"BlockData", "FREQ:CENT #15abcde", "", {-104}},
        Case{"NumbersRunTogether", "FREQ:CENT 1 0", "", {-102}},
        Case{"EmptyParameter", "FREQ:CENT ,", "", {-102}},
        Case{"EmptyCommandBetween", "*CLS;;*CLS", "", {-102}},
        Case{"TrailingSemicolon", "*IDN?;", "dsa98,simulated,0,9.9\n"},
        Case{"DoubleColon", "FREQ::CENT?", "", {-102}},
        Case{"HeaderStartsWithDigit", "1FREQ?", "", {-102}},
        Case{"UnclosedString", "SYST:KEY 'abc", "", {-102}},
        Case{"ControlByte", std::string("*IDN?\x01"), "", {-100}},
        Case{"ByteBeyondAscii", "*IDN?\xff", "", {-100}},
        Case{"ErrorDropsTheRestOfTheLine", "*IDN?;FOO;*IDN?", "dsa98,simulated,0,9.9\n", {-113}},
        Case{"BlankLine", "   ", ""},
        Case{"TimeoutInMilliseconds", "SYST:TIM 1500MS;TIM?", "1.5\n"},
        Case{"TimeoutZero", "SYST:TIM 0", "", {-222}},
        Case{"StartAboveStop", "FREQ:STAR 600MHZ", "", {-221}},
        Case{"EnableRegisterOutOfRange", "*ESE 256", "", {-222}},
        Case{"EnableRegister", "*ESE 36;*ESE?", "36\n"},
        Case{"KeysNotAString", "SYST:KEY 7", "", {-104}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The value is the text after the header, with its unit; the expected center is in MHz, as the
// instrument receives it.
struct UnitCase {
  const char* name;
  std::string value;
  double centerMHz;
};

class FrequencyUnit : public ::testing::TestWithParam<UnitCase> {};

TEST_P(FrequencyUnit, TypesTheCenterInMHz) {
  FakeInstrument instrument;
  Session session(instrument);
  Exchange(session, "FREQ:CENT " + GetParam().value);
  // An assertion, not an expectation, because the next lines index the first entry.
  ASSERT_EQ(instrument.entries.size(), 1u);
  // Compared with a tolerance of a few last places, since scaling to MHz may round.
  EXPECT_DOUBLE_EQ(instrument.entries[0].first, GetParam().centerMHz);
  EXPECT_DOUBLE_EQ(instrument.entries[0].second, 100.0);  // the planned span, typed again
  EXPECT_EQ(ErrorCodes(session), std::vector<int>{});
}

// In a frequency the M of MHZ is mega, although the MS of a timeout is milliseconds. The negative
// center is passed on without an error: refusing it is left to the instrument, and this one
// accepts it.
INSTANTIATE_TEST_SUITE_P(Scpi, FrequencyUnit,
                         ::testing::Values(UnitCase{"PlainHz", "433920000", 433.92},
                                           UnitCase{"Hz", "433920000HZ", 433.92},
                                           UnitCase{"KHzWithBlank", "433920 kHz", 433.92},
                                           UnitCase{"MHz", "433.92MHZ", 433.92},
                                           UnitCase{"MHzLowerCase", "433.92mhz", 433.92},
                                           UnitCase{"GHz", "1.5GHZ", 1500.0},
                                           UnitCase{"Exponent", "4.3392E8", 433.92},
                                           UnitCase{"ExponentAndUnit", "4.3392E2MHZ", 433.92},
                                           UnitCase{"PlusSign", "+1e9", 1000.0},
                                           UnitCase{"LeadingPoint", ".5GHZ", 500.0},
                                           UnitCase{"Negative", "-5MHZ", -5.0}),
                         [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

// What the instrument reads of a marker and of its attenuator, and what the queries answer.
TEST(ScpiReadings, MarkerAndAttenuatorQueries) {
  // The rows run in one loop and not as separate tests, so the name is printed with a failure to
  // tell which row it was.
  struct Reading {
    const char* name;
    MarkerReading marker;
    std::optional<double> attenuationDb;
    std::string line;
    std::string replies;
    std::vector<int> errors = {};
  };
  const MarkerReading delta{true, -2.6e6, -15.5, MarkerMode::Delta, 1, true};
  // With no reference, the mode can still be read but the level cannot: Y? gives -221 and no
  // reply.
  const MarkerReading deltaWithoutReference{true, 0, 0, MarkerMode::Delta, std::nullopt, false};
  // A marker in position mode reads its frequency without a reference; only REF? is refused.
  const MarkerReading position{true, 433.92e6, -20.25, MarkerMode::Position, std::nullopt, true};
  for (const Reading& r : {
           Reading{"DeltaReadsTheDifferences", delta, 10.0, "CALC:MARK2:MODE?;X?;Y?;REF?", "DELT;-2600000;-15.5;1\n"},
           Reading{"DeltaWithoutAReference", deltaWithoutReference, 10.0, "CALC:MARK:MODE?;Y?", "DELT\n", {-221}},
           Reading{"NoReferenceToName", position, 10.0, "CALC:MARK:X?;REF?", "433920000\n", {-221}},
           Reading{"AttenuatorInDb", position, 12.5, "INP:ATT?", "12.5\n"},
           Reading{"AttenuatorStepNotKnown", position, std::nullopt, "INP:ATT?", "", {-221}},
       }) {
    FakeInstrument instrument;
    instrument.marker = r.marker;
    instrument.attenuationDb = r.attenuationDb;
    Session session(instrument);
    EXPECT_EQ(Exchange(session, r.line), r.replies) << r.name;
    EXPECT_EQ(ErrorCodes(session), r.errors) << r.name;
  }
}

TEST(ScpiEntry, SettingsOfOneLineAreOneEntry) {
  FakeInstrument instrument;
  Session session(instrument);
  Exchange(session, "FREQ:CENT 100MHZ;SPAN 10MHZ");
  // The settings are gathered and typed together. Typed one by one they would leave two entries,
  // the first with the new center and the old span of 100 MHz.
  ASSERT_EQ(instrument.entries.size(), 1u);
  EXPECT_DOUBLE_EQ(instrument.entries[0].first, 100.0);
  EXPECT_DOUBLE_EQ(instrument.entries[0].second, 10.0);
}

// Start and stop are also gathered before typing: (400 + 600) / 2 is the center of 500, and 600 -
// 400 is the span of 200.
TEST(ScpiEntry, StartAndStopAreCenterAndSpan) {
  FakeInstrument instrument;
  Session session(instrument);
  Exchange(session, "FREQ:STAR 400MHZ;STOP 600MHZ");
  ASSERT_EQ(instrument.entries.size(), 1u);
  EXPECT_DOUBLE_EQ(instrument.entries[0].first, 500.0);
  EXPECT_DOUBLE_EQ(instrument.entries[0].second, 200.0);
}

TEST(ScpiEntry, AQueryBetweenSettingsTypesWhatCameBefore) {
  FakeInstrument instrument;
  // Held tickets keep the first entry unfinished while the rest of the line runs.
  instrument.holdTickets = true;
  Session session(instrument);
  Exchange(session, "FREQ:CENT 100MHZ;*IDN?;:FREQ:SPAN 20MHZ");
  ASSERT_EQ(instrument.entries.size(), 2u);
  // The query forces out what was gathered so far: the new center with the planned span of 100
  // MHz.
  EXPECT_EQ(instrument.entries[0], std::make_pair(100.0, 100.0));
  // The first entry is not yet planned: the second builds on it, not on the old plan.
  EXPECT_EQ(instrument.entries[1], std::make_pair(100.0, 20.0));
}

TEST(ScpiEntry, BeforeTheFirstSweepTheEntryStartsFromNothing) {
  FakeInstrument instrument;
  instrument.planned.reset();
  Session session(instrument);
  Exchange(session, "FREQ:CENT 500MHZ");
  ASSERT_EQ(instrument.entries.size(), 1u);
  // With no plan to take the missing half from, the span is typed as 0.
  EXPECT_EQ(instrument.entries[0], std::make_pair(500.0, 0.0));
}

TEST(ScpiWaits, OpcQueryAnswersWhenTheSweepIsDone) {
  FakeInstrument instrument;
  instrument.holdTickets = true;
  Session session(instrument);
  // *OPC? has no answer while the sweep's ticket is pending, so the whole reply is empty.
  EXPECT_EQ(Exchange(session, "INIT;*OPC?"), "");
  EXPECT_TRUE(session.Waiting());
  // A later line waits behind it.
  EXPECT_EQ(Exchange(session, "*IDN?"), "");
  // Finish only changes the instrument; the session notices at its next Run.
  instrument.Finish();
  session.Run(kNow);
  // One Run ends the wait and then carries out the queued line, with the replies in the order the
  // lines were sent.
  EXPECT_EQ(session.TakeReplies(), "1\ndsa98,simulated,0,9.9\n");
  EXPECT_FALSE(session.Waiting());
}

TEST(ScpiWaits, StatusQueriesNeverWait) {
  FakeInstrument instrument;
  instrument.holdTickets = true;
  Session session(instrument);
  // Plain *OPC does not wait, it only asks for a bit to be set later. The sweep is still pending,
  // so *STB? and *ESR? read 0, and the two settings queries answer as well.
  EXPECT_EQ(Exchange(session, "INIT;*OPC;*STB?;*ESR?;INIT:CONT?;:FORM?"), "0;0;1;ASC\n");
  instrument.Finish();
  EXPECT_EQ(Exchange(session, "*ESR?"), "1\n");  // the operation-complete bit
  EXPECT_EQ(Exchange(session, "*ESR?"), "0\n");  // read and cleared
}

TEST(ScpiWaits, AQueryAfterASettingSeesIt) {
  FakeInstrument instrument;
  instrument.holdTickets = true;
  Session session(instrument);
  // CENT? waits for the entry typed just before it; answering now would give the old center.
  EXPECT_EQ(Exchange(session, "FREQ:CENT 100MHZ;CENT?"), "");
  // The instrument does not plan by itself, so the test writes the new center before it lets the
  // ticket finish.
  instrument.planned->centerHz = 100e6;
  instrument.Finish();
  session.Run(kNow);
  EXPECT_EQ(session.TakeReplies(), "100000000\n");
}

TEST(ScpiWaits, ARefusedEntryIsDataOutOfRange) {
  FakeInstrument instrument;
  instrument.holdTickets = true;
  Session session(instrument);
  // The line itself raises no error: the negative span is typed, and the refusal arrives later as
  // the state of its ticket.
  Exchange(session, "FREQ:SPAN -5MHZ");
  instrument.Finish(TicketState::Refused);
  // The part after the semicolon is the detail added to the standard message.
  EXPECT_EQ(Exchange(session, "SYST:ERR?"), "-222,\"Data out of range;the analyzer refused the entry\"\n");
}

TEST(ScpiWaits, WorkThatTheRunsEndLeftUndoneIsAnExecutionErrorAndOpcAnswers) {
  FakeInstrument instrument;
  instrument.holdTickets = true;
  Session session(instrument);
  EXPECT_EQ(Exchange(session, "FREQ:CENT 100MHZ;*OPC?"), "");
  instrument.Finish(TicketState::Ended);
  session.Run(kNow);
  // *OPC? still answers, so a client blocked on it is released; the lost work shows only in the
  // error queue.
  EXPECT_EQ(session.TakeReplies(), "1\n");
  EXPECT_EQ(Exchange(session, "SYST:ERR?"), "-200,\"Execution error;the analyzer's run has ended\"\n");
}

TEST(ScpiWaits, QueriesBeforeTheFirstSweepWaitForIt) {
  FakeInstrument instrument;
  // No ticket is involved in this wait: what holds the query back is the missing plan.
  instrument.planned.reset();
  Session session(instrument);
  EXPECT_EQ(Exchange(session, "TRAC?"), "");
  EXPECT_TRUE(session.Waiting());
  // Its mere presence is enough; the values play no part in the trace reply.
  instrument.planned = PlannedSweep{};
  session.Run(kNow);
  EXPECT_EQ(session.TakeReplies(), "-80.5,-20.25,0\n");
}

TEST(ScpiWaits, AWaitGivesUpAtTheTimeout) {
  FakeInstrument instrument;
  instrument.holdTickets = true;
  Session session(instrument);
  // The timeout is changed in the same line and already applies to the wait that follows it.
  session.Take("SYST:TIM 2;:INIT;*OPC?;*IDN?");
  session.Run(kNow);
  ASSERT_TRUE(session.Deadline().has_value());
  // The deadline counts from the time given to the Run in which the wait began.
  EXPECT_EQ(*session.Deadline(), kNow + std::chrono::seconds(2));
  session.Run(kNow + std::chrono::seconds(1));
  EXPECT_TRUE(session.Waiting());
  // Reaching the deadline exactly is enough; one second earlier the session was still waiting.
  session.Run(kNow + std::chrono::seconds(2));
  EXPECT_FALSE(session.Waiting());
  EXPECT_EQ(session.TakeReplies(), "");  // *OPC? and the rest of its line dropped
  instrument.Finish();
  // The sweep that finished late adds no stray 1: the error is the only reply.
  EXPECT_EQ(Exchange(session, "SYST:ERR?"), "-200,\"Execution error;timed out waiting for the analyzer\"\n");
}

TEST(ScpiStatus, QueueOverflowKeepsTheOldestAndSaysSo) {
  FakeInstrument instrument;
  Session session(instrument);
  // The count has to exceed kErrorQueueSize, or the queue would not overflow.
  for (int i = 0; i < 20; ++i) Exchange(session, "FOO" + std::to_string(i));
  const std::vector<int> codes = ErrorCodes(session);
  ASSERT_EQ(codes.size(), kErrorQueueSize);
  EXPECT_EQ(codes.front(), -113);
  // The last place tells of the overflow with -350, and the errors that came after it are lost.
  EXPECT_EQ(codes.back(), -350);
  EXPECT_EQ(Exchange(session, "SYST:ERR?"), "0,\"No error\"\n");
}

TEST(ScpiStatus, ClsEmptiesTheQueueAndTheEventRegister) {
  FakeInstrument instrument;
  Session session(instrument);
  Exchange(session, "FOO");
  // 36 is 4, for an error in the queue, plus 32, the summary of the event register. The summary
  // appears because *ESE 32 enables the command-error bit that FOO has set.
  EXPECT_EQ(Exchange(session, "*ESE 32;*STB?"), "36\n");  // error available, event summary
  // Both parts go: the empty queue drops the 4 and the cleared register drops the 32.
  EXPECT_EQ(Exchange(session, "*CLS;*STB?;*ESR?"), "0;0\n");
}

TEST(ScpiStatus, EventBitOfEachErrorClass) {
  FakeInstrument instrument;
  Session session(instrument);
  Exchange(session, "FOO");
  // Reading also clears the register; otherwise the next reading would be 48, both bits together.
  EXPECT_EQ(Exchange(session, "*ESR?"), "32\n");  // command error
  // A start of 900 MHz lies above the planned stop of 550 MHz, which is an execution error and not
  // a command error.
  Exchange(session, "FREQ:STAR 900MHZ");
  EXPECT_EQ(Exchange(session, "*ESR?"), "16\n");  // execution error
}

TEST(ScpiStatus, ErrorDetailIsPrintableAndQuoted) {
  FakeInstrument instrument;
  Session session(instrument);
  Exchange(session, "FREQ:CENT\"X");
  // The detail ends with the offending quote and leaves out the X. Inside a quoted reply that
  // quote is doubled, so together with the closing one there are three in a row.
  EXPECT_EQ(Exchange(session, "SYST:ERR?"), "-102,\"Syntax error;FREQ:CENT\"\"\"\n");
}

TEST(ScpiCommon, ResetTypesTheRestartAndTheFormatComesBack) {
  FakeInstrument instrument;
  Session session(instrument);
  // Moves all three settings off their defaults, so that the reset has something to undo.
  Exchange(session, "FORM REAL;FORM:BORD SWAP;INIT:CONT OFF");
  Exchange(session, "*RST");
  EXPECT_EQ(instrument.actions.back(), "restart");
  // Restart does not touch this flag in the fake, so the session must have switched continuous
  // mode on itself, and before the restart, since that is the last action logged.
  EXPECT_TRUE(instrument.continuous);
  EXPECT_EQ(Exchange(session, "FORM?;FORM:BORD?"), "ASC;NORM\n");
}

TEST(ScpiData, Real32BlockInBothByteOrders) {
  FakeInstrument instrument;
  // Two values of four bytes make a block of 8, so its header is #18: one length digit, then the
  // length.
  instrument.levels = {1.0, -2.0};
  Session session(instrument);
  // 1.0f is 3F800000, -2.0f is C0000000.
  EXPECT_EQ(Exchange(session, "FORM REAL,32;:TRAC?"), std::string("#18\x3F\x80\0\0\xC0\0\0\0\n", 12));
  // The format is still REAL from the line before, and only the byte order changes: each value now
  // starts with its least significant byte. The explicit length of 12 (3 for the header, 8 of
  // data, 1 newline) is needed because the literal contains zero bytes, where a plain C string
  // would end.
  EXPECT_EQ(Exchange(session, "FORM:BORD SWAP;:TRAC?"), std::string("#18\0\0\x80\x3F\0\0\0\xC0\n", 12));
}

TEST(ScpiData, LongBlockCountsItsLengthDigits) {
  FakeInstrument instrument;
  instrument.levels.assign(501, 0.0);
  Session session(instrument);
  const std::string reply = Exchange(session, "FORM REAL;:TRAC?");
  // 501 values of 4 bytes are 2004 bytes, and that number has four digits, hence #4 before it.
  EXPECT_EQ(reply.substr(0, 6), "#42004");
  EXPECT_EQ(reply.size(), 6u + 2004u + 1u);
}

TEST(ScpiSystem, KeysAndSaveAreTyped) {
  FakeInstrument instrument;
  Session session(instrument);
  Exchange(session, "SYST:KEY \"U\";:SYST:EXIT:SAVE");
  ASSERT_EQ(instrument.actions.size(), 2u);
  // The quotes belong to the command's syntax and are not typed as keys.
  EXPECT_EQ(instrument.actions[0], "keys U");
  EXPECT_EQ(instrument.actions[1], "save");
}

TEST(ScpiSystem, ManyCommandsInOneLine) {
  FakeInstrument instrument;
  Session session(instrument);
  std::string line;
  for (int i = 0; i < 10000; ++i) line += "*OPC?;";
  const std::string reply = Exchange(session, line);
  // Each answer is a 1 followed by a semicolon, except the last, which is followed by the newline:
  // 2 bytes for each of the 10000. The trailing semicolon adds no empty reply.
  EXPECT_EQ(reply.size(), 2u * 10000u);
  EXPECT_EQ(reply.back(), '\n');
}

}  // namespace
}  // namespace dsa98::scpi
