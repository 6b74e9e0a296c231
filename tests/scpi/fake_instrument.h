// An Instrument that records what the engine asks of it and answers from fields the test sets.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scpi/instrument.h"

namespace dsa98::scpi::testing {

// Tests set the public fields directly and then drive a session over the object. Requests for work
// go through NewTicket, which logs them and hands out a number; State reports that number as done
// unless holdTickets was set when it was made. Finish then settles the held ones. An empty Refusal
// means success.
class FakeInstrument : public Instrument {
 public:
  std::string Identity() const override { return "dsa98,simulated,0,9.9"; }
  uint64_t Generation() const override { return generation; }
  std::optional<PlannedSweep> Planned() const override { return planned; }
  std::optional<double> SweepSeconds() const override { return sweepSeconds; }
  Refusal Attenuation(double& db) const override {
    if (!attenuationDb) return Error{ErrorCode::SettingsConflict, "step not known"};
    db = *attenuationDb;
    return std::nullopt;
  }
  int Points() const override { return 501; }

  // The entry is recorded in MHz, but planned, which is in hertz, stays as it was. A test that
  // needs the new plan has to write it itself.
  Ticket TypeEntry(double centerMHz, double spanMHz) override {
    entries.emplace_back(centerMHz, spanMHz);
    return NewTicket("entry");
  }
  // The flag changes at once, even when the ticket is held.
  Ticket SetContinuous(bool on) override {
    continuous = on;
    return NewTicket(on ? "continuous on" : "continuous off");
  }
  bool Continuous() const override { return continuous; }
  Ticket SweepOnce() override { return NewTicket("sweep"); }
  // Only logged: no other field is reset, so a change seen after a restart came from another call.
  Ticket Restart() override { return NewTicket("restart"); }
  Ticket SaveAndEnd() override { return NewTicket("save"); }
  Refusal TypeKeys(const std::string& keys, Ticket& ticket) override {
    ticket = NewTicket("keys " + keys);
    return std::nullopt;
  }
  TicketState State(Ticket ticket) const override {
    const auto found = states.find(ticket);
    // Tickets that were not held have no entry in the map, so an unknown number counts as done.
    return found == states.end() ? TicketState::Done : found->second;
  }

  Refusal Trace(TraceName name, TraceData& data) const override {
    if (name != TraceName::Live) return Error{ErrorCode::SettingsConflict, "that trace is off"};
    data.values = levels;
    return std::nullopt;
  }
  Refusal TraceFrequencies(TraceData& data) const override {
    data.values = frequencies;
    return std::nullopt;
  }
  Refusal Marker(int number, MarkerAction action, double hz) override {
    // Recorded before the number is judged, so refused calls are in the list too.
    markerCalls.push_back({number, action, hz});
    return number == 1 ? Refusal{} : Error{ErrorCode::SettingsConflict, "one marker"};
  }
  // The marker number is ignored here and in the next two methods: one marker stands for them all.
  Refusal SetMarkerMode(int, MarkerMode mode) override {
    marker.mode = mode;
    return std::nullopt;
  }
  Refusal SetMarkerReference(int, int reference) override {
    if (reference != 1) return Error{ErrorCode::SettingsConflict, "that marker is off"};
    marker.reference = reference;
    return std::nullopt;
  }
  Refusal ReadMarker(int, MarkerReading& reading) const override {
    reading = marker;
    return std::nullopt;
  }
  double LevelOffset() const override { return levelOffset; }
  Refusal SetLevelOffset(double db) override {
    levelOffset = db;
    return std::nullopt;
  }
  Refusal StoreTrace() override {
    ++stored;
    return std::nullopt;
  }
  Refusal HardCopy(Ticket& ticket) override {
    ticket = NewTicket("hardcopy");
    return std::nullopt;
  }

  // Tickets are done at once unless the test holds them.
  Ticket NewTicket(std::string what) {
    // Counting up first makes the first ticket 1.
    const Ticket ticket = ++lastTicket;
    actions.push_back(std::move(what));
    if (holdTickets) states[ticket] = TicketState::Pending;
    return ticket;
  }
  // Settles what is pending now with one state and leaves holdTickets alone, so later tickets are
  // held again.
  void Finish(TicketState state = TicketState::Done) {
    for (auto& [ticket, held] : states)
      if (held == TicketState::Pending) held = state;
    // Moves on even when nothing was pending.
    ++generation;
  }

  // The values agree with each other: 500 MHz with a span of 100 MHz runs from 450 to 550 MHz.
  std::optional<PlannedSweep> planned = PlannedSweep{500e6, 100e6, 450e6, 550e6, 200e3};
  uint64_t generation = 1;
  std::optional<double> sweepSeconds = 0.125;
  bool continuous = true;
  bool holdTickets = false;
  Ticket lastTicket = 0;
  std::map<Ticket, TicketState> states;
  std::vector<std::pair<double, double>> entries;
  std::vector<std::string> actions;
  struct MarkerCall {
    int number;
    MarkerAction action;
    double hz;
  };
  std::vector<MarkerCall> markerCalls;
  MarkerReading marker{true, 433.92e6, -20.25, MarkerMode::Position, 1, true};
  std::optional<double> attenuationDb = 10.0;
  // These values are exact in binary, so the replies print without rounding noise.
  std::vector<double> levels{-80.5, -20.25, 0.0};
  std::vector<double> frequencies{450e6, 450.2e6, 450.4e6};
  double levelOffset = 0;
  int stored = 0;
};

}  // namespace dsa98::scpi::testing
