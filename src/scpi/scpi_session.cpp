/*
 * Runs a client's lines against the Instrument without sleeping: Take queues a line, Run works
 * until the queue is empty or a command must wait, and TakeReplies hands over the finished text. A
 * waiting command stays at the head and is executed again from its start at the next Run, so waits
 * come before any call that changes the instrument and before any reply. Changes come back as
 * tickets, whose refusals reach the error queue when TicketsPending looks at them. Frequency
 * settings gather in a draft that is typed as one entry.
 */
#include "scpi/scpi_session.h"

#include <algorithm>
#include <cmath>

namespace dsa98::scpi {

namespace {

// Ties a row of Headers to the code that runs it. A new id needs its row there and a case in
// Execute; without the latter it falls to ExecuteData, which ends an id it does not know without a
// reply or an error.
enum Id : int {
  Idn, Rst, Cls, Esr, Ese, Stb, Sre, Opc, Wai,
  FreqCenter, FreqSpan, FreqStart, FreqStop,
  InitContinuous, InitImmediate,
  TraceValues, TraceX, FormatData, FormatBorder,
  MarkerState, MarkerMax, MarkerMaxNext, MarkerMaxLeft, MarkerMaxRight, MarkerX, MarkerY, MarkerModeId,
  MarkerReference,
  InputAttenuation, LevelOffsetId, SweepPoints, SweepTime,
  SystemError, SystemErrorCount, SystemVersion, SystemTimeout, SystemExitSave, SystemKey,
  StoreTrace, HardCopy,
};

// The two flags are settable and queryable, in that order. A form that is not flagged is reported
// as an undefined header, so the Execute functions need not test for a query of *RST or a setting
// of *IDN.
const std::vector<CommandHeader>& Headers() {
  static const std::vector<CommandHeader> headers = {
      {"*IDN", Idn, false, true},
      {"*RST", Rst, true, false},
      {"*CLS", Cls, true, false},
      {"*ESR", Esr, false, true},
      {"*ESE", Ese, true, true},
      {"*STB", Stb, false, true},
      {"*SRE", Sre, true, true},
      {"*OPC", Opc, true, true},
      {"*WAI", Wai, true, false},
      {"[SENSe]:FREQuency:CENTer", FreqCenter, true, true},
      {"[SENSe]:FREQuency:SPAN", FreqSpan, true, true},
      {"[SENSe]:FREQuency:STARt", FreqStart, true, true},
      {"[SENSe]:FREQuency:STOP", FreqStop, true, true},
      {"INITiate:CONTinuous", InitContinuous, true, true},
      {"INITiate[:IMMediate]", InitImmediate, true, false},
      {"TRACe[:DATA]", TraceValues, false, true},
      {"TRACe:X", TraceX, false, true},
      {"FORMat[:DATA]", FormatData, true, true},
      {"FORMat:BORDer", FormatBorder, true, true},
      {"CALCulate:MARKer#[:STATe]", MarkerState, true, true},
      {"CALCulate:MARKer#:MAXimum", MarkerMax, true, false},
      {"CALCulate:MARKer#:MAXimum:NEXT", MarkerMaxNext, true, false},
      {"CALCulate:MARKer#:MAXimum:LEFT", MarkerMaxLeft, true, false},
      {"CALCulate:MARKer#:MAXimum:RIGHt", MarkerMaxRight, true, false},
      {"CALCulate:MARKer#:X", MarkerX, true, true},
      {"CALCulate:MARKer#:Y", MarkerY, false, true},
      {"CALCulate:MARKer#:MODE", MarkerModeId, true, true},
      {"CALCulate:MARKer#:REFerence", MarkerReference, true, true},
      {"INPut:ATTenuation", InputAttenuation, false, true},
      {"DISPlay[:WINDow#]:TRACe#:Y[:SCALe]:RLEVel:OFFSet", LevelOffsetId, true, true},
      {"[SENSe]:SWEep:POINts", SweepPoints, false, true},
      {"[SENSe]:SWEep:TIME", SweepTime, false, true},
      {"SYSTem:ERRor[:NEXT]", SystemError, false, true},
      {"SYSTem:ERRor:COUNt", SystemErrorCount, false, true},
      {"SYSTem:VERSion", SystemVersion, false, true},
      {"SYSTem:TIMeout", SystemTimeout, true, true},
      {"SYSTem:EXIT:SAVE", SystemExitSave, true, false},
      {"SYSTem:KEY", SystemKey, true, false},
      {"MMEMory:STORe:TRACe", StoreTrace, true, false},
      {"HCOPy[:IMMediate]", HardCopy, true, false},
  };
  return headers;
}

// The SCPI standard this parser follows, for :SYSTem:VERSion?.
constexpr std::string_view kScpiVersion = "1999.0";
// The highest marker number, both as the suffix in a header and as the value of a reference.
constexpr int kMarkers = 4;
// One day. The bound also keeps the timeout well within what the steady clock's ticks can hold
// when StartWait converts it.
constexpr double kLongestTimeoutSeconds = 86400.0;

// A parameter check that failed: the command is not run.
struct BadParameter {
  Error error;
};
// Leaves the Execute function from any depth; RunLine catches it, records the error and drops the
// rest of the line, which is why the value helpers below return plain values.
[[noreturn]] void Bad(ErrorCode code, std::string detail) { throw BadParameter{Error{code, std::move(detail)}}; }

// A word against a mnemonic in its SCPI spelling ("MAXHold": MAXH or MAXHOLD).
bool WordIs(const std::string& word, std::string_view mnemonic) {
  // The word comes upper-cased from the parser, and just the two full spellings match: for
  // "MAXHold" these are MAXH and MAXHOLD, while MAXHO is neither.
  std::string shortForm, longForm;
  for (char c : mnemonic) {
    const bool lower = c >= 'a' && c <= 'z';
    longForm += lower ? static_cast<char>(c - 'a' + 'A') : c;
    if (!lower) shortForm += c;
  }
  return word == shortForm || word == longForm;
}

// Has to come before the helpers that read a parameter by its index, as NumberOf and WordOf do not
// check that it is there.
void ExpectCount(const Command& command, std::size_t least, std::size_t most) {
  if (command.parameters.size() < least) Bad(ErrorCode::MissingParameter, command.header);
  if (command.parameters.size() > most) Bad(ErrorCode::ParameterNotAllowed, command.header);
}

const Numeric& NumberOf(const Command& command, std::size_t at) {
  const auto* number = std::get_if<Numeric>(&command.parameters[at]);
  if (!number) Bad(ErrorCode::DataType, command.header + ": a number is expected");
  return *number;
}

// The parser turns a number beyond the double's range into infinity, and a unit's scale can do the
// same; both are stopped here before they reach the instrument.
double Finite(const Command& command, double value) {
  if (!std::isfinite(value)) Bad(ErrorCode::DataOutOfRange, command.header);
  return value;
}

double HzOf(const Command& command, std::size_t at) {
  const Numeric& number = NumberOf(command, at);
  double scale = 0;
  if (number.unit.empty() || number.unit == "HZ") scale = 1;
  else if (number.unit == "KHZ") scale = 1e3;
  else if (number.unit == "MHZ") scale = 1e6;
  else if (number.unit == "GHZ") scale = 1e9;
  else Bad(ErrorCode::InvalidSuffix, command.header + " " + number.unit);
  // Checked after the scaling, since 1E300GHZ is finite as typed but infinite in Hz.
  return Finite(command, number.value * scale);
}

double DbOf(const Command& command, std::size_t at) {
  const Numeric& number = NumberOf(command, at);
  if (!number.unit.empty() && number.unit != "DB") Bad(ErrorCode::InvalidSuffix, command.header + " " + number.unit);
  return Finite(command, number.value);
}

double SecondsOf(const Command& command, std::size_t at) {
  const Numeric& number = NumberOf(command, at);
  double scale = 0;
  if (number.unit.empty() || number.unit == "S") scale = 1;
  else if (number.unit == "MS") scale = 1e-3;
  else Bad(ErrorCode::InvalidSuffix, command.header + " " + number.unit);
  return Finite(command, number.value * scale);
}

// Rounds to the nearest whole number first, so 255.4 is taken as 255 where 255 is the limit. The
// range is checked while the value is still a double, because converting one that does not fit an
// int is undefined.
int IntegerOf(const Command& command, std::size_t at, int least, int most) {
  const Numeric& number = NumberOf(command, at);
  if (!number.unit.empty()) Bad(ErrorCode::InvalidSuffix, command.header + " " + number.unit);
  const double value = std::nearbyint(Finite(command, number.value));
  if (value < least || value > most) Bad(ErrorCode::DataOutOfRange, command.header);
  return static_cast<int>(value);
}

const std::string& WordOf(const Command& command, std::size_t at) {
  const auto* word = std::get_if<Word>(&command.parameters[at]);
  if (!word) Bad(ErrorCode::DataType, command.header + ": a word is expected");
  return word->text;
}

// ON, OFF, or a number that rounds to 0 (off) or not (on).
bool BooleanOf(const Command& command, std::size_t at) {
  if (const auto* word = std::get_if<Word>(&command.parameters[at])) {
    if (word->text == "ON") return true;
    if (word->text == "OFF") return false;
    Bad(ErrorCode::IllegalParameterValue, command.header + " " + word->text);
  }
  const Numeric& number = NumberOf(command, at);
  if (!number.unit.empty()) Bad(ErrorCode::InvalidSuffix, command.header + " " + number.unit);
  return std::nearbyint(Finite(command, number.value)) != 0;
}

// Without a parameter the live trace is meant. The parser splits suffixes off header nodes but not
// off words, so TRACE1 arrives here whole and is compared as it is.
TraceName TraceNameOf(const Command& command, std::size_t at) {
  if (command.parameters.size() <= at) return TraceName::Live;
  const std::string& word = WordOf(command, at);
  if (word == "TRACE1" || word == "TRACE") return TraceName::Live;
  if (WordIs(word, "MAXHold")) return TraceName::MaxHold;
  if (WordIs(word, "MINHold")) return TraceName::MinHold;
  if (WordIs(word, "AVERage")) return TraceName::Average;
  if (WordIs(word, "REFerence")) return TraceName::Reference;
  Bad(ErrorCode::IllegalParameterValue, command.header + " " + word);
}

// The table gives a 1 for a marker typed without a number, so CALC:MARK:X? reads marker 1.
int MarkerNumber(const Command& command) {
  const int number = command.suffixes.empty() ? 1 : command.suffixes.front();
  if (number < 1 || number > kMarkers) Bad(ErrorCode::HeaderSuffixOutOfRange, command.header);
  return number;
}

std::string Bit(bool on) { return on ? "1" : "0"; }

// Tells which commands may add to the draft; before any other command RunLine types the draft out.
// Queries do not count, so FREQ:CENT? after a setting asks for the plan that the setting leads to.
bool IsFrequencySetting(const Command& command) {
  return !command.query && (command.id == FreqCenter || command.id == FreqSpan || command.id == FreqStart ||
                            command.id == FreqStop);
}

}  // namespace

const HeaderTable& CommandTable() {
  static const HeaderTable table(Headers());
  return table;
}

Session::Session(Instrument& instrument) : instrument_(instrument) {}

// Just queues the line. It is parsed when its turn comes, and its errors enter the queue after
// those of the lines before it.
void Session::Take(std::string_view line) {
  Line taken;
  taken.text = line;
  lines_.push_back(std::move(taken));
}

void Session::Report(const Error& error) { Refuse(error); }

std::optional<SteadyTime> Session::Deadline() const {
  if (!wait_) return std::nullopt;
  return wait_->deadline;
}

// The swap leaves replies_ empty, so no reply is handed over twice.
std::string Session::TakeReplies() {
  std::string taken;
  taken.swap(replies_);
  return taken;
}

// Puts back the reply formats and nothing else: the timeout, the enable masks, the error queue and
// the tickets stay as they are.
void Session::Reset() {
  format_ = DataFormat::Ascii;
  order_ = ByteOrder::Normal;
}

// Looks at an armed *OPC twice: first for tickets that ended since the last call, so that the
// lines below already see the event bit, and last for an *OPC these lines armed with nothing left
// pending. A waiting line stays at the front and holds back those behind it, which keeps commands
// and replies in order.
void Session::Run(SteadyTime now) {
  NoteCompletion();
  while (!lines_.empty()) {
    RunLine(now);
    if (wait_) break;
  }
  NoteCompletion();
}

// *OPC: the event bit is set once everything typed before it is done.
void Session::NoteCompletion() {
  if (opcArmed_ && !TicketsPending()) {
    status_.SetEvent(kOperationComplete);
    opcArmed_ = false;
  }
}

// Runs the front line from where it stopped. It is parsed once, line.next marks the command to
// run, and the replies gathered so far stay in the line, so a call after a wait neither repeats a
// finished command nor loses its reply.
void Session::RunLine(SteadyTime now) {
  Line& line = lines_.front();
  if (!line.parsedYet) {
    line.parsed = ParseLine(line.text, CommandTable());
    line.parsedYet = true;
    // Swapping with an empty string gives the memory back, which clear() need not do; the parsed
    // commands hold their own copies of what they need.
    std::string().swap(line.text);
  }
  while (line.next < line.parsed.commands.size()) {
    const Command& command = line.parsed.commands[line.next];
    // FREQ:CENT 1MHZ;SPAN 2MHZ;*WAI types one entry with both values, and its ticket exists before
    // *WAI looks for pending ones. When a waiting command comes through here again the draft is
    // gone and the call does nothing.
    if (!IsFrequencySetting(command)) FlushEntry();
    Outcome outcome;
    try {
      outcome = Execute(command, line.replies, now);
    } catch (const BadParameter& bad) {
      Refuse(bad.error);
      outcome = Outcome::DropLine;
    }
    if (outcome == Outcome::Wait) {
      // StartWait has set wait_ whenever the outcome is Wait. The deadline is looked at after the
      // command had its try, so a command that can finish now does so even when its time is over.
      if (now < wait_->deadline) return;
      status_.Push(ErrorCode::Execution, "timed out waiting for the analyzer");
      outcome = Outcome::DropLine;
    }
    // The command is finished or given up, so the next one that waits gets a deadline of its own.
    wait_.reset();
    ++line.next;
    // The remaining commands are skipped, and so is a parse error further on in the line, but
    // EndLine still sends the replies of the commands before.
    if (outcome == Outcome::DropLine) {
      EndLine();
      return;
    }
  }
  // The commands before the malformed one have run by now, so the errors stand in the queue in the
  // order of the line.
  if (line.parsed.error) Refuse(*line.parsed.error);
  EndLine();
}

// Types a draft that the line's last settings left, so a draft does not outlive its line. The
// replies of one line become one message: two queries give "a;b" and a newline, and a line without
// replies sends nothing at all.
void Session::EndLine() {
  FlushEntry();
  Line& line = lines_.front();
  if (!line.replies.empty()) {
    for (std::size_t i = 0; i < line.replies.size(); ++i) {
      if (i > 0) replies_ += ';';
      replies_ += line.replies[i];
    }
    replies_ += '\n';
  }
  // Destroys the line, so the references that RunLine holds to it and to its command must not be
  // used after EndLine.
  lines_.pop_front();
}

// Looks at each ticket and forgets those that have ended, reporting a refusal or the end of the
// run on the way. As the ticket goes in the same pass, its error is pushed once. Some callers
// ignore the result and want just this reporting. The message is kept as a bare pointer, so it has
// to outlive the ticket, as a string literal does.
bool Session::TicketsPending() {
  std::erase_if(tickets_, [this](const std::pair<Ticket, const char*>& tracked) {
    const TicketState state = instrument_.State(tracked.first);
    if (state == TicketState::Refused) status_.Push(ErrorCode::DataOutOfRange, tracked.second);
    if (state == TicketState::Ended) status_.Push(ErrorCode::Execution, "the analyzer's run has ended");
    return state != TicketState::Pending;
  });
  return !tickets_.empty();
}

// The wait's deadline counts from its first look.
Session::Outcome Session::StartWait(SteadyTime now) {
  // A wait that is already running keeps its deadline when the command is tried again; a fresh one
  // at each look would put the timeout off without end. It also spans both stages of
  // AwaitFirstSweep, so the two together get one timeout.
  if (!wait_)
    wait_ = Wait{now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(timeoutSeconds_))};
  return Outcome::Wait;
}

Session::Outcome Session::AwaitTickets(SteadyTime now) {
  if (!TicketsPending()) return Outcome::Done;
  return StartWait(now);
}

// Tickets come first, so that a query after a setting does not read the plan from before it. Done
// means that Planned() holds a value, which ExecuteFrequency relies on when it dereferences it.
Session::Outcome Session::AwaitFirstSweep(SteadyTime now) {
  if (AwaitTickets(now) == Outcome::Wait) return Outcome::Wait;
  if (instrument_.Planned()) return Outcome::Done;
  return StartWait(now);
}

// Does nothing without a draft, so it may be called at any point. The values are remembered with
// their ticket, because the plan does not show them until the entry is done and a later setting
// may have to build on them.
void Session::FlushEntry() {
  if (!draft_) return;
  const Ticket ticket = instrument_.TypeEntry(draft_->centerMHz, draft_->spanMHz);
  lastEntry_ = std::make_pair(*draft_, ticket);
  Track(ticket, "the analyzer refused the entry");
  draft_.reset();
}

Session::Outcome Session::Execute(const Command& command, std::vector<std::string>& replies, SteadyTime now) {
  switch (command.id) {
    case Idn: case Rst: case Cls: case Esr: case Ese: case Stb: case Sre: case Opc: case Wai:
      return ExecuteCommon(command, replies, now);
    case FreqCenter: case FreqSpan: case FreqStart: case FreqStop:
      return ExecuteFrequency(command, replies, now);
    case MarkerState: case MarkerMax: case MarkerMaxNext: case MarkerMaxLeft: case MarkerMaxRight: case MarkerX:
    case MarkerY: case MarkerModeId: case MarkerReference:
      return ExecuteMarker(command, replies, now);
    case SystemError: case SystemErrorCount: case SystemVersion: case SystemTimeout: case SystemExitSave:
    case SystemKey:
      return ExecuteSystem(command, replies, now);
    default:
      return ExecuteData(command, replies, now);
  }
}

Session::Outcome Session::ExecuteCommon(const Command& command, std::vector<std::string>& replies, SteadyTime now) {
  const bool takesValue = !command.query && (command.id == Ese || command.id == Sre);
  ExpectCount(command, takesValue ? 1 : 0, takesValue ? 1 : 0);
  switch (command.id) {
    case Idn: replies.push_back(instrument_.Identity()); break;
    // Both steps are tracked, so a *WAI or *OPC? after *RST waits for the analyzer to be through
    // with them.
    case Rst:
      Reset();
      Track(instrument_.SetContinuous(true));
      Track(instrument_.Restart(), "the analyzer refused the entry");
      break;
    case Cls:
      // Tickets that have already failed report first and are then wiped with the rest; otherwise
      // their errors would turn up after the clearing. Tickets still pending stay tracked.
      TicketsPending();
      status_.Clear();
      opcArmed_ = false;
      break;
    case Esr:
      // Brings in the errors of tickets that ended since the last look, so the register read next
      // includes them. Nothing is waited for.
      TicketsPending();
      replies.push_back(std::to_string(status_.TakeEventRegister()));
      break;
    case Ese:
      if (command.query) replies.push_back(std::to_string(status_.eventEnable));
      else status_.eventEnable = static_cast<uint8_t>(IntegerOf(command, 0, 0, 255));
      break;
    case Sre:
      if (command.query) replies.push_back(std::to_string(status_.serviceEnable));
      else status_.serviceEnable = static_cast<uint8_t>(IntegerOf(command, 0, 0, 255));
      break;
    case Stb:
      TicketsPending();
      replies.push_back(std::to_string(status_.StatusByte()));
      break;
    case Opc:
      if (!command.query) {
        // The setting form just arms the flag and goes on; NoteCompletion sets the event bit. The
        // query form below holds the line instead and answers 1 when no ticket is pending.
        opcArmed_ = true;
        break;
      }
      if (AwaitTickets(now) == Outcome::Wait) return Outcome::Wait;
      replies.push_back("1");
      break;
    case Wai: return AwaitTickets(now);
  }
  return Outcome::Done;
}

// A query waits for a drawn sweep and answers from its plan in Hz. A setting changes the draft in
// MHz, the unit of the analyzer's prompt, and nothing is typed until FlushEntry.
Session::Outcome Session::ExecuteFrequency(const Command& command, std::vector<std::string>& replies, SteadyTime now) {
  if (command.query) {
    ExpectCount(command, 0, 0);
    if (AwaitFirstSweep(now) == Outcome::Wait) return Outcome::Wait;
    const PlannedSweep plan = *instrument_.Planned();
    const double hz = command.id == FreqCenter ? plan.centerHz
                      : command.id == FreqSpan ? plan.spanHz
                      : command.id == FreqStart ? plan.startHz
                                                : plan.stopHz;
    replies.push_back(HzText(hz));
    return Outcome::Done;
  }
  ExpectCount(command, 1, 1);
  const double mhz = HzOf(command, 0) / 1e6;
  // An entry always carries both center and span, so the value not given must come from somewhere.
  // An entry still pending is newer than the plan and goes first: with FREQ:CENT 100MHZ on one
  // line and FREQ:SPAN 2MHZ on the next, the old plan would bring back the old center. With no
  // plan either, the draft's defaults stand in.
  if (!draft_) {
    if (lastEntry_ && instrument_.State(lastEntry_->second) == TicketState::Pending) {
      draft_ = lastEntry_->first;
    } else if (const std::optional<PlannedSweep> plan = instrument_.Planned()) {
      draft_ = EntryDraft{plan->centerHz / 1e6, plan->spanHz / 1e6};
    } else {
      draft_ = EntryDraft{};
    }
  }
  EntryDraft& draft = *draft_;
  // Start and stop are worked out from center and span, and the one not set is held: center 100
  // and span 20 mean 90 to 110, so a start of 100 gives center 105 and span 10. Equal ends are
  // allowed and give span 0.
  const double start = draft.centerMHz - draft.spanMHz / 2, stop = draft.centerMHz + draft.spanMHz / 2;
  switch (command.id) {
    case FreqCenter: draft.centerMHz = mhz; break;
    case FreqSpan: draft.spanMHz = mhz; break;
    case FreqStart:
    case FreqStop: {
      const double newStart = command.id == FreqStart ? mhz : start;
      const double newStop = command.id == FreqStop ? mhz : stop;
      if (newStart > newStop) Bad(ErrorCode::SettingsConflict, command.header + ": start above stop");
      draft.centerMHz = (newStart + newStop) / 2;
      draft.spanMHz = newStop - newStart;
      break;
    }
  }
  return Outcome::Done;
}

// Queries read one MarkerReading and sort out what it cannot answer before they reply. Settings
// wait for pending tickets, then act at once through a call that returns its refusal directly, so
// no ticket is tracked for them.
Session::Outcome Session::ExecuteMarker(const Command& command, std::vector<std::string>& replies, SteadyTime now) {
  const int number = MarkerNumber(command);
  if (command.query) {
    ExpectCount(command, 0, 0);
    if (AwaitFirstSweep(now) == Outcome::Wait) return Outcome::Wait;
    MarkerReading reading;
    if (Refusal refusal = instrument_.ReadMarker(number, reading)) {
      Refuse(*refusal);
      return Outcome::DropLine;
    }
    // A marker that is off can still be asked for its state; its other values would mean nothing.
    if (!reading.on && command.id != MarkerState) {
      Refuse(Error{ErrorCode::SettingsConflict, "marker " + std::to_string(number) + " is off"});
      return Outcome::DropLine;
    }
    const bool readsValue = command.id == MarkerX || command.id == MarkerY;
    // The second half guarantees that the dereference of reading.reference below finds a value.
    // The mode can be asked for even without a reference.
    if ((readsValue && !reading.readable) || (command.id == MarkerReference && !reading.reference)) {
      Refuse(Error{ErrorCode::SettingsConflict, "there is no reference marker"});
      return Outcome::DropLine;
    }
    switch (command.id) {
      case MarkerState: replies.push_back(Bit(reading.on)); break;
      case MarkerX: replies.push_back(HzText(reading.hz)); break;
      case MarkerY: replies.push_back(NumberText(reading.db)); break;
      case MarkerModeId: replies.push_back(reading.mode == MarkerMode::Delta ? "DELT" : "POS"); break;
      case MarkerReference: replies.push_back(std::to_string(*reading.reference)); break;
    }
    return Outcome::Done;
  }
  const bool takesValue = command.id == MarkerState || command.id == MarkerX || command.id == MarkerModeId ||
                          command.id == MarkerReference;
  ExpectCount(command, takesValue ? 1 : 0, takesValue ? 1 : 0);
  // Lets earlier settings take effect first: in FREQ:CENT 1MHZ;:CALC:MARK:MAX the peak is looked
  // for after the entry is done. The parameter's count is checked before the wait, its value after
  // it.
  if (AwaitTickets(now) == Outcome::Wait) return Outcome::Wait;
  Refusal refusal;
  switch (command.id) {
    case MarkerState:
      refusal = instrument_.Marker(number, BooleanOf(command, 0) ? MarkerAction::On : MarkerAction::Off, 0);
      break;
    case MarkerMax: refusal = instrument_.Marker(number, MarkerAction::ToPeak, 0); break;
    case MarkerMaxNext: refusal = instrument_.Marker(number, MarkerAction::NextPeak, 0); break;
    case MarkerMaxLeft: refusal = instrument_.Marker(number, MarkerAction::NextPeakLeft, 0); break;
    case MarkerMaxRight: refusal = instrument_.Marker(number, MarkerAction::NextPeakRight, 0); break;
    case MarkerX: refusal = instrument_.Marker(number, MarkerAction::ToFrequency, HzOf(command, 0)); break;
    case MarkerModeId: {
      const std::string& word = WordOf(command, 0);
      // Both words are tested here because the choice below takes whatever is not DELTa as a
      // position.
      if (!WordIs(word, "POSition") && !WordIs(word, "DELTa"))
        Bad(ErrorCode::IllegalParameterValue, command.header + " " + word);
      refusal = instrument_.SetMarkerMode(number, WordIs(word, "DELTa") ? MarkerMode::Delta : MarkerMode::Position);
      break;
    }
    case MarkerReference: refusal = instrument_.SetMarkerReference(number, IntegerOf(command, 0, 1, kMarkers)); break;
  }
  if (refusal) {
    Refuse(*refusal);
    return Outcome::DropLine;
  }
  return Outcome::Done;
}

// Settings of the sweep are tracked and do not wait; what reads or stores measured data waits for
// the first drawn sweep. The formats live in the session and do not touch the instrument.
Session::Outcome Session::ExecuteData(const Command& command, std::vector<std::string>& replies, SteadyTime now) {
  switch (command.id) {
    case InitContinuous:
      if (command.query) {
        ExpectCount(command, 0, 0);
        replies.push_back(Bit(instrument_.Continuous()));
      } else {
        ExpectCount(command, 1, 1);
        Track(instrument_.SetContinuous(BooleanOf(command, 0)));
      }
      return Outcome::Done;
    case InitImmediate:
      ExpectCount(command, 0, 0);
      Track(instrument_.SweepOnce());
      return Outcome::Done;
    case TraceValues:
    case TraceX: {
      ExpectCount(command, 0, 1);
      // Read before the wait, so a wrong trace name is refused at once. TRACe:X checks the name
      // too, but its frequencies do not depend on it.
      const TraceName name = TraceNameOf(command, 0);
      if (AwaitFirstSweep(now) == Outcome::Wait) return Outcome::Wait;
      TraceData data;
      const Refusal refusal =
          command.id == TraceValues ? instrument_.Trace(name, data) : instrument_.TraceFrequencies(data);
      if (refusal) {
        Refuse(*refusal);
        return Outcome::DropLine;
      }
      replies.push_back(ListReply(data.values, format_, order_, command.id == TraceX));
      return Outcome::Done;
    }
    case FormatData:
      if (command.query) {
        ExpectCount(command, 0, 0);
        replies.push_back(format_ == DataFormat::Ascii ? "ASC" : "REAL,32");
        return Outcome::Done;
      }
      ExpectCount(command, 1, 2);
      if (WordIs(WordOf(command, 0), "ASCii")) {
        format_ = DataFormat::Ascii;
      } else if (WordOf(command, 0) == "REAL") {
        // The width may be left out. REAL,64 is refused here as an illegal value, while a width
        // above 1000 is already out of range in IntegerOf.
        if (command.parameters.size() == 2 && IntegerOf(command, 1, 0, 1000) != 32)
          Bad(ErrorCode::IllegalParameterValue, command.header + ": REAL is 32 bits here");
        format_ = DataFormat::Real32;
      } else {
        Bad(ErrorCode::IllegalParameterValue, command.header + " " + WordOf(command, 0));
      }
      return Outcome::Done;
    case FormatBorder:
      if (command.query) {
        ExpectCount(command, 0, 0);
        replies.push_back(order_ == ByteOrder::Normal ? "NORM" : "SWAP");
        return Outcome::Done;
      }
      ExpectCount(command, 1, 1);
      if (WordIs(WordOf(command, 0), "NORMal")) order_ = ByteOrder::Normal;
      else if (WordIs(WordOf(command, 0), "SWAPped")) order_ = ByteOrder::Swapped;
      else Bad(ErrorCode::IllegalParameterValue, command.header + " " + WordOf(command, 0));
      return Outcome::Done;
    case InputAttenuation:
      ExpectCount(command, 0, 0);
      if (AwaitFirstSweep(now) == Outcome::Wait) return Outcome::Wait;
      // A variable declared in the if lives on in its else branch, which is where db is read once
      // the instrument has filled it in.
      if (double db = 0; Refusal refusal = instrument_.Attenuation(db)) {
        Refuse(*refusal);
        return Outcome::DropLine;
      } else {
        replies.push_back(NumberText(db));
      }
      return Outcome::Done;
    case LevelOffsetId: {
      // One window and one trace are accepted. The table fills in 1 for a number or window not
      // typed, so DISP:TRAC:Y:RLEV:OFFS passes and TRAC2 does not.
      for (int suffix : command.suffixes)
        if (suffix != 1) Bad(ErrorCode::HeaderSuffixOutOfRange, command.header);
      if (command.query) {
        ExpectCount(command, 0, 0);
        replies.push_back(NumberText(instrument_.LevelOffset()));
        return Outcome::Done;
      }
      ExpectCount(command, 1, 1);
      if (Refusal refusal = instrument_.SetLevelOffset(DbOf(command, 0))) {
        Refuse(*refusal);
        return Outcome::DropLine;
      }
      return Outcome::Done;
    }
    case SweepPoints:
      ExpectCount(command, 0, 0);
      replies.push_back(std::to_string(instrument_.Points()));
      return Outcome::Done;
    case SweepTime:
      ExpectCount(command, 0, 0);
      if (AwaitFirstSweep(now) == Outcome::Wait) return Outcome::Wait;
      // A plan can be there before a whole sweep has been timed; the reply is then 0.
      replies.push_back(NumberText(instrument_.SweepSeconds().value_or(0.0)));
      return Outcome::Done;
    case StoreTrace:
    case HardCopy: {
      ExpectCount(command, 0, 0);
      if (AwaitFirstSweep(now) == Outcome::Wait) return Outcome::Wait;
      Ticket ticket = 0;
      Refusal refusal = command.id == StoreTrace ? instrument_.StoreTrace() : instrument_.HardCopy(ticket);
      if (refusal) {
        Refuse(*refusal);
        return Outcome::DropLine;
      }
      // The ticket is still 0 after StoreTrace, which has none to give, so there is nothing to
      // track for it.
      if (ticket != 0) Track(ticket);
      return Outcome::Done;
    }
  }
  return Outcome::Done;
}

Session::Outcome Session::ExecuteSystem(const Command& command, std::vector<std::string>& replies, SteadyTime now) {
  switch (command.id) {
    case SystemError:
    case SystemErrorCount:
      ExpectCount(command, 0, 0);
      // The refusal of a setting is known when its ticket ends, so FREQ:CENT 1MHZ;:SYST:ERR? waits
      // and then reports it. If the wait times out there is no reply, and the timeout itself joins
      // the queue.
      if (AwaitTickets(now) == Outcome::Wait) return Outcome::Wait;
      replies.push_back(command.id == SystemError ? status_.NextErrorReply() : std::to_string(status_.errorCount()));
      return Outcome::Done;
    case SystemVersion:
      ExpectCount(command, 0, 0);
      replies.emplace_back(kScpiVersion);
      return Outcome::Done;
    case SystemTimeout:
      if (command.query) {
        ExpectCount(command, 0, 0);
        replies.push_back(NumberText(timeoutSeconds_));
        return Outcome::Done;
      }
      ExpectCount(command, 1, 1);
      {
        const double seconds = SecondsOf(command, 0);
        // Zero is refused along with negative values. The new timeout counts for waits that start
        // later; 500MS arrives here as 0.5.
        if (seconds <= 0 || seconds > kLongestTimeoutSeconds) Bad(ErrorCode::DataOutOfRange, command.header);
        timeoutSeconds_ = seconds;
      }
      return Outcome::Done;
    case SystemExitSave:
      ExpectCount(command, 0, 0);
      // Comes back at once; a *WAI after it waits until the ticket is no longer pending.
      Track(instrument_.SaveAndEnd());
      return Outcome::Done;
    case SystemKey: {
      ExpectCount(command, 1, 1);
      // Keys must come in quotes: a bare word would reach this point upper-cased, and blanks or
      // ";" could not be typed at all.
      const auto* keys = std::get_if<String>(&command.parameters[0]);
      if (!keys) Bad(ErrorCode::DataType, command.header + ": a string is expected");
      Ticket ticket = 0;
      if (Refusal refusal = instrument_.TypeKeys(keys->text, ticket)) {
        Refuse(*refusal);
        return Outcome::DropLine;
      }
      Track(ticket);
      return Outcome::Done;
    }
  }
  return Outcome::Done;
}

}  // namespace dsa98::scpi
