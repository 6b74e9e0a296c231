// The SCPI engine of one client: its lines in order, each command run against the Instrument,
// its replies, its error queue and status registers, its data format.
//
// A command never waits inside a call. One that needs what the analyzer has not done yet (*OPC?,
// *WAI, a query after a setting of the same client, a query before the first sweep) leaves the
// session waiting; the server calls Run again when the instrument's generation changes or the
// deadline passes. A wait lasts at most the :SYSTem:TIMeout (60 s unless set); then the command
// is dropped with -200 "Execution error;timed out" and the rest of its line with it.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scpi/instrument.h"
#include "scpi/scpi_format.h"
#include "scpi/scpi_parser.h"
#include "scpi/scpi_status.h"

namespace dsa98::scpi {

using SteadyTime = std::chrono::steady_clock::time_point;

inline constexpr double kDefaultTimeoutSeconds = 60.0;
// Lines a client may have waiting behind a command that waits; the server reads no more until
// the session takes them.
inline constexpr std::size_t kMaxQueuedLines = 16;

class Session {
 public:
  explicit Session(Instrument& instrument);

  // A line of the client, without its line end.
  void Take(std::string_view line);
  // An error found before the engine: a line too long, say.
  void Report(const Error& error);
  bool Full() const { return lines_.size() >= kMaxQueuedLines; }
  // Runs the commands it can. The replies are collected for TakeReplies.
  void Run(SteadyTime now);
  bool Waiting() const { return wait_.has_value(); }
  // When the wait gives up.
  std::optional<SteadyTime> Deadline() const;
  // The replies so far: one line (LF) for each line of the client that had queries.
  std::string TakeReplies();
  // The session as *RST leaves it.
  void Reset();

 private:
  struct Wait {
    SteadyTime deadline;
  };
  struct Line {
    std::string text;  // parsed when its turn comes, so that waiting lines cost their bytes only
    bool parsedYet = false;
    ParsedLine parsed;
    std::size_t next = 0;
    std::vector<std::string> replies;
  };
  struct EntryDraft {
    double centerMHz = 0, spanMHz = 0;
  };
  enum class Outcome : uint8_t { Done, Wait, DropLine };

  void RunLine(SteadyTime now);
  void EndLine();
  Outcome Execute(const Command& command, std::vector<std::string>& replies, SteadyTime now);
  Outcome ExecuteCommon(const Command& command, std::vector<std::string>& replies, SteadyTime now);
  Outcome ExecuteFrequency(const Command& command, std::vector<std::string>& replies, SteadyTime now);
  Outcome ExecuteMarker(const Command& command, std::vector<std::string>& replies, SteadyTime now);
  Outcome ExecuteData(const Command& command, std::vector<std::string>& replies, SteadyTime now);
  Outcome ExecuteSystem(const Command& command, std::vector<std::string>& replies, SteadyTime now);
  // A wait for this session's tickets (or for the first sweep): Done when there is nothing to
  // wait for, Wait otherwise.
  Outcome AwaitTickets(SteadyTime now);
  Outcome AwaitFirstSweep(SteadyTime now);
  Outcome StartWait(SteadyTime now);
  bool TicketsPending();
  void NoteCompletion();
  void FlushEntry();
  void Refuse(const Error& error) { status_.Push(error.code, error.detail); }
  // refusal: what the error queue says when the analyzer refuses it.
  void Track(Ticket ticket, const char* refusal = kTooMany) { tickets_.emplace_back(ticket, refusal); }
  static constexpr const char* kTooMany = "the analyzer has too many requests waiting";

  Instrument& instrument_;
  Status status_;
  std::deque<Line> lines_;
  std::optional<Wait> wait_;
  std::string replies_;
  // What this session typed that the analyzer has not done yet.
  std::vector<std::pair<Ticket, const char*>> tickets_;
  bool opcArmed_ = false;        // *OPC: set the event bit when the tickets are done
  std::optional<EntryDraft> draft_;  // frequency settings of the line, typed at its end
  std::optional<std::pair<EntryDraft, Ticket>> lastEntry_;
  DataFormat format_ = DataFormat::Ascii;
  ByteOrder order_ = ByteOrder::Normal;
  double timeoutSeconds_ = kDefaultTimeoutSeconds;
};

// The headers the engine knows, for the docs' list and the tests.
const HeaderTable& CommandTable();

}  // namespace dsa98::scpi
