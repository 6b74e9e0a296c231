#include "host/host_layer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/host_help.h"
#include "host/host_markers.h"
#include "host/host_picture.h"
#include "host/output_files.h"
#include "runtime/host_error.h"

namespace dsa98 {

namespace {

constexpr double kWaterfallBottomDb = kBottomEdgeDb;
constexpr std::chrono::seconds kStatusShown{5};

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

uint8_t WaterfallCode(double db) {
  const double share = std::clamp((db - kWaterfallBottomDb) / (kTopLineDb - kWaterfallBottomDb), 0.0, 1.0);
  return static_cast<uint8_t>(1 + std::lround(share * 254));
}

std::optional<LevelTrace> CopyOf(const LevelTrace* trace) {
  if (!trace) return std::nullopt;
  return *trace;
}

// The settings but the reference, which stays in `settings` for the layer to hold once: a large
// reference would take its room twice.
HostSettings AllButTheReference(HostSettings& settings) {
  HostSettings rest = std::move(settings);
  settings.reference = std::exchange(rest.reference, std::nullopt);
  return rest;
}

}  // namespace

HostLayer::HostLayer(HostSettings settings)
    : settings_(AllButTheReference(settings)), traces_(settings_.averageCount), reference_(std::move(settings.reference)),
      referenceOn_(reference_.has_value()) {}

HostLayer::~HostLayer() { FinishWriting(); }

std::tm HostLayer::Now() const { return settings_.now ? settings_.now() : LocalNow(); }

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

void HostLayer::Touch() { version_.fetch_add(1, std::memory_order_acq_rel); }

void HostLayer::Told() {
  std::lock_guard lock(onChangeMutex_);
  if (onChange_) onChange_();
}

// ---- The analyzer's side ----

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

void HostLayer::TakeLiveColumn(const AnalyzerView& view, int column) {
  if (!haveLive_) {
    live_.Take(view);
    haveLive_ = true;
    return;
  }
  live_.sweep = view.sweep;
  live_.plot = view.plot;
  live_.samplesPerColumn = view.samplesPerColumn;
  if (column < 0 || column > kLastColumn) return;
  live_.trace[column] = view.trace[column];
  const int q = std::max<int>(view.samplesPerColumn, 0);
  const std::size_t first = static_cast<std::size_t>(q) * column + 1;
  const std::size_t end = std::min(first + q, view.samples.size());
  if (live_.samples.size() < end) live_.samples.resize(end);
  std::copy(view.samples.begin() + first, view.samples.begin() + end, live_.samples.begin() + first);
}

void HostLayer::SweepDrawn(const AnalyzerView& view) noexcept {
  try {
    bool handCsv = false;
    {
      std::lock_guard lock(mutex_);
      const bool samePlan = haveLast_ && PlanKeyOf(last_.sweep) == PlanKeyOf(view.sweep);
      last_.Take(view);
      lastLevels_ = LevelsOf(last_);
      haveLast_ = true;
      live_ = last_;
      haveLive_ = true;
      ++sweeps_;
      if (!status_.empty() && std::chrono::steady_clock::now() - statusSince_ > kStatusShown) status_.clear();
      peakColumn_ = HighestColumn(lastLevels_, last_.FirstBarColumn());
      traces_.Add(lastLevels_, PlanKeyOf(last_.sweep));
      if (settings_.waterfall) AddWaterfallRow(lastLevels_, samePlan);
      if (!settings_.csv.empty() && !csvStopped_) {
        lastSweepTime_ = Now();
        // The writer copies the newest sweep when it comes to write: a sweep that comes before
        // that has nothing to hand over.
        handCsv = !csvDue_;
        csvDue_ = true;
      }
      Touch();
    }
    if (handCsv) HandCsv();
  } catch (...) {
    // Only memory can fail here; the layer then misses the sweep.
  }
  Told();
}

// A job that could not be handed over (only memory can fail) is tried again after the next sweep.
void HostLayer::HandCsv() {
  try {
    csvWriter_.Hand([this] { WriteNewestCsv(); });
  } catch (...) {
    std::lock_guard lock(mutex_);
    csvDue_ = false;
  }
}

void HostLayer::AddWaterfallRow(const LevelTrace& levels, bool samePlan) {
  // Rows of another plan would not line up with the columns: the waterfall starts again.
  if (!samePlan) waterfall_.clear();
  WaterfallRow row{};
  for (int i = 0; i < kColumns; ++i) row[i] = WaterfallCode(levels[i]);
  waterfall_.insert(waterfall_.begin(), row);
  if (static_cast<int>(waterfall_.size()) > kWaterfallRows) waterfall_.pop_back();
}

CsvSweep HostLayer::CsvOfLastSweep(const std::tm& time) const {
  CsvSweep csv = CsvSweepOf(last_, lastLevels_);
  csv.maxHold = CopyOf(traces_.trace(TraceKind::MaxHold));
  csv.minHold = CopyOf(traces_.trace(TraceKind::MinHold));
  csv.average = CopyOf(traces_.trace(TraceKind::Average));
  csv.sweepNumber = sweeps_;
  csv.time = IsoTime(time);
  return csv;
}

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

// ---- The front ends' side ----

void HostLayer::Apply(HostCommand command) {
  if (command == HostCommand::Screenshot) return;
  std::optional<HostWriter::Job> snapshot;
  {
    std::lock_guard lock(mutex_);
    switch (command) {
      case HostCommand::Help: helpShown_ = !helpShown_; break;
      case HostCommand::MaxHold: traces_.Toggle(TraceKind::MaxHold); break;
      case HostCommand::MinHold: traces_.Toggle(TraceKind::MinHold); break;
      case HostCommand::Average: traces_.Toggle(TraceKind::Average); break;
      case HostCommand::StoreReference:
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
        marker_.reset();
        waterfall_.clear();
        SetStatus("traces and marker cleared");
        break;
      case HostCommand::CsvSnapshot: snapshot = CsvSnapshotJob(); break;
      case HostCommand::NextPeakLeft: MarkerToNextPeak(false); break;
      case HostCommand::NextPeakRight: MarkerToNextPeak(true); break;
      case HostCommand::MarkerToPeak:
        if (haveLast_) marker_ = peakColumn_;
        break;
      case HostCommand::MarkerLeft: MoveMarker(-1); break;
      case HostCommand::MarkerRight: MoveMarker(1); break;
      case HostCommand::MarkerLeftTen: MoveMarker(-10); break;
      case HostCommand::MarkerRightTen: MoveMarker(10); break;
      case HostCommand::Layer: layerShown_ = !layerShown_; break;
      case HostCommand::Screenshot: break;
    }
    Touch();
  }
  // Handed over without the lock: the writer's notes take it.
  if (snapshot) fileWriter_.Hand(std::move(*snapshot));
  Told();
}

// A marker that is not there yet starts at the peak.
void HostLayer::MoveMarker(int by) {
  if (!haveLive_) return;
  const int from = marker_.value_or(haveLast_ ? peakColumn_ : kLastColumn / 2);
  marker_ = std::clamp(from + by, live_.FirstBarColumn(), kLastColumn);
}

void HostLayer::MarkerToNextPeak(bool right) {
  if (!haveLive_) return;
  const int from = marker_.value_or(haveLast_ ? peakColumn_ : (right ? -1 : kColumns));
  const std::optional<int> next = NextPeak(LiveLevels(), from, right, live_.FirstBarColumn());
  if (next) marker_ = *next;
  else SetStatus(std::string("no peak further ") + (right ? "right" : "left"));
}

void HostLayer::SetMarker(int column) {
  {
    std::lock_guard lock(mutex_);
    if (!haveLive_) return;
    marker_ = std::clamp(column, live_.FirstBarColumn(), kLastColumn);
    Touch();
  }
  Told();
}

bool HostLayer::ConsumedByHelp() {
  {
    std::lock_guard lock(mutex_);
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
  const std::tm time = Now();
  auto csv = std::make_shared<const CsvSweep>(CsvOfLastSweep(time));
  return [this, csv, time] { WriteCsvSnapshot(*csv, time); };
}

void HostLayer::QueueScreenshots(const Screen& screen, ScreenshotsWritten written) {
  auto shown = std::make_shared<const Screen>(screen);
  fileWriter_.Hand([this, shown, view = View(), time = Now(), written = std::move(written)] {
    WriteScreenshotsOf(*shown, *view, time, written);
  });
}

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
      csvDue_ = false;
      if (csvStopped_) return;
      csv = CsvOfLastSweep(lastSweepTime_);
    }
    ReplaceFile(settings_.csv, SweepCsv(csv), settings_.stop);
  } catch (const HostError& error) {
    {
      std::lock_guard lock(mutex_);
      csvStopped_ = true;
    }
    Note(std::string(error.what()) + " (--csv is not written any more)", true);
  } catch (...) {
  }
}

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
  std::optional<std::filesystem::path> plain;
  try {
    const auto [shot, layer] = WriteScreenshots(screen, view, settings_.workdir, time);
    plain = shot;
    Note("screenshot " + ShownPath(shot) + " and " + layer.filename().string(), false);
  } catch (const HostError& error) {
    Note(error.what(), true);
  } catch (...) {
  }
  try {
    if (written) written(plain);
  } catch (...) {
  }
}

// ---- The view ----

LevelTrace HostLayer::LiveLevels() const { return LevelsOf(live_); }

std::optional<MarkerReading> HostLayer::ReadAt(int column) const {
  if (!haveLive_ || column < 0 || column > kLastColumn) return std::nullopt;
  MarkerReading reading;
  reading.column = column;
  reading.mhz = SampleMHz(live_.sweep, PeakSampleOf(live_, column));
  reading.level = LevelOf(live_.trace[column], live_.sweep.bias, live_.plot);
  return reading;
}

std::shared_ptr<const HostView> HostLayer::View() const {
  std::lock_guard lock(mutex_);
  const uint64_t version = version_.load(std::memory_order_relaxed);
  if (!view_ || viewVersion_ != version) {
    view_ = std::make_shared<const HostView>(MakeView());
    viewVersion_ = version;
  }
  return view_;
}

HostView HostLayer::MakeView() const {
  HostView v;
  v.haveSweep = haveLive_;
  v.plot = live_.plot;
  v.firstBarColumn = live_.FirstBarColumn();
  for (int i = 0; i < kColumns; ++i) v.columnMHz[i] = ColumnMHz(live_.sweep, live_.samplesPerColumn, i);
  if (haveLast_) {
    MarkerReading peak;
    peak.column = peakColumn_;
    peak.mhz = SampleMHz(last_.sweep, PeakSampleOf(last_, peakColumn_));
    peak.level = LevelOf(last_.trace[peakColumn_], last_.sweep.bias, last_.plot);
    v.peak = peak;
  }
  if (marker_) v.marker = ReadAt(*marker_);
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
    if (haveLive_) v.reference = ReferenceOnColumns(*reference_, v.columnMHz);
  }
  v.layerShown = layerShown_;
  v.helpShown = helpShown_;
  if (helpShown_)
    v.help = HelpLines(HelpFacts{PrintableText(ShownPath(settings_.workdir)), PrintableText(settings_.csv.string()),
                                 settings_.averageCount, settings_.window});
  v.csv = PrintableText(settings_.csv.string());
  v.pointer = settings_.window;
  v.status = status_;
  v.waterfall = settings_.waterfall;
  v.waterfallRows = waterfall_;
  v.sweeps = sweeps_;
  return v;
}

}  // namespace dsa98
