#include "app/run.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <variant>

#include "app/ending_note.h"
#include "app/front_end_choice.h"
#include "app/remote_seat_run.h"
#include "app/run_files.h"
#include "app/run_outcome.h"
#include "app/window_loader.h"
#include "console/clock.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "control/main_cycle.h"
#include "control/pause_and_save.h"
#include "control/program.h"
#include "platform/clock/real_clock.h"
#include "platform/clock/virtual_clock.h"
#include "host/host_csv.h"
#include "host/host_layer.h"
#include "host/input_router.h"
#include "host/entry_typing.h"
#include "host/strip_entry.h"
#include "platform/frontend/common/front_end.h"
#include "platform/frontend/common/signals.h"
#include "platform/frontend/common/sweep_pacer.h"
#include "platform/frontend/headless/headless_front_end.h"
#include "platform/frontend/headless/key_script.h"
#include "platform/frontend/scpi/scpi_front_end.h"
#include "platform/frontend/terminal/terminal_front_end.h"
#include "platform/port/port_log.h"
#include "platform/port/port_vcd.h"
#include "platform/port/ppdev_port.h"
#include "platform/port/trace_writer.h"
#include "render/screenshot.h"
#include "render/text_dump.h"
#include "platform/sim/rf_response.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "runtime/files.h"
#include "runtime/host_error.h"
#include "runtime/program_end.h"

namespace dsa98 {
namespace {

// The front end the options ask for; the display is opened here already when it is to be a window.
struct FrontEndPlan {
  DisplayChoice kind = DisplayChoice::Headless;
  WindowLoader window;
};

FrontEndPlan PlanFrontEnd(const Options& o) {
  FrontEndPlan plan;
  std::string noWindow;
  auto window = [&plan, &noWindow] { return noWindow = plan.window.OpenDisplay(); };
  auto terminal = [] { return TerminalFrontEnd::WhyNot(); };
  FrontEndChoice choice = ChooseFrontEnd(o.display, !o.keys.empty(), window, terminal);
  // With the remote seat a run without a screen has its keyboard in the browser.
  if (!choice.error.empty() && o.display == DisplayChoice::Auto && !o.serve.empty()) choice = {DisplayChoice::Headless, {}};
  if (!choice.error.empty()) throw HostError(HostErrorKind::Usage, choice.error);
  // A display was there and no window came: the user is told why the run is in the terminal.
  if (choice.kind == DisplayChoice::Terminal && !noWindow.empty() && NamesADisplay())
    ReportHostNote(std::cerr, "no window: " + noWindow + "; the run is shown in the terminal");
  plan.kind = choice.kind;
  return plan;
}

std::filesystem::path CheckWorkdir(const Options& o) {
  std::error_code error;
  if (!std::filesystem::is_directory(o.workdir, error))
    throw HostError(HostErrorKind::Usage, "--workdir " + o.workdir + ": no such folder");
  return o.workdir;
}

bool UsesParallelPort(const Options& o) { return std::holds_alternative<ParallelPortRf>(o.rf); }

std::unique_ptr<Clock> MakeClock(const Options& o) {
  const ClockChoice kind = o.clock.value_or(UsesParallelPort(o) ? ClockChoice::Real : ClockChoice::Virtual);
  if (kind == ClockChoice::Virtual && UsesParallelPort(o))
    throw HostError(HostErrorKind::Usage,
                    "--clock virtual cannot drive a real parallel port; the RF unit needs real time");
  double passSeconds = o.passTimeMicroseconds * 1e-6;
  if (kind == ClockChoice::Real) return std::make_unique<RealClock>(passSeconds, &ResumeCount());
  return std::make_unique<VirtualClock>(passSeconds);
}

// The port backends and the decorators that watch them, owned together.
struct PortChain {
  std::unique_ptr<SimulatedRfUnit> simulated;
  std::unique_ptr<Ports> backend;
  std::unique_ptr<TraceWriter> logFile, vcdFile;
  std::unique_ptr<Ports> log, vcd;
  Ports* top = nullptr;
};

std::unique_ptr<TraceWriter> OpenTrace(const std::string& option, const std::string& path, const Options& o,
                                       const StopFlag& stop) {
  return std::make_unique<TraceWriter>(path, option + " " + path, o.traceLimitMegabytes * 1'000'000, &stop);
}

std::unique_ptr<PortChain> MakePorts(const Options& o, Clock& clock, Scene scene, const StopFlag& stop) {
  auto chain = std::make_unique<PortChain>();
  if (const auto* port = std::get_if<ParallelPortRf>(&o.rf)) {
    chain->backend = std::make_unique<PpdevPort>(port->device, o.statusPin, o.writeGapMicroseconds * 1e-6);
    chain->top = chain->backend.get();
  } else {
    chain->simulated = std::make_unique<SimulatedRfUnit>(std::move(scene));
    chain->top = chain->simulated.get();
  }
  if (!o.portLog.empty()) {
    chain->logFile = OpenTrace("--port-log", o.portLog, o, stop);
    chain->log = std::make_unique<PortLog>(*chain->top, *chain->logFile);
    chain->top = chain->log.get();
  }
  if (!o.portVcd.empty()) {
    chain->vcdFile = OpenTrace("--port-vcd", o.portVcd, o, stop);
    chain->vcd = std::make_unique<PortVcd>(*chain->top, clock, *chain->vcdFile);
    chain->top = chain->vcd.get();
  }
  return chain;
}

// The traces are closed when the run has ended, however it ended. A trace stopped at its limit
// is told on stderr; one that could not be written is a host error told there too.
void CloseTraces(PortChain& chain, RunOutcome& outcome) {
  for (TraceWriter* trace : {chain.logFile.get(), chain.vcdFile.get()}) {
    if (trace == nullptr) continue;
    const std::string message = trace->Close();
    if (!message.empty()) ReportHostNote(std::cerr, message);
    if (trace->state() == TraceWriter::State::Failed) outcome.OutputFailed();
  }
}

// What the run has to say on stderr is held back while a front end may own the terminal, and
// written when the terminal is given back, however the run ends.
class DeferredMessages {
 public:
  DeferredMessages() : previous_(std::cerr.rdbuf(held_.rdbuf())) {}
  ~DeferredMessages() {
    std::cerr.rdbuf(previous_);
    std::cerr << held_.str();
  }
  DeferredMessages(const DeferredMessages&) = delete;
  DeferredMessages& operator=(const DeferredMessages&) = delete;

 private:
  std::ostringstream held_;
  std::streambuf* previous_;
};

// --scpi: the server is bound before the run starts, and an address beyond loopback is warned of
// at once (the run's other messages wait for the terminal).
std::unique_ptr<ScpiServer> BindScpi(const Options& o) {
  if (!o.scpi) return nullptr;
  ScpiServer::Settings settings{o.scpi->empty() ? DefaultScpiAddress() : ParseListenAddress(*o.scpi, "--scpi"), {}};
  if (!o.scpiAllow.empty()) settings.allow = *ParseAddressBlocks(o.scpiAllow);
  if (!settings.listen.loopback()) ReportHostNote(std::cerr, OpenScpiWarning(settings.listen));
  return std::make_unique<ScpiServer>(std::move(settings));
}

// What the run reads before it begins: every input is read and checked before any output is
// opened, so that a run refused for its inputs has changed no file.
struct RunInputs {
  Scene scene;
  KeyScript script;
  std::optional<ReferenceTrace> reference;
};

RunInputs ReadInputs(DisplayChoice kind, const Options& o) {
  RunInputs inputs;
  if (!UsesParallelPort(o)) inputs.scene = o.scene.empty() ? DefaultScene() : LoadScene(o.scene);
  // Only the headless front end plays a key script.
  if (kind == DisplayChoice::Headless && !o.keys.empty()) inputs.script = LoadKeyScript(o.keys);
  if (!o.reference.empty()) inputs.reference = LoadReference(o.reference);
  return inputs;
}

void CheckCsvFolder(const Options& o) {
  if (o.csv.empty()) return;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(o.csv).parent_path();
  if (!std::filesystem::is_directory(folder.empty() ? "." : folder, error))
    throw HostError(HostErrorKind::Usage, "--csv " + o.csv + ": no such folder");
}

bool Interactive(DisplayChoice kind) { return kind == DisplayChoice::Window || kind == DisplayChoice::Terminal; }

// An interactive front end on the virtual clock sweeps at the pace of the real unit, unless
// --sweep-rate says otherwise; headless runs go as fast as they can.
bool Paced(const Options& o, DisplayChoice kind, const Clock& clock) {
  return Interactive(kind) && !clock.IsReal() && !o.sweepRateMax;
}

// The levels: the attenuator's step of the simulated unit unless --att-step-db gives one; a real
// unit's is not known until it is given.
LevelCalibration LevelsOf(const Options& o) {
  LevelCalibration levels;
  levels.offsetDb = o.levelOffsetDb;
  levels.attStepDb = o.attStepDb;
  if (!levels.attStepDb && !UsesParallelPort(o)) levels.attStepDb = kAttenuatorDbPerUnit;
  return levels;
}

SweepPace PaceOf(const Options& o, DisplayChoice kind, const Clock& clock) {
  SweepPace pace;
  pace.passSeconds = o.passTimeMicroseconds * 1e-6;
  if (clock.IsReal()) pace.kind = SweepPace::Kind::RealTime;
  else if (!Paced(o, kind, clock)) pace.kind = SweepPace::Kind::Unpaced;
  else if (o.sweepRate) pace.kind = SweepPace::Kind::Rate;
  else pace.kind = SweepPace::Kind::RealTime;
  pace.sweepsPerSecond = o.sweepRate.value_or(0);
  return pace;
}

// The host layer beside the analyzer, in every front end; headless it keeps the CSV.
std::unique_ptr<HostLayer> MakeHostLayer(const Options& o, const std::filesystem::path& workdir, DisplayChoice kind,
                                         const KeyBuffer& keys, Clock& clock, std::optional<ReferenceTrace> reference) {
  HostSettings settings;
  settings.levels = LevelsOf(o);
  settings.pace = PaceOf(o, kind, clock);
  settings.clock = &clock;
  settings.stop = &keys.stop();
  settings.averageCount = o.averageCount;
  settings.csv = o.csv;
  settings.workdir = workdir;
  settings.waterfall = o.waterfall;
  settings.window = kind == DisplayChoice::Window;
  settings.reference = std::move(reference);
  return std::make_unique<HostLayer>(std::move(settings));
}

std::unique_ptr<FrontEnd> MakeFrontEnd(FrontEndPlan& plan, KeyScript script, const Options& o, InputRouter& input,
                                       Clock& clock, RemoteSeatRun* seat) {
  if (plan.kind == DisplayChoice::Window)
    return plan.window.MakeFrontEnd(input, clock, WindowSettings{o.scale, o.scaleFit, o.monitorAspect});
  if (plan.kind == DisplayChoice::Terminal)
    return std::make_unique<TerminalFrontEnd>(input, clock, 0, 1, TerminalFrontEnd::Settings{o.terminalGraphics, {}});
  if (seat) return seat->Headless(std::move(script), clock, o.keys.empty());
  return std::make_unique<HeadlessFrontEnd>(input, std::move(script));
}

// --center and --span (or --start and --stop), in the order of the prompts; what the analyzer
// makes of them is told on the readout.
std::vector<std::string> PresetEntries(const Options& o, HostLayer& host) {
  std::vector<std::string> entries;
  if (!o.center.empty()) entries.push_back(o.center);
  if (!o.span.empty()) entries.push_back(o.span);
  if (entries.size() == 2) host.ShowStatus("typed " + PlanEntry(std::stod(o.center), std::stod(o.span)).told);
  return entries;
}

// The end-of-run report waits for a key; a key script that has none left (or any other host
// error) ends the wait, and the run keeps the status of the ending that made the report.
template <typename Report>
void ShowEnding(Report report) {
  try {
    report();
  } catch (const HostError& error) {
    ReportHostError(std::cerr, error);
  } catch (const BreakSignal&) {
  }
}

int RunCycle(Program& p, const KeyBuffer& keys) {
  Console& console = p.console;
  try {
    MainCycle(p);
  } catch (const ProgramEndSignal& end) {
    if (end.status == kExitCorrectionFile)
      std::cerr << RejectedCorrectionFileNote(p.state.calFileName, p.files.workdir()) << "\n";
    return end.status;
  } catch (const FatalErrorSignal& fatal) {
    p.files.AbandonOutput();
    ShowEnding([&] { console.ShowFatalReport(fatal.code, fatal.place); });
    std::cerr << FatalEndingNote(fatal.code, fatal.place, p.files.lastFileName(), p.files.workdir()) << "\n";
    return kExitFatal;
  } catch (const std::bad_alloc&) {
    p.files.AbandonOutput();
    ShowEnding([&] { console.ShowFatalReport(FatalCode::OutOfMemory, 0); });
    std::cerr << FatalEndingNote(FatalCode::OutOfMemory, 0, {}, p.files.workdir()) << "\n";
    return kExitFatal;
  } catch (const BreakSignal&) {
    p.files.AbandonOutput();
    // A termination that comes once TEST.PRN is saved finds the run ending well, in its last
    // steps (the screen cleared): it cannot undo the save, and the status says that it happened.
    const bool saved = !p.files.lastSaved().empty();
    if (int signal = keys.TerminationSignal(); signal != 0) return saved ? kExitNormal : ExitStatusOfSignal(signal);
    ShowEnding([&] { console.ShowBreakEnding(); });
    std::cerr << BreakNote(saved ? p.files.lastSaved() : Text()) << "\n";
    return kExitBreak;
  } catch (const HostError& error) {
    // The key script used up at a prompt or in the pause.
    p.files.AbandonOutput();
    ReportHostError(std::cerr, error);
    return kExitUsage;
  } catch (const std::exception& e) {
    // A fault of the program itself: it still ends through the report (of an undefined error),
    // with the captures written and the front end restored.
    p.files.AbandonOutput();
    ReportHostNote(std::cerr, std::string("internal error: ") + e.what());
    ShowEnding([&] { console.ShowFatalReport(FatalCode::InternalFault, 0); });
    return kExitFatal;
  }
}

// A file the run left open is closed now.
void CloseFiles(Files& files, RunOutcome& outcome) {
  try {
    files.CloseAllFiles();
  } catch (const FatalErrorSignal& fatal) {
    ReportHostNote(std::cerr, "closing the files failed (error " + std::to_string(CodeNumber(fatal.code)) + ")");
    outcome.CloseFailed();
  }
}

// --screenshot and --text-dump show the screen as the user last saw it. A file that cannot be
// written is reported. A capture that has to wait for its reader gives up on the break or a
// termination.
void WriteCaptures(const Options& o, const Screen& screen, const StopFlag& stop, RunOutcome& outcome) {
  auto capture = [&](const std::string& path, auto write) {
    if (path.empty()) return;
    try {
      write(screen, path);
    } catch (const HostError& error) {
      ReportHostError(std::cerr, error);
      outcome.OutputFailed();
    }
  };
  capture(o.screenshot, [&](const Screen& s, const std::string& path) { WriteScreenshotPng(s, path, &stop); });
  capture(o.textDump, [&](const Screen& s, const std::string& path) { WriteTextDump(s, path, &stop); });
}

// What the host layer wrote and could not write, for stderr once the screen is given back.
void ReportHost(const HostLayer& host, RunOutcome& outcome) {
  for (const std::string& message : host.messages()) std::cerr << PrintableText(message) << "\n";
  if (host.outputFailed()) outcome.OutputFailed();
}

void ReportProtocol(const PortChain& ports) {
  if (!ports.simulated) return;
  std::string report = ports.simulated->ProtocolSummary();
  if (!report.empty()) std::cerr << report << "\n";
}

// The run itself, from the program's first step to the captures, as the front end runs it.
void RunSession(const Options& o, const std::filesystem::path& workdir, InputRouter& input, Operator& frontEnd,
                bool paced, Clock& clock, Ports& ports, HostLayer& host, std::unique_ptr<ScpiServer> scpiServer,
                RunOutcome& outcome) {
  KeyBuffer& keys = input.keys();
  // The SCPI clients type after the front end, --center and --span before both; the pace of the
  // simulated unit's sweeps sleeps in the waits of them all.
  std::optional<ScpiFrontEnd> scpi;
  if (scpiServer)
    scpi.emplace(std::move(scpiServer), UsesParallelPort(o) ? "parallel port" : "simulated", frontEnd, input, clock,
                 host);
  Operator& seat = scpi ? scpi->op() : frontEnd;
  SweepPacer pacer(seat, keys, clock, o.sweepRate);
  EntryTyping entry(paced ? static_cast<Operator&>(pacer) : seat, keys, &host, PresetEntries(o, host));
  Console console(keys, entry, clock);
  Files files(workdir, o.tail, &keys.stop());
  Program program(console, ports, clock, files);
  program.sweepsLeft = o.sweeps.value_or(-1);
  program.sweepObserver = scpi ? &scpi->observer() : static_cast<SweepObserver*>(&host);
  outcome.Ended(RunCycle(program, keys));
  CloseFiles(files, outcome);
  if (outcome.Status() == kExitNormal && !files.lastSaved().empty())
    std::cerr << SavedTraceNote(files.lastSaved(), workdir) << "\n";
  WriteCaptures(o, console.screen(), keys.stop(), outcome);
  // The host layer's files are written on threads of their own; the run's ending waits for them.
  host.FinishWriting();
  console.Reset();
}

}  // namespace

int Run(const Options& o) {
  const auto runStart = std::chrono::system_clock::now();
  FrontEndPlan plan = PlanFrontEnd(o);
  const std::filesystem::path workdir = CheckWorkdir(o);
  std::unique_ptr<Clock> clock = MakeClock(o);
  // Read before the signals are the run's: until then a signal ends the program as it would any.
  RunInputs inputs = ReadInputs(plan.kind, o);
  CheckCsvFolder(o);
  const RunFiles files = FilesOfTheRun(o, workdir);
  RefuseClashingOutputs(files);
  ClearStaleTemporaries(files, runStart);

  std::unique_ptr<ScpiServer> scpiServer = BindScpi(o);
  KeyBuffer keys;
  std::unique_ptr<HostLayer> host = MakeHostLayer(o, workdir, plan.kind, keys, *clock, std::move(inputs.reference));
  InputRouter input(keys, host.get());
  // Its token file and TLS files are read before the port traces are opened.
  std::unique_ptr<RemoteSeatRun> seat = OpenRemoteSeat(o, input, *clock, plan.kind == DisplayChoice::Headless);
  std::unique_ptr<PortChain> ports = MakePorts(o, *clock, std::move(inputs.scene), keys.stop());
  SignalEndings signals(keys);
  RunOutcome outcome;
  {
    // Declared first, so destroyed last: after the front end has given the terminal back.
    DeferredMessages deferred;
    std::unique_ptr<FrontEnd> frontEnd = MakeFrontEnd(plan, std::move(inputs.script), o, input, *clock, seat.get());
    if (seat && plan.kind != DisplayChoice::Headless) frontEnd = seat->Watching(std::move(frontEnd));
    const bool paced = Paced(o, plan.kind, *clock);
    frontEnd->Run([&] {
      RunSession(o, workdir, input, *frontEnd, paced, *clock, *ports->top, *host, std::move(scpiServer), outcome);
    });
    ReportHost(*host, outcome);
  }
  ReportProtocol(*ports);
  CloseTraces(*ports, outcome);
  // A signal that came while the run was ending still decides how it ended.
  outcome.Terminated(keys.TerminationSignal());
  if (seat) seat->End(outcome.Status());
  return outcome.Status();
}

}  // namespace dsa98
