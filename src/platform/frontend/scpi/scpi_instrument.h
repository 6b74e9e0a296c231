// The SCPI commands' Instrument on this program: the plan and trace of the last drawn sweep as a
// watch beside the host layer sees them, the host layer's traces and marker, and the SCPI
// operator's hands on the analyzer's turns.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "host/host_markers.h"
#include "host/host_sweep.h"
#include "model/sweep_observer.h"
#include "platform/frontend/scpi/scpi_operator.h"
#include "scpi/instrument.h"

namespace dsa98 {

class HostLayer;

// What the analyzer hands the host layer is handed on unchanged; the plan and the trace of the
// last drawn sweep are kept for the SCPI queries (a small copy: the settings, 501 values and the
// sweep's samples).
class SweepWatch : public SweepObserver {
 public:
  explicit SweepWatch(SweepObserver* next) : next_(next) {}
  void SweepStarting(const AnalyzerView& view) noexcept override;
  void ColumnDrawn(const AnalyzerView& view, int16_t column) noexcept override;
  void SweepDrawn(const AnalyzerView& view) noexcept override;
  void SweepsLeft() noexcept override;

  struct Last {
    SweepRecord record;  // with its samples, for the columns' frequencies
    uint64_t count = 0;
  };
  Last last() const;

 private:
  SweepObserver* next_;
  mutable std::mutex mutex_;
  Last last_;
};

class ScpiInstrument : public scpi::Instrument {
 public:
  // unit: "simulated" or "parallel port", for *IDN?.
  ScpiInstrument(std::string unit, const SweepWatch& watch, ScpiOperator& hands, HostLayer& host);

  std::string Identity() const override;
  uint64_t Generation() const override;
  std::optional<scpi::PlannedSweep> Planned() const override;
  std::optional<double> SweepSeconds() const override;
  scpi::Refusal Attenuation(double& db) const override;
  int Points() const override { return kColumns; }

  scpi::Ticket TypeEntry(double centerMHz, double spanMHz) override;
  scpi::Ticket SetContinuous(bool on) override { return hands_.SetContinuous(on); }
  bool Continuous() const override { return hands_.continuous(); }
  scpi::Ticket SweepOnce() override { return hands_.QueueSweep(); }
  scpi::Ticket Restart() override;
  scpi::Ticket SaveAndEnd() override { return hands_.QueueSave(); }
  scpi::Refusal TypeKeys(const std::string& keys, scpi::Ticket& ticket) override;
  scpi::TicketState State(scpi::Ticket ticket) const override { return hands_.State(ticket); }

  scpi::Refusal Trace(scpi::TraceName name, scpi::TraceData& levels) const override;
  scpi::Refusal TraceFrequencies(scpi::TraceData& hz) const override;

  scpi::Refusal Marker(int number, scpi::MarkerAction action, double hz) override;
  scpi::Refusal SetMarkerMode(int number, scpi::MarkerMode mode) override;
  scpi::Refusal SetMarkerReference(int number, int reference) override;
  scpi::Refusal ReadMarker(int number, scpi::MarkerReading& reading) const override;

  double LevelOffset() const override;
  scpi::Refusal SetLevelOffset(double db) override;
  scpi::Refusal StoreTrace() override;
  scpi::Refusal HardCopy(scpi::Ticket& ticket) override;

 private:
  // The planned centre and span as texts the prompts read back as the same values.
  std::optional<std::pair<std::string, std::string>> PlannedEntry() const;

  const std::string unit_;
  const SweepWatch& watch_;
  ScpiOperator& hands_;
  HostLayer& host_;
  // Each marker's mode: in delta mode it reads its difference to the host layer's R.
  std::array<scpi::MarkerMode, kMarkerCount> modes_{};
};

// The frequency of a single-precision MHz value in Hz as the analyzer shows it, with 7
// significant digits (the single next to 433.925 is 433925000 Hz, not 433925018).
double HzOfShownMHz(float mhz);

}  // namespace dsa98
