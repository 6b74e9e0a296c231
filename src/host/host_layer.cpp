/*
 * Keeps a copy of the analyzer's sweeps and works markers, held traces, a reference, a waterfall
 * and output files from it. The analyzer's side reports through SweepStarting(), ColumnDrawn() and
 * SweepDrawn(); front ends change state through Apply() and the marker methods and draw from
 * View(). live_ is the picture with the newest columns laid in, last_ the newest whole sweep.
 * Shared state changes under mutex_, with Touch() before the lock goes, so that View() builds
 * anew, and Told() after it, so that the callback can ask for the view. Files are written by jobs
 * that work on copies without that lock.
 */
#include "host/host_layer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/host_help.h"
#include "host/host_picture.h"
#include "host/output_files.h"
#include "runtime/host_error.h"

namespace dsa98 {

namespace {

constexpr std::chrono::seconds kStatusShown{5};
// A sweep that takes longer than this shows how far it is.
constexpr double kProgressFromSeconds = 1.0;
constexpr double kScaleDb = kDbPerDivision * kScaleDivisions;

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::string IsoTime(const std::tm& time) {
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &time);
  return text;
}

// The level's place between the bottom edge and the top line of the scale it was measured on.
uint8_t WaterfallCode(double dbm, double topLineDbm) {
  const double share = std::clamp((dbm - (topLineDbm - kScaleDb)) / kScaleDb, 0.0, 1.0);
  // Codes run from 1 to 255: share 0 gives 1, share 0.5 gives 1 + 127 = 128, share 1 gives 255. No
  // level gets code 0.
  return static_cast<uint8_t>(1 + std::lround(share * 254));
}

std::optional<LevelTrace> CopyOf(const LevelTrace* trace) {
  if (!trace) return std::nullopt;
  return *trace;
}

// The passes of a sweep of this plan: the setup frame's wait, then for each sample the read
// start's wait and the delay after it.
double PlannedSweepSeconds(const SweepSettings& s, double passSeconds) {
  // A negative delay counts as 0. With delay 25 the setup takes 2 * 25 = 50 passes and each sample
  // 25 + floor(2.5) = 27.
  const double delay = std::max<int>(s.delayCount, 0);
  // The integer division drops the rest, so a step count below kLastColumn gives no samples and
  // leaves only the setup's passes.
  const double samples = double{kColumns} * std::max(s.stepCount / kLastColumn, 0);
  return (2 * delay + samples * (delay + std::floor(delay / 10))) * passSeconds;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

// The settings but the reference, which stays in `settings` for the layer to hold once: a large
// reference would take its room twice.
HostSettings AllButTheReference(HostSettings& settings) {
  HostSettings rest = std::move(settings);
  // Moving an optional leaves its source engaged with a moved-from value. The exchange empties
  // rest.reference for certain and puts the reference back into the caller's struct.
  settings.reference = std::exchange(rest.reference, std::nullopt);
  return rest;
}

}  // namespace

// The order counts: AllButTheReference() must run before the reference is moved out of the
// parameter. Members are initialised in the order of their declaration, so settings_ has to be
// declared before calibration_, traces_ and reference_, and reference_ before referenceOn_.
HostLayer::HostLayer(HostSettings settings)
    : settings_(AllButTheReference(settings)), calibration_(settings_.levels), traces_(settings_.averageCount),
      reference_(std::move(settings.reference)), referenceOn_(reference_.has_value()) {}

// Ticks and writers are ended here, before any member goes: the jobs handed to the writers hold
// this and use mutex_ and the status.
HostLayer::~HostLayer() {
  ticker_.Stop();
  FinishWriting();
}

// Wall clock time for file names and the CSV; how long sweeps take is measured with
// AnalyzerNanoseconds() instead.
std::tm HostLayer::Now() const { return settings_.now ? settings_.now() : LocalNow(); }

// The callback has a mutex of its own, held while it runs, so after this returns the former
// callback is no longer running. A callback must not call SetOnChange() or a method that ends in
// Told(), and must not throw, as the noexcept sweep methods call it outside their try.
void HostLayer::SetOnChange(std::function<void()> onChange) {
  std::lock_guard lock(onChangeMutex_);
  onChange_ = std::move(onChange);
}

// What the layer did last is shown for a while; the first sweep after that takes it away. It may
// name the user's files, which may hold anything.
void HostLayer::SetStatus(std::string status) {
  status_ = PrintableText(status);
  statusSince_ = std::chrono::steady_clock::now();
}

// Called under mutex_ with each change. View() compares this number with that of its cached view,
// so a change without it would stay unseen until the next one.
void HostLayer::Touch() { version_.fetch_add(1, std::memory_order_acq_rel); }

// Called without mutex_, because the callback may ask for View(), which takes it.
void HostLayer::Told() {
  std::lock_guard lock(onChangeMutex_);
  if (onChange_) onChange_();
}

LevelModel HostLayer::Levels(const SweepRecord& record) const { return LevelModelOf(record, calibration_); }

// Only differences of this value are used, so it does not matter where either clock starts
// counting.
int64_t HostLayer::AnalyzerNanoseconds() const {
  if (settings_.clock) return settings_.clock->Nanoseconds();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ---- The analyzer's side ----

void HostLayer::SweepStarting(const AnalyzerView& view) noexcept {
  bool progress = false;
  {
    std::lock_guard lock(mutex_);
    planUnderWay_ = view.sweep;
    sweepStartNs_ = AnalyzerNanoseconds();
    turn_ = AnalyzerTurn::Sweeping;
    // When one sweep follows another, TakeSweep() has already set this and the progress goes on
    // counting from the end of the sweep before. The count starts here only for the first sweep
    // and after a pause or prompt.
    if (!underWay_) {
      underWay_ = true;
      underWaySince_ = std::chrono::steady_clock::now();
    }
    const std::optional<double> expected = ExpectedSweepSeconds();
    progress = expected && *expected > kProgressFromSeconds;
    if (progress) Touch();
  }
  // The ticker and the callback are worked after the lock is released: Tick() and View() take
  // mutex_ themselves.
  ticker_.Want(progress);
  if (progress) Told();
}

void HostLayer::ColumnDrawn(const AnalyzerView& view, int16_t column) noexcept {
  try {
    std::lock_guard lock(mutex_);
    TakeLiveColumn(view, column);
    Touch();
  } catch (...) {
    // Only memory can fail here; the layer then misses a column.
  }
  Told();
}

// Lays one fresh column into live_, so the columns not yet drawn go on showing the sweep before.
// At the start and after SweepsLeft() there is no such sweep, and the whole view is copied once.
void HostLayer::TakeLiveColumn(const AnalyzerView& view, int column) {
  if (!haveLive_) {
    live_.Take(view);
    haveLive_ = true;
    return;
  }
  // These belong to the picture as a whole and are taken even for a column out of range; only the
  // trace and the samples need a valid index.
  live_.sweep = view.sweep;
  live_.plot = view.plot;
  live_.samplesPerColumn = view.samplesPerColumn;
  live_.levelReference = view.levelReference;
  if (column < 0 || column > kLastColumn) return;
  live_.trace[column] = view.trace[column];
  const int q = std::max<int>(view.samplesPerColumn, 0);
  // Sample 0 belongs to no column. With 2 samples per column, column 0 has samples 1 and 2, and
  // column 3 has 7 and 8: first = 7, end = 9.
  const std::size_t first = static_cast<std::size_t>(q) * column + 1;
  const std::size_t end = std::min(first + q, view.samples.size());
  if (live_.samples.size() < end) live_.samples.resize(end);
  std::copy(view.samples.begin() + first, view.samples.begin() + end, live_.samples.begin() + first);
}

void HostLayer::SweepDrawn(const AnalyzerView& view) noexcept {
  bool progress = false;
  try {
    bool handCsv = false;
    {
      std::lock_guard lock(mutex_);
      TakeSweep(view);
      if (!settings_.csv.empty() && !csvStopped_) {
        // Taken under the same lock as the sweep, so that the time in the CSV belongs to it.
        lastSweepTime_ = Now();
        // The writer copies the newest sweep when it comes to write: a sweep that comes before
        // that has nothing to hand over.
        handCsv = !csvDue_;
        // If sweeps 2 and 3 end while the job of sweep 1 still waits, they hand over nothing, and
        // that one job writes sweep 3.
        csvDue_ = true;
      }
      const std::optional<double> expected = ExpectedSweepSeconds();
      progress = expected && *expected > kProgressFromSeconds;
      Touch();
    }
    // Done after the lock, because HandCsv() takes mutex_ itself when the handing over fails.
    if (handCsv) HandCsv();
  } catch (...) {
    // Only memory can fail here; the layer then misses the sweep.
  }
  ticker_.Want(progress);
  Told();
}

void HostLayer::TakeSweep(const AnalyzerView& view) {
  // Has to come before last_.Take(), which overwrites the plan compared here. Without a last sweep
  // it is false, so the waterfall also starts again after SweepsLeft().
  const bool samePlan = haveLast_ && PlanKeyOf(last_.sweep) == PlanKeyOf(view.sweep);
  last_.Take(view);
  const LevelModel levels = Levels(last_);
  lastLevels_ = LevelsOf(levels, last_);
  haveLast_ = true;
  live_ = last_;
  haveLive_ = true;
  ++sweeps_;
  if (sweepStartNs_) lastSweepSeconds_ = static_cast<double>(AnalyzerNanoseconds() - *sweepStartNs_) * 1e-9;
  // Emptied so that a sweep without its own SweepStarting() keeps the former duration and is not
  // measured from an old start.
  sweepStartNs_.reset();
  // The next sweep is under way from here: at once on the real clock, after the pace otherwise.
  underWay_ = true;
  underWaySince_ = std::chrono::steady_clock::now();
  // The old status goes before the notes below are set, so that it cannot take a note of this
  // sweep with it.
  if (!status_.empty() && std::chrono::steady_clock::now() - statusSince_ > kStatusShown) status_.clear();
  peakColumn_ = HighestColumn(lastLevels_, last_.FirstBarColumn());
  if (reference_) LevelsFromValues(*reference_, levels);
  // The traces and the markers may both have something to tell of one sweep. There is a single
  // status line, so the notes are gathered first and joined with a comma.
  std::vector<std::string> notes;
  if (traces_.Add(lastLevels_, PlanKeyOf(last_.sweep))) notes.push_back("traces started again: new centre, span or band");
  if (const std::vector<std::string> gone = markers_.Follow(last_); !gone.empty())
    notes.push_back(Joined(gone) + " left the span");
  if (!notes.empty()) SetStatus(Joined(notes));
  if (settings_.waterfall) AddWaterfallRow(lastLevels_, levels.TopLineDbm(last_.sweep), samePlan);
}

void HostLayer::SweepsLeft() noexcept {
  {
    std::lock_guard lock(mutex_);
    // What was read off the sweeps is no longer on the screen; the markers keep their
    // frequencies for the sweeps to come.
    haveLast_ = false;
    // Only the flags are cleared; last_ and live_ keep their contents. A CSV job that is still
    // waiting can therefore write the finished sweep.
    haveLive_ = false;
    underWay_ = false;
    turn_ = AnalyzerTurn::Prompt;
    Touch();
  }
  ticker_.Want(false);
  Told();
}

void HostLayer::AnalyzerTurnBegins(Turn turn) {
  AnalyzerTurn now = AnalyzerTurn::Sweeping;
  switch (turn) {
    case Turn::KeyPoll: now = AnalyzerTurn::Sweeping; break;
    case Turn::Prompt: now = AnalyzerTurn::Prompt; break;
    case Turn::Pause: now = AnalyzerTurn::Pause; break;
    case Turn::KeyWait: now = AnalyzerTurn::KeyWait; break;
  }
  {
    std::lock_guard lock(mutex_);
    // A turn that repeats leaves before Touch() and Told(), so a run of key polls causes no
    // redraw.
    if (now == turn_) return;
    turn_ = now;
    // A pause or a prompt holds the sweeps; the next one starts when they go on.
    if (now != AnalyzerTurn::Sweeping) underWay_ = false;
    Touch();
  }
  // The ticker is only turned off here. SweepStarting() and SweepDrawn() turn it on, as they work
  // out how long the sweep will take.
  if (now != AnalyzerTurn::Sweeping) ticker_.Want(false);
  Told();
}

// Gives each finished entry out once: the exchange leaves nothing behind, so a second call cannot
// have it typed again.
std::optional<TypedEntry> HostLayer::TakeEntry() {
  std::lock_guard lock(mutex_);
  return std::exchange(entryToType_, std::nullopt);
}

// A job that could not be handed over (only memory can fail) is tried again after the next sweep.
void HostLayer::HandCsv() {
  try {
    csvWriter_.Hand([this] { WriteNewestCsv(); });
  } catch (...) {
    std::lock_guard lock(mutex_);
    // If the flag stayed set, SweepDrawn() would believe a job to be waiting and never hand one
    // over again.
    csvDue_ = false;
  }
}

void HostLayer::AddWaterfallRow(const LevelTrace& levels, double topLineDbm, bool samePlan) {
  // Rows of another plan would not line up with the columns: the waterfall starts again.
  if (!samePlan) waterfall_.clear();
  WaterfallRow row{};
  for (int i = 0; i < kColumns; ++i) row[i] = WaterfallCode(levels[i], topLineDbm);
  // The newest row comes first and the oldest falls off the end, so at most kWaterfallRows are
  // kept.
  waterfall_.insert(waterfall_.begin(), row);
  if (static_cast<int>(waterfall_.size()) > kWaterfallRows) waterfall_.pop_back();
}

// Needs mutex_ held and a finished sweep in last_. Everything is copied, so the result can be
// formatted and written after the lock is released.
CsvSweep HostLayer::CsvOfLastSweep(const std::tm& time) const {
  CsvSweep csv = CsvSweepOf(last_, lastLevels_, Levels(last_));
  csv.maxHold = CopyOf(traces_.trace(TraceKind::MaxHold));
  csv.minHold = CopyOf(traces_.trace(TraceKind::MinHold));
  csv.average = CopyOf(traces_.trace(TraceKind::Average));
  csv.sweepNumber = sweeps_;
  csv.time = IsoTime(time);
  return csv;
}

// Record and number are copied under one lock and so belong together. Without a finished sweep
// both are left as they were.
bool HostLayer::CopyLastSweep(SweepRecord& record, int64_t& number) const {
  std::lock_guard lock(mutex_);
  if (!haveLast_) return false;
  record = last_;
  number = sweeps_;
  return true;
}

std::string HostLayer::LastSweepCsv() const {
  std::lock_guard lock(mutex_);
  if (!haveLast_) return {};
  // The time of the sweep is taken only for --csv (the analyzer's thread has no clock to spare);
  // without it the CSV is timed when it is asked for.
  return SweepCsv(CsvOfLastSweep(settings_.csv.empty() ? Now() : lastSweepTime_));
}

void HostLayer::FinishWriting() {
  csvWriter_.Finish();
  fileWriter_.Finish();
}

// ---- The time of the sweeps ----

// How long the sweep under way takes on the wall clock: the last sweep's time when it had the
// same plan, else what the plan's passes take; none when the sweeps are not paced.
std::optional<double> HostLayer::ExpectedSweepSeconds() const {
  const SweepPace& pace = settings_.pace;
  switch (pace.kind) {
    case SweepPace::Kind::Unpaced: return std::nullopt;
    case SweepPace::Kind::Rate:
      // A rate of 0.5 gives 2 s, long enough to show progress; a rate of 4 gives 0.25 s, which is
      // not. The test also keeps a rate of 0 out of the division.
      if (pace.sweepsPerSecond > 0) return 1.0 / pace.sweepsPerSecond;
      return std::nullopt;
    case SweepPace::Kind::RealTime: break;
  }
  // Between sweeps no plan is under way, and the last sweep's stands in for it.
  const SweepSettings& plan = underWay_ ? planUnderWay_ : last_.sweep;
  if (haveLast_ && lastSweepSeconds_ && PlanKeyOf(last_.sweep) == PlanKeyOf(plan)) return lastSweepSeconds_;
  return PlannedSweepSeconds(plan, pace.passSeconds);
}

// Progress changes with the clock alone, so without a Touch() here View() would go on giving out
// its cached picture. When the sweep is held, has been left or is too short, the tick turns its
// own ticker off.
void HostLayer::Tick() {
  bool due = false;
  {
    std::lock_guard lock(mutex_);
    const std::optional<double> expected = ExpectedSweepSeconds();
    due = underWay_ && turn_ == AnalyzerTurn::Sweeping && expected && *expected > kProgressFromSeconds;
    if (due) Touch();
  }
  if (!due) {
    ticker_.Want(false);
    return;
  }
  Told();
}

// ---- The front ends' side ----

void HostLayer::Apply(HostCommand command) {
  // A screenshot needs the Screen, which this method is not given; it goes through
  // QueueScreenshots().
  if (command == HostCommand::Screenshot) return;
  std::optional<HostWriter::Job> snapshot;
  {
    std::lock_guard lock(mutex_);
    Apply(command, snapshot);
    Touch();
  }
  // Handed over without the lock: the writer's notes take it.
  if (snapshot) fileWriter_.Hand(std::move(*snapshot));
  Told();
}

// Runs under the lock of the public Apply(), so it must not call the public marker methods, which
// would take mutex_ again. A file to be written goes out through snapshot and is handed over after
// the lock.
void HostLayer::Apply(HostCommand command, std::optional<HostWriter::Job>& snapshot) {
  const int active = markers_.active();
  switch (command) {
    case HostCommand::Help: helpShown_ = !helpShown_; break;
    case HostCommand::MaxHold: traces_.Toggle(TraceKind::MaxHold); break;
    case HostCommand::MinHold: traces_.Toggle(TraceKind::MinHold); break;
    case HostCommand::Average: traces_.Toggle(TraceKind::Average); break;
    case HostCommand::StoreReference:
      // Without a finished sweep the key does nothing. A stored reference is shown at once, even
      // if the one before was switched off.
      if (haveLast_) {
        reference_ = ReferenceOf(last_, lastLevels_, "sweep " + std::to_string(sweeps_));
        referenceOn_ = true;
        SetStatus("reference: sweep " + std::to_string(sweeps_));
      }
      break;
    case HostCommand::Reference:
      if (reference_) referenceOn_ = !referenceOn_;
      else SetStatus("no reference yet: F5 keeps the sweep as one");
      break;
    case HostCommand::Clear:
      traces_.Clear();
      reference_.reset();
      referenceOn_ = false;
      markers_.Clear();
      waterfall_.clear();
      SetStatus("traces and markers cleared");
      break;
    case HostCommand::CsvSnapshot: snapshot = CsvSnapshotJob(); break;
    case HostCommand::NextPeakLeft: MarkerToNextPeakLocked(active, false); break;
    case HostCommand::NextPeakRight: MarkerToNextPeakLocked(active, true); break;
    case HostCommand::MarkerToPeak: MarkerOnAtPeak(active); break;
    case HostCommand::MarkerLeft: MoveMarker(-1); break;
    case HostCommand::MarkerRight: MoveMarker(1); break;
    case HostCommand::MarkerLeftTen: MoveMarker(-10); break;
    case HostCommand::MarkerRightTen: MoveMarker(10); break;
    case HostCommand::Marker1:
    case HostCommand::Marker2:
    case HostCommand::Marker3:
    case HostCommand::Marker4: {
      // Relies on Marker1 to Marker4 standing in a row in the enum: Marker3 gives 2.
      const int n = static_cast<int>(command) - static_cast<int>(HostCommand::Marker1);
      // The marker becomes the active one even when there is no sweep to place it on. One that is
      // already on keeps its place.
      markers_.Activate(n);
      if (!markers_.on(n)) MarkerOnAtPeak(n);
      break;
    }
    case HostCommand::MarkerOff:
      if (markers_.on(active)) {
        markers_.Remove(active);
        SetStatus(MarkerName(active) + " off");
      }
      break;
    case HostCommand::ReferenceMarker: ToggleReference(); break;
    case HostCommand::Entry: OpenEntry(); break;
    case HostCommand::Layer: layerShown_ = !layerShown_; break;
    case HostCommand::Screenshot: break;
  }
}

// The same key opens the entry and, pressed again, cancels it.
void HostLayer::OpenEntry() {
  if (entry_.open()) {
    entry_.Close();
    SetStatus("entry cancelled");
    return;
  }
  entry_.Open(StripEntry::Mode::StartStop);
}

// True means that the open entry has used the key, even if it refused or cancelled; false leaves
// the key to the caller. A finished entry waits in entryToType_ until TakeEntry() fetches it.
bool HostLayer::TakesKey(const Key& key) {
  {
    std::lock_guard lock(mutex_);
    if (!entry_.open()) return false;
    const StripEntry::Outcome outcome = entry_.Take(key);
    switch (outcome.kind) {
      case StripEntry::Outcome::Kind::Typing: break;
      case StripEntry::Outcome::Kind::Cancelled: SetStatus("entry cancelled"); break;
      case StripEntry::Outcome::Kind::Refused: SetStatus(outcome.plan.told); break;
      case StripEntry::Outcome::Kind::Done:
        entryToType_ = outcome.plan.typed;
        SetStatus("typing " + outcome.plan.told);
        break;
    }
    Touch();
  }
  Told();
  return true;
}

// ---- The markers ----

// A marker that moves takes away what the last search said of the marker before it.
bool HostLayer::PlaceMarker(int n, int column) {
  if (!haveLive_) return false;
  // The clamp lets callers pass a column beyond the edge: ten to the left of column 4 is -6 and
  // lands on the first bar column.
  markers_.Place(n, std::clamp(column, live_.FirstBarColumn(), kLastColumn), live_);
  markers_.Activate(n);
  // Found by the words MarkerToNextPeakLocked() puts into the status, so the two texts must change
  // together.
  if (status_.starts_with("no peak")) status_.clear();
  return true;
}

// peakColumn_ is that of the last whole sweep, hence the test of haveLast_. Where that is set
// haveLive_ is set too, so the placing then succeeds.
bool HostLayer::MarkerOnAtPeak(int n) {
  if (!haveLast_) return false;
  return PlaceMarker(n, peakColumn_);
}

bool HostLayer::MarkerToNextPeakLocked(int n, bool right) {
  if (!haveLive_) return false;
  const std::optional<int> at = markers_.ColumnIn(n, live_);
  // The search starts at the marker, or at the last sweep's peak when the marker has no column.
  // With neither it starts just outside the trace, at -1 going right or kColumns going left, so
  // that no column is left out.
  const int from = at.value_or(haveLast_ ? peakColumn_ : (right ? -1 : kColumns));
  const std::optional<int> next = NextPeak(LevelsOf(Levels(live_), live_), from, right, live_.FirstBarColumn());
  if (!next) {
    // Even when nothing is found the marker becomes the active one; its place stays as it was.
    markers_.Activate(n);
    SetStatus(std::string("no peak further ") + (right ? "right" : "left") + " of " + MarkerName(n));
    return false;
  }
  return PlaceMarker(n, *next);
}

// A marker that is not on yet starts at the peak.
void HostLayer::MoveMarker(int by) {
  if (!haveLive_) return;
  const int n = markers_.active();
  const std::optional<int> at = markers_.ColumnIn(n, live_);
  // Before a sweep has finished there is no peak, and the middle column serves. The step counts
  // from the starting place too: a peak at column 100 and a step of -1 put the marker on 99.
  PlaceMarker(n, at.value_or(haveLast_ ? peakColumn_ : kLastColumn / 2) + by);
}

void HostLayer::ToggleReference() {
  const int n = markers_.active();
  // Only the marker the reference was taken from drops it. With another marker active, the
  // reference is made anew from that one.
  if (markers_.reference() && markers_.reference()->fromMarker == n) {
    markers_.DropReference();
    SetStatus("reference marker R gone");
    return;
  }
  if (!markers_.on(n) && !MarkerOnAtPeak(n)) return;
  const std::optional<int> column = markers_.ColumnIn(n, live_);
  if (!column) return;
  markers_.MakeReference(n, *ReadAt(*column));
  SetStatus("reference marker R fixed where " + MarkerName(n) + " reads now");
}

void HostLayer::SetMarker(int column) {
  {
    std::lock_guard lock(mutex_);
    // Without a picture nothing has changed, so there is no new version and no redraw.
    if (!PlaceMarker(markers_.active(), column)) return;
    Touch();
  }
  Told();
}

bool HostLayer::SetMarkerOn(int n, bool on) {
  bool done = false;
  {
    std::lock_guard lock(mutex_);
    if (!on) {
      markers_.Remove(n);
      done = true;
    } else {
      markers_.Activate(n);
      // A marker that is on keeps its column and only becomes the active one. The result is false
      // when it was off and there is no finished sweep to take the peak from.
      done = markers_.on(n) || MarkerOnAtPeak(n);
    }
    Touch();
  }
  Told();
  return done;
}

bool HostLayer::MarkerToPeak(int n) {
  bool done = false;
  {
    std::lock_guard lock(mutex_);
    done = MarkerOnAtPeak(n);
    Touch();
  }
  Told();
  return done;
}

bool HostLayer::MarkerToNextPeak(int n, bool right) {
  bool done = false;
  {
    std::lock_guard lock(mutex_);
    done = MarkerToNextPeakLocked(n, right);
    Touch();
  }
  Told();
  return done;
}

bool HostLayer::MarkerToNextLowerPeak(int n) {
  bool done = false;
  {
    std::lock_guard lock(mutex_);
    const std::optional<int> at = markers_.ColumnIn(n, live_);
    if (haveLive_ && at) {
      const LevelTrace levels = LevelsOf(Levels(live_), live_);
      // The limit is the level the live picture has at the marker's column, so calling this again
      // from the new place looks for peaks lower still.
      if (const std::optional<int> next = NextLowerPeak(levels, levels[*at], live_.FirstBarColumn()))
        done = PlaceMarker(n, *next);
    }
    if (!done) SetStatus("no lower peak for " + MarkerName(n));
    Touch();
  }
  Told();
  return done;
}

bool HostLayer::SetMarkerMHz(int n, double mhz) {
  bool done = false;
  {
    std::lock_guard lock(mutex_);
    if (haveLive_) {
      if (const std::optional<int> column = ColumnAt(live_, mhz, kLastColumn / 2)) {
        // The marker gets the very frequency asked for, where PlaceMarker() goes by a column. A
        // frequency for which ColumnAt() finds no column changes nothing, and the result is false.
        markers_.PlaceAt(n, mhz, *column);
        markers_.Activate(n);
        done = true;
      }
    }
    Touch();
  }
  Told();
  return done;
}

// Unlike ToggleReference(), this neither drops a reference that came from the same marker nor
// turns a marker on: without a column in the picture the result is false.
bool HostLayer::MakeReference(int n) {
  bool done = false;
  {
    std::lock_guard lock(mutex_);
    if (const std::optional<int> column = haveLive_ ? markers_.ColumnIn(n, live_) : std::nullopt) {
      markers_.MakeReference(n, *ReadAt(*column));
      done = true;
    }
    Touch();
  }
  Told();
  return done;
}

void HostLayer::DropReference() {
  {
    std::lock_guard lock(mutex_);
    markers_.DropReference();
    Touch();
  }
  Told();
}

void HostLayer::SetLevelOffset(double db) {
  {
    std::lock_guard lock(mutex_);
    calibration_.offsetDb = db;
    // The view works its levels out from calibration_ each time it is built, but lastLevels_ is
    // stored and goes into the CSV and new references, so it is computed again here.
    if (haveLast_) lastLevels_ = LevelsOf(Levels(last_), last_);
    Touch();
  }
  Told();
}

double HostLayer::levelOffset() const {
  std::lock_guard lock(mutex_);
  return calibration_.offsetDb;
}

// ---- Help, files, notes ----

bool HostLayer::ConsumedByHelp() {
  {
    std::lock_guard lock(mutex_);
    // False tells the caller that no help was open and the key is still to be used. Otherwise the
    // key is spent on closing the help.
    if (!helpShown_) return false;
    helpShown_ = false;
    Touch();
  }
  Told();
  return true;
}

std::optional<HostWriter::Job> HostLayer::CsvSnapshotJob() {
  if (!haveLast_) {
    SetStatus("no sweep yet for a CSV snapshot");
    return std::nullopt;
  }
  // One time serves both the CSV's text and its file name. The sweep is copied now, under the lock
  // of Apply(), so the file holds the sweep of the key press however late the job runs.
  const std::tm time = Now();
  auto csv = std::make_shared<const CsvSweep>(CsvOfLastSweep(time));
  return [this, csv, time] { WriteCsvSnapshot(*csv, time); };
}

void HostLayer::QueueScreenshots(const Screen& screen, ScreenshotsWritten written) {
  auto shown = std::make_shared<const Screen>(screen);
  // Screen, view and time are taken here and not inside the job, so the files show the moment of
  // the call. View() takes mutex_, so the caller must not hold it.
  fileWriter_.Hand([this, shown, view = View(), time = Now(), written = std::move(written)] {
    WriteScreenshotsOf(*shown, *view, time, written);
  });
}

// Takes mutex_, so callers must have released it. The message stays in messages_ after the status
// line has gone, and outputFailed_ stays set after the first failure.
void HostLayer::Note(const std::string& message, bool failed) {
  {
    std::lock_guard lock(mutex_);
    messages_.push_back("dsa98: " + message);
    SetStatus(message);
    outputFailed_ = outputFailed_ || failed;
    Touch();
  }
  Told();
}

// For passing notices: unlike Note(), it adds nothing to messages_ and leaves outputFailed_ alone.
void HostLayer::ShowStatus(const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    SetStatus(message);
    Touch();
  }
  Told();
}

std::vector<std::string> HostLayer::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

bool HostLayer::outputFailed() const {
  std::lock_guard lock(mutex_);
  return outputFailed_;
}

// ---- The writers' side ----

// A CSV that cannot be written is told once; the run goes on without it and ends with status 2.
void HostLayer::WriteNewestCsv() noexcept {
  try {
    CsvSweep csv;
    {
      std::lock_guard lock(mutex_);
      // Cleared under the same lock as the copy: a sweep that ends while the file is being written
      // then hands over a new job and is not lost.
      csvDue_ = false;
      // A job handed over before an earlier write failed can still arrive here.
      if (csvStopped_) return;
      csv = CsvOfLastSweep(lastSweepTime_);
    }
    // Formatting and writing work on the copy without the lock, so the analyzer's thread does not
    // wait for the disk.
    ReplaceFile(settings_.csv, SweepCsv(csv), settings_.stop);
  } catch (const HostError& error) {
    {
      std::lock_guard lock(mutex_);
      // Set in a lock of its own that ends before Note(), which takes mutex_ again.
      csvStopped_ = true;
    }
    Note(std::string(error.what()) + " (--csv is not written any more)", true);
  } catch (...) {
  }
}

// Works on the job's own copy and touches shared state only through Note(). A failure is told but
// stops neither later snapshots nor --csv.
void HostLayer::WriteCsvSnapshot(const CsvSweep& csv, const std::tm& time) noexcept {
  try {
    const std::string text = SweepCsv(csv);
    const std::filesystem::path path = WriteNewFileInFolder(settings_.workdir, TimeStampedName(time, ".csv"), text);
    Note("CSV snapshot " + ShownPath(path), false);
  } catch (const HostError& error) {
    Note(error.what(), true);
  } catch (...) {
  }
}

void HostLayer::WriteScreenshotsOf(const Screen& screen, const HostView& view, const std::tm& time,
                                   const ScreenshotsWritten& written) noexcept {
  // Stays empty when the files cannot be written. The callback below is called in either case, so
  // whoever waits for the screenshots learns of a failure too.
  std::optional<std::filesystem::path> plain;
  try {
    const auto [shot, layer] = WriteScreenshots(screen, view, settings_.workdir, time);
    plain = shot;
    Note("screenshot " + ShownPath(shot) + " and " + layer.filename().string(), false);
  } catch (const HostError& error) {
    Note(error.what(), true);
  } catch (...) {
  }
  // A separate try, so that an exception from the callback does not leave this noexcept method.
  try {
    if (written) written(plain);
  } catch (...) {
  }
}

// ---- The view ----

std::optional<MarkerReading> HostLayer::ReadAt(int column) const {
  // Needs mutex_ held. The reading comes from live_, so while a sweep is being drawn it can
  // already be a new column's.
  if (!haveLive_ || column < 0 || column > kLastColumn) return std::nullopt;
  MarkerReading reading;
  reading.column = column;
  reading.mhz = ColumnMHz(live_, column);
  reading.level = ColumnLevel(Levels(live_), live_, column);
  return reading;
}

std::shared_ptr<const HostView> HostLayer::View() const {
  std::lock_guard lock(mutex_);
  // Relaxed order is enough, as Touch() is called under the same mutex.
  const uint64_t version = version_.load(std::memory_order_relaxed);
  if (!view_ || viewVersion_ != version) {
    // A new object is made and the old one is left unchanged, so a front end or a screenshot job
    // can keep its view while later ones are built.
    view_ = std::make_shared<const HostView>(MakeView());
    viewVersion_ = version;
  }
  return view_;
}

void HostLayer::ViewMarkers(HostView& v) const {
  if (!haveLive_) return;
  const std::optional<MarkerSet::Fixed>& reference = markers_.reference();
  for (int n = 0; n < kMarkerCount; ++n) {
    const std::optional<int> column = markers_.ColumnIn(n, live_);
    if (!column) continue;
    ShownMarker shown{n, *ReadAt(*column), n == markers_.active(), std::nullopt, std::nullopt};
    if (reference) {
      // With the reference at 100 MHz and -30 dBm, a marker at 102.5 MHz and -42 dBm gets +2.5 MHz
      // and -12 dB.
      shown.deltaMHz = shown.reading.mhz - reference->mhz;
      shown.deltaDb = shown.reading.level.dbm - reference->level.dbm;
    }
    v.markers.push_back(shown);
  }
  if (reference) {
    v.referenceFrom = reference->fromMarker;
    // Column -1 stands for a reference that has no column in this picture. It is still listed,
    // because its frequency and level were fixed when it was made.
    const int column = markers_.ReferenceColumnIn(live_).value_or(-1);
    v.markers.push_back(ShownMarker{std::nullopt, MarkerReading{column, reference->mhz, reference->level}, false,
                                    std::nullopt, std::nullopt});
  }
}

void HostLayer::ViewSweepFacts(HostView& v) const {
  SweepFacts& facts = v.sweepFacts;
  facts.count = sweeps_;
  facts.seconds = lastSweepSeconds_;
  if (haveLive_) {
    facts.stepKHz = live_.sweep.stepMultiple * kChannelMHz * 1000;
    facts.samplesPerColumn = live_.samplesPerColumn;
    facts.mode = live_.sweep.sweepMode;
  }
  const std::optional<double> expected = ExpectedSweepSeconds();
  // The same tests as in Tick(), which keeps these figures moving; change them together. When one
  // fails, progress and time left are not filled in.
  if (!underWay_ || turn_ != AnalyzerTurn::Sweeping || !expected || *expected <= kProgressFromSeconds) return;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - underWaySince_).count();
  // 3 s into an expected 12 s give 0.25 and 9 s left. A sweep that runs over, say to 13 s, is held
  // at 1 and 0 s.
  facts.progress = std::clamp(elapsed / *expected, 0.0, 1.0);
  facts.secondsLeft = std::max(*expected - elapsed, 0.0);
}

// Called by View() under mutex_. Columns, levels and markers come from live_ but the peak from
// last_, so the peak stays that of the last whole sweep while a new one is drawn.
HostView HostLayer::MakeView() const {
  HostView v;
  v.haveSweep = haveLive_;
  v.plot = live_.plot.plotHeight > 0 ? live_.plot : AnalyzerPlot();
  v.firstBarColumn = live_.FirstBarColumn();
  if (haveLive_)
    for (int i = 0; i < kColumns; ++i) v.columnMHz[i] = ColumnMHz(live_, i);
  v.levels = Levels(live_);
  v.scale = live_.sweep;
  v.topLineDbm = v.levels.TopLineDbm(live_.sweep);
  v.compensated = v.levels.Compensated(live_.sweep);
  if (haveLast_) {
    MarkerReading peak;
    peak.column = peakColumn_;
    peak.mhz = ColumnMHz(last_, peakColumn_);
    peak.level = ColumnLevel(Levels(last_), last_, peakColumn_);
    v.peak = peak;
  }
  ViewMarkers(v);
  auto copy = [this](TraceKind kind, std::optional<LevelTrace>& into, bool& on) {
    on = traces_.shown(kind);
    into = CopyOf(traces_.trace(kind));
  };
  copy(TraceKind::MaxHold, v.maxHold, v.maxHoldOn);
  copy(TraceKind::MinHold, v.minHold, v.minHoldOn);
  copy(TraceKind::Average, v.average, v.averageOn);
  v.averaged = traces_.averaged();
  v.averageCount = traces_.averageCount();
  v.referenceOn = reference_ && referenceOn_;
  if (v.referenceOn) {
    v.referenceSource = PrintableText(reference_->source);
    // The reference may have been stored with another span, so it is laid on the frequencies of
    // the present columns.
    if (haveLive_) v.reference = ReferenceOnColumns(*reference_, ColumnMiddles(live_));
  }
  ViewSweepFacts(v);
  v.turn = turn_;
  if (entry_.open()) v.entry = entry_.Line();
  v.layerShown = layerShown_;
  v.helpShown = helpShown_;
  // Has to be set before the help lines are made, as they take the printable folder name from
  // here.
  v.workdir = PrintableText(ShownPath(settings_.workdir));
  if (helpShown_)
    v.help = HelpLines(HelpFacts{v.workdir, PrintableText(settings_.csv.string()), settings_.averageCount, settings_.window});
  v.csv = PrintableText(settings_.csv.string());
  v.pointer = settings_.window;
  v.status = status_;
  v.waterfall = settings_.waterfall;
  v.waterfallRows = waterfall_;
  v.sweeps = sweeps_;
  return v;
}

}  // namespace dsa98
