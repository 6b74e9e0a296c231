// What the SCPI commands need of the program: the analyzer's plan and traces as the host layer
// last saw them, and an operator's hands on its prompts and keys.
//
// Whatever changes the analyzer is typed as an operator would type it (key 0 and the two entries,
// P and R, 9, 7), at the analyzer's own turns, and comes back as a ticket; the command's work is
// done when the ticket is no longer pending. The calls return at once: none waits for the
// analyzer's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scpi/scpi_status.h"

namespace dsa98::scpi {

// The plan of the last drawn sweep, in Hz.
struct PlannedSweep {
  double centerHz = 0, spanHz = 0, startHz = 0, stopHz = 0, stepHz = 0;
};

using Ticket = uint64_t;
// Ended: the analyzer's run ended (its end-of-run report is shown) before the request was done.
enum class TicketState : uint8_t { Pending, Done, Refused, Ended };

enum class TraceName : uint8_t { Live, MaxHold, MinHold, Average, Reference };

// One value per display column, of one drawn sweep.
struct TraceData {
  std::vector<double> values;
};

enum class MarkerAction : uint8_t { On, Off, ToPeak, NextPeak, NextPeakLeft, NextPeakRight, ToFrequency };
enum class MarkerMode : uint8_t { Position, Delta };

// In delta mode hz and db are the differences to the reference.
struct MarkerReading {
  bool on = false;
  double hz = 0;
  double db = 0;
  MarkerMode mode = MarkerMode::Position;
  std::optional<int> reference;  // the marker the reference was taken from, while there is one
  bool readable = true;          // false: in delta mode with no reference to read against
};

// A refusal of the program, with what the client should read in the error queue.
using Refusal = std::optional<Error>;

class Instrument {
 public:
  virtual ~Instrument() = default;

  // *IDN?: "dsa98,<unit>,0,<version>".
  virtual std::string Identity() const = 0;
  // Changes with every drawn sweep, with every ticket that ends and with every change of the
  // host layer's view; a waiting command looks again when it changes.
  virtual uint64_t Generation() const = 0;

  // Nothing before the first sweep has been drawn.
  virtual std::optional<PlannedSweep> Planned() const = 0;
  // Seconds the last whole sweep took on the analyzer's clock; nothing before there is one.
  virtual std::optional<double> SweepSeconds() const = 0;
  // The input attenuator in dB; refused when its dB per unit is not known.
  virtual Refusal Attenuation(double& db) const = 0;
  // The number of display columns, of every trace.
  virtual int Points() const = 0;

  // Key 0 (when the analyzer sweeps) and the two entries, in MHz as typed. Refused when the
  // analyzer asks for an entry again.
  virtual Ticket TypeEntry(double centerMHz, double spanMHz) = 0;
  // Off: P at the next key poll, and again after every sweep; on: R in the pause.
  virtual Ticket SetContinuous(bool on) = 0;
  virtual bool Continuous() const = 0;
  // One more whole sweep that starts after now (R in the pause, then P again).
  virtual Ticket SweepOnce() = 0;
  // Key 9, then the last entry typed again.
  virtual Ticket Restart() = 0;
  // Key 7 (or ? in the pause): TEST.PRN is written and the run ends.
  virtual Ticket SaveAndEnd() = 0;
  // Keys for the analyzer's next turn, as a key script's line types them.
  virtual Refusal TypeKeys(const std::string& keys, Ticket& ticket) = 0;
  virtual TicketState State(Ticket ticket) const = 0;

  // Nothing while that trace has no sweep (or is off); refusal says why.
  virtual Refusal Trace(TraceName name, TraceData& levels) const = 0;
  virtual Refusal TraceFrequencies(TraceData& hz) const = 0;

  virtual Refusal Marker(int number, MarkerAction action, double hz) = 0;
  virtual Refusal SetMarkerMode(int number, MarkerMode mode) = 0;
  virtual Refusal SetMarkerReference(int number, int reference) = 0;
  virtual Refusal ReadMarker(int number, MarkerReading& reading) const = 0;

  virtual double LevelOffset() const = 0;
  virtual Refusal SetLevelOffset(double db) = 0;

  // The host layer's CSV snapshot and its screenshots, written beside the analyzer.
  virtual Refusal StoreTrace() = 0;
  virtual Refusal HardCopy(Ticket& ticket) = 0;
};

}  // namespace dsa98::scpi
