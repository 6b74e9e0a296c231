// The analyst's host layer beside the analyzer: levels in dBm at the input, markers M1..M4 with
// a fixed reference, hold and average traces, a reference trace, a waterfall, the facts of the
// sweeps, the entry of start and stop, the CSV of every sweep and snapshots of it, help.
//
// Threads. The layer is made before the analyzer's thread starts and given back after it has
// ended. In between:
//   - the analyzer's thread shows it each plan, each drawn sweep (and, in sequential drawing,
//     each drawn column) as a SweepObserver, tells it whose turn it is (EntryTyping), takes the
//     entries it has for the prompts, and calls FinishWriting when the run ends;
//   - any thread may give it host commands (Apply, the marker calls, SetMarker, TakesKey,
//     ConsumedByHelp, SetLevelOffset), hand it a screen for the screenshots (QueueScreenshots, on
//     the thread that may read that screen), read the View, the version and the messages, and
//     add a note or a status;
//   - the layer's writers write its files on threads of their own (HostWriter) and add their
//     notes from there; its ticker moves the progress of a long sweep from a thread of its own;
//   - SetOnChange at any time; once it returns, the callback before it is not called any more.
// Everything the layer keeps is guarded by one mutex that each side holds only to copy, never for
// a file: the analyzer hands over copies and never waits for a drawing, a disk or a reader, and
// nothing the layer does reaches the analyzer. messages() and outputFailed() are whole once
// FinishWriting has returned; before that a writer may still add to them.
#pragma once

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "console/clock.h"
#include "console/keyboard.h"
#include "console/operator.h"
#include "console/screen.h"
#include "host/host_csv.h"
#include "host/host_keys.h"
#include "host/host_markers.h"
#include "host/host_sweep.h"
#include "host/host_ticker.h"
#include "host/host_traces.h"
#include "host/host_view.h"
#include "host/host_writer.h"
#include "host/strip_entry.h"
#include "model/level_model.h"
#include "model/sweep_observer.h"
#include "runtime/stop_flag.h"

namespace dsa98 {

// How the analyzer's sweeps pass on the wall clock, for the progress of the one under way.
struct SweepPace {
  enum class Kind {
    RealTime,  // the real clock, or the simulated unit paced at the real unit's sweep time
    Rate,      // --sweep-rate N: N sweeps a second at most
    Unpaced,   // as fast as the computer goes (headless on the virtual clock, --sweep-rate max)
  };
  Kind kind = Kind::Unpaced;
  double passSeconds = 25e-6;  // one busy-wait pass, for the time a plan's sweep takes
  double sweepsPerSecond = 0;  // Rate
};

struct HostSettings {
  int averageCount = 8;              // --average N
  std::filesystem::path csv;         // --csv FILE, replaced after every sweep; empty: none
  std::filesystem::path workdir;     // where the snapshots go
  bool waterfall = false;            // --waterfall
  bool window = false;               // the window's keys are named in the help
  std::optional<ReferenceTrace> reference;  // --reference FILE, shown from the start
  LevelCalibration levels;           // --att-step-db, --level-offset
  SweepPace pace;
  // The analyzer's clock, read on its thread only, for the time each sweep takes; none: the
  // steady clock.
  Clock* clock = nullptr;
  // The local time, for the CSV and the snapshots' names; tests set one of their own.
  std::function<std::tm()> now;
  // A CSV write that has to wait (a FIFO whose reader is slow) ends once this is set: the break.
  const StopFlag* stop = nullptr;
};

class HostLayer : public SweepObserver {
 public:
  explicit HostLayer(HostSettings settings);
  // Waits for the files handed to the writers, as FinishWriting does.
  ~HostLayer() override;

  // The analyzer's thread.
  void SweepStarting(const AnalyzerView& view) noexcept override;
  void ColumnDrawn(const AnalyzerView& view, int16_t column) noexcept override;
  void SweepDrawn(const AnalyzerView& view) noexcept override;
  void SweepsLeft() noexcept override;
  // The analyzer's turn begins or waits (from EntryTyping).
  void AnalyzerTurnBegins(Turn turn);
  // The strip's entry, once, for the analyzer's prompts.
  std::optional<TypedEntry> TakeEntry();
  // The run has ended: returns once every file handed over is written or has failed (a write
  // that waits for a reader ends with the break). A file asked for after this is written at
  // once, on the thread that asks.
  void FinishWriting();

  // Any thread. Screenshot is not the layer's to take: it needs the screen, which the front end
  // that shows it hands to QueueScreenshots (the input router sees to that).
  void Apply(HostCommand command);
  // The screenshots of the host key: the screen alone and with the layer as it is shown now, in
  // the work folder and told in the readout and the messages. The screen is copied; the pictures
  // are made and written by a writer, which then calls `written`, if given, with the path of the
  // screenshot of the screen alone, or with nothing when they could not be written.
  using ScreenshotsWritten = std::function<void(const std::optional<std::filesystem::path>& plain)>;
  void QueueScreenshots(const Screen& screen, ScreenshotsWritten written = nullptr);
  // The mouse in the plot: the active marker to this column.
  void SetMarker(int column);
  // Every key of the operator, the analyzer's and the host's, is first offered here: while the
  // help is shown it goes away and the key is taken (true); the front end then drops the key.
  bool ConsumedByHelp();
  // A typed key while the strip's entry is open is the entry's (true); else the analyzer's.
  bool TakesKey(const Key& key);

  // The markers 0..3 (M1..M4), for the host keys and lab scripts. A marker that is switched on
  // stands at the peak; the searches switch it on. False: there is no sweep yet, no such peak,
  // or the frequency lies outside the sweep.
  bool SetMarkerOn(int n, bool on);
  bool MarkerToPeak(int n);
  bool MarkerToNextPeak(int n, bool right);
  bool MarkerToNextLowerPeak(int n);
  bool SetMarkerMHz(int n, double mhz);
  // The reference R at marker n as it reads now; false when the marker is off.
  bool MakeReference(int n);
  void DropReference();
  // --level-offset, also while the run goes on: every level shown from now on.
  void SetLevelOffset(double db);
  double levelOffset() const;

  // The newest view. Made once after each change, by the first reader that asks; every reader
  // until the next change shares it.
  std::shared_ptr<const HostView> View() const;
  // The last whole sweep and its number, copied; false before the first.
  bool CopyLastSweep(SweepRecord& record, int64_t& number) const;
  // The CSV of the last whole sweep, as --csv writes it (timed now without --csv); empty before
  // the first.
  std::string LastSweepCsv() const;
  // Changes whenever View() would.
  uint64_t version() const { return version_.load(std::memory_order_acquire); }
  // Called after every change, on the thread that made it (a window's wake-up). It must not
  // call the layer.
  void SetOnChange(std::function<void()> onChange);

  // What was written and what could not be, a line each for stderr ("dsa98: ..."), and whether a
  // host output failed (the run then ends with status 2).
  void Note(const std::string& message, bool failed);
  // Only for the readout's last line, not for stderr.
  void ShowStatus(const std::string& message);
  std::vector<std::string> messages() const;
  bool outputFailed() const;
  // As given, but for the reference, which the layer holds as its reference trace.
  const HostSettings& settings() const { return settings_; }
  std::tm Now() const;

 private:
  // With the lock held: the state has changed. Then, without it, Told() tells the front end.
  void Touch();
  void Told();
  void SetStatus(std::string status);
  LevelModel Levels(const SweepRecord& record) const;
  void TakeLiveColumn(const AnalyzerView& view, int column);
  void TakeSweep(const AnalyzerView& view);
  void StartTracesAgain(bool samePlan);
  void Apply(HostCommand command, std::optional<HostWriter::Job>& snapshot);
  // The marker calls with the lock held; true when the marker moved.
  bool PlaceMarker(int n, int column);
  bool MarkerOnAtPeak(int n);
  bool MarkerToNextPeakLocked(int n, bool right);
  void MoveMarker(int by);
  void ToggleReference();
  void OpenEntry();
  std::optional<MarkerReading> ReadAt(int column) const;
  int64_t AnalyzerNanoseconds() const;
  std::optional<double> ExpectedSweepSeconds() const;
  void Tick();
  void AddWaterfallRow(const LevelTrace& levels, double topLineDbm, bool samePlan);
  void HandCsv();
  CsvSweep CsvOfLastSweep(const std::tm& time) const;
  std::optional<HostWriter::Job> CsvSnapshotJob();
  HostView MakeView() const;
  void ViewMarkers(HostView& v) const;
  void ViewSweepFacts(HostView& v) const;
  // The writers' side.
  void WriteNewestCsv() noexcept;
  void WriteCsvSnapshot(const CsvSweep& csv, const std::tm& time) noexcept;
  void WriteScreenshotsOf(const Screen& screen, const HostView& view, const std::tm& time,
                          const ScreenshotsWritten& written) noexcept;

  const HostSettings settings_;
  mutable std::mutex mutex_;
  std::atomic<uint64_t> version_{0};
  std::mutex onChangeMutex_;  // held while onChange_ is called or set
  std::function<void()> onChange_;

  // Guarded by mutex_.
  LevelCalibration calibration_;
  SweepRecord last_;      // the last whole sweep
  LevelTrace lastLevels_{};
  bool haveLast_ = false;
  SweepRecord live_;      // what the screen shows now: the last sweep, or the new one so far
  bool haveLive_ = false;
  int64_t sweeps_ = 0;
  int peakColumn_ = 0;
  MarkerSet markers_;
  HostTraces traces_;
  std::optional<ReferenceTrace> reference_;
  bool referenceOn_ = false;
  bool layerShown_ = true;
  bool helpShown_ = false;
  StripEntry entry_;
  std::optional<TypedEntry> entryToType_;
  AnalyzerTurn turn_ = AnalyzerTurn::Sweeping;
  // The time of the sweeps: on the analyzer's clock from the start of the last one to its end,
  // and on the wall clock since the one under way began.
  std::optional<int64_t> sweepStartNs_;  // of the sweep under way, once SweepStarting said so
  std::optional<double> lastSweepSeconds_;
  SweepSettings planUnderWay_{};
  bool underWay_ = false;
  std::chrono::steady_clock::time_point underWaySince_{};
  std::vector<WaterfallRow> waterfall_;  // newest first
  std::string status_;
  std::chrono::steady_clock::time_point statusSince_{};
  std::vector<std::string> messages_;
  bool outputFailed_ = false;
  std::tm lastSweepTime_{};  // when the last sweep was drawn, for its CSV
  bool csvDue_ = false;      // a CSV job is with the writer and has not copied the sweep yet
  bool csvStopped_ = false;  // --csv failed once; not tried again
  mutable std::shared_ptr<const HostView> view_;  // of viewVersion_
  mutable uint64_t viewVersion_ = 0;

  // Last, so that they are finished first: their jobs use everything above.
  // Once a second: the progress and the time left move on, and no more often, so that the
  // readout stands still in between.
  HostTicker ticker_{std::chrono::seconds(1), [this] { Tick(); }};
  HostWriter csvWriter_{HostWriter::Kind::Newest, std::chrono::milliseconds(50)};
  HostWriter fileWriter_{HostWriter::Kind::Queue};
};

}  // namespace dsa98
