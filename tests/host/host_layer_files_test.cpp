// The host layer's files are written beside the analyzer, never by it: the CSV of the newest
// sweep, the snapshots and the screenshots are all there once the run has finished writing, a
// reader that does not read holds up nothing but the end, the break ends that wait, and what
// failed is told and fails the run.
#include "host/host_layer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/planning.h"
#include "host/output_files.h"
#include "render/screenshot.h"
#include "support/temp_folder.h"

namespace dsa98 {
namespace {

using namespace std::chrono_literals;

std::tm SomeTime() {
  std::tm t{};
  t.tm_year = 2025 - 1900, t.tm_mon = 2, t.tm_mday = 7, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 3;
  return t;
}

// What the analyzer hands over after a sweep of 500 MHz / 100 MHz whose every column has one
// value.
class Sweeps {
 public:
  Sweeps() {
    sweep_.centerMHz = 500;
    sweep_.spanRequestMHz = 100;
    sweep_.bias = 400;
    ChooseBand(sweep_);
    PlanNextSweep(sweep_);
  }
  void Show(HostLayer& layer, int16_t value) {
    trace_.fill(value);
    samples_.fill(value);
    layer.SweepStarting(AnalyzerView{sweep_, trace_, samples_, 4, plot_, reference_});
    layer.SweepDrawn(AnalyzerView{sweep_, trace_, samples_, 4, plot_, reference_});
  }

 private:
  SweepSettings sweep_{};
  std::array<int16_t, 501> trace_{};
  std::array<int16_t, 20001> samples_{};
  PlotGeometry plot_ = AnalyzerPlot();
  LevelReference reference_{400, 20, 10};
};

HostSettings InFolder(const std::filesystem::path& folder) {
  HostSettings settings;
  settings.workdir = folder;
  settings.now = SomeTime;
  return settings;
}

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::pair<int, int> PngSize(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {0, 0};
  const std::pair<int, int> size{static_cast<int>(image.width), static_cast<int>(image.height)};
  png_image_free(&image);
  return size;
}

TEST(HostLayerFilesTest, TheCsvHoldsTheLastSweepOnceTheWritingHasFinished) {
  testing::TempFolder folder;
  HostSettings settings = InFolder(folder.path());
  settings.csv = folder.path() / "sweep.csv";
  HostLayer layer(settings);
  Sweeps sweeps;
  for (int16_t n = 1; n <= 30; ++n) sweeps.Show(layer, static_cast<int16_t>(500 + n));
  layer.FinishWriting();
  const std::string csv = folder.Read("sweep.csv");
  EXPECT_EQ(FirstLine(csv), "# dsa98 sweep 30");
  EXPECT_NE(csv.find("\n250,500.000,500.000,500.150,530,"), std::string::npos) << "the last sweep's values";
  EXPECT_TRUE(layer.messages().empty());
  EXPECT_FALSE(layer.outputFailed());
}

// A FIFO whose reader holds it open and reads nothing, its pipe full: the sweeps go on while
// the CSV waits, the end waits for it, and the break ends that wait as a failed write.
TEST(HostLayerFilesTest, AReaderThatDoesNotReadHoldsUpNoSweepAndTheBreakEndsTheWait) {
  testing::TempFolder folder;
  const std::filesystem::path fifo = folder.path() / "sweep.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string block(4096, 'x');
  while (::write(reader, block.data(), block.size()) > 0) {
  }
  StopFlag stop;
  HostSettings settings = InFolder(folder.path());
  settings.csv = fifo;
  settings.stop = &stop;
  HostLayer layer(settings);
  Sweeps sweeps;

  auto sweeping = std::async(std::launch::async, [&] {
    for (int16_t n = 1; n <= 20; ++n) sweeps.Show(layer, 600);
  });
  const bool sweptOn = sweeping.wait_for(30s) == std::future_status::ready;
  stop.Request();  // ends the wait either way, so that the test ends
  sweeping.wait();
  EXPECT_TRUE(sweptOn) << "a sweep waited for the CSV's reader";

  layer.FinishWriting();
  EXPECT_TRUE(layer.outputFailed());
  ASSERT_EQ(layer.messages().size(), 1u);
  EXPECT_EQ(layer.messages()[0], "dsa98: cannot write " + fifo.string() +
                                     ": the wait for its reader was broken off (--csv is not written any more)");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  ::close(reader);
}

TEST(HostLayerFilesTest, ACsvThatCannotBeWrittenIsToldOnceAndFailsTheRun) {
  testing::TempFolder folder;
  HostSettings settings = InFolder(folder.path());
  settings.csv = folder.path();  // a folder
  HostLayer layer(settings);
  Sweeps sweeps;
  for (int n = 0; n < 5; ++n) sweeps.Show(layer, 600);
  layer.FinishWriting();
  EXPECT_TRUE(layer.outputFailed());
  ASSERT_EQ(layer.messages().size(), 1u) << "told once";
  EXPECT_NE(layer.messages()[0].find("(--csv is not written any more)"), std::string::npos) << layer.messages()[0];
}

// The screen is copied when it is handed over: what the analyzer draws after that is not in the
// pictures. Both are there, and told, once the writing has finished.
TEST(HostLayerFilesTest, TheScreenshotsShowTheScreenAsItWasHandedOver) {
  testing::TempFolder folder;
  HostLayer layer(InFolder(folder.path()));
  Sweeps sweeps;
  sweeps.Show(layer, 700);
  auto screen = std::make_unique<Screen>();
  screen->pixels[200 * kPixelWidth + 100] = 2;
  WriteScreenshotPng(*screen, folder.path() / "expected.png");
  std::optional<std::filesystem::path> written;
  layer.QueueScreenshots(*screen, [&written](const std::optional<std::filesystem::path>& plain) { written = plain; });
  screen->pixels[200 * kPixelWidth + 100] = 7;
  screen->Cell(1, 1) = TextCell{'X', CellPart::Single, 7};
  layer.FinishWriting();

  const std::filesystem::path plain = folder.path() / "dsa98-20250307-090503.png";
  EXPECT_EQ(written, plain) << "the one who handed the screen over is told where the screenshot went";
  const std::filesystem::path withLayer = folder.path() / "dsa98-20250307-090503-layer.png";
  EXPECT_EQ(Bytes(plain), Bytes(folder.path() / "expected.png"));
  EXPECT_EQ(PngSize(withLayer), (std::pair{640, 496}));
  ASSERT_EQ(layer.messages().size(), 1u);
  EXPECT_EQ(layer.messages()[0], "dsa98: screenshot " + ShownPath(plain) + " and dsa98-20250307-090503-layer.png");
  EXPECT_FALSE(layer.outputFailed());
}

TEST(HostLayerFilesTest, SnapshotsAndScreenshotsEachGetAFileOfTheirOwn) {
  testing::TempFolder folder;
  HostLayer layer(InFolder(folder.path()));
  Sweeps sweeps;
  sweeps.Show(layer, 700);
  auto screen = std::make_unique<Screen>();
  for (int n = 0; n < 3; ++n) {
    layer.Apply(HostCommand::CsvSnapshot);
    layer.QueueScreenshots(*screen);
  }
  layer.FinishWriting();
  for (const char* name : {"dsa98-20250307-090503.csv", "dsa98-20250307-090503-2.csv", "dsa98-20250307-090503-3.csv"})
    EXPECT_EQ(FirstLine(folder.Read(name)), "# dsa98 sweep 1") << name;
  for (const char* name : {"dsa98-20250307-090503.png", "dsa98-20250307-090503-2.png", "dsa98-20250307-090503-3.png",
                           "dsa98-20250307-090503-layer.png", "dsa98-20250307-090503-2-layer.png",
                           "dsa98-20250307-090503-3-layer.png"})
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / name)) << name;
  EXPECT_EQ(layer.messages().size(), 6u);
  EXPECT_FALSE(layer.outputFailed());
}

TEST(HostLayerFilesTest, AFolderThatCannotBeWrittenIsToldForEachFileAndFailsTheRun) {
  testing::TempFolder folder;
  HostLayer layer(InFolder(folder.path() / "gone"));
  Sweeps sweeps;
  sweeps.Show(layer, 700);
  layer.Apply(HostCommand::CsvSnapshot);
  bool told = false;
  layer.QueueScreenshots(Screen{}, [&told](const std::optional<std::filesystem::path>& plain) { told = !plain; });
  layer.FinishWriting();
  EXPECT_TRUE(told) << "told that no screenshot was written";
  EXPECT_TRUE(layer.outputFailed());
  ASSERT_EQ(layer.messages().size(), 2u);
  for (const std::string& message : layer.messages())
    EXPECT_NE(message.find((folder.path() / "gone").string()), std::string::npos) << message;
}

TEST(HostLayerFilesTest, ASnapshotBeforeTheFirstSweepIsNoFile) {
  testing::TempFolder folder;
  HostLayer layer(InFolder(folder.path()));
  layer.Apply(HostCommand::CsvSnapshot);
  layer.FinishWriting();
  EXPECT_EQ(layer.View()->status, "no sweep yet for a CSV snapshot");
  EXPECT_TRUE(layer.messages().empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// Each side as the threads contract says: the analyzer sweeps, a front end gives keys and reads
// the view, a writer adds its notes, all at once. (Run under a sanitizer of threads to see it.)
TEST(HostLayerFilesTest, TheLayerIsUsedFromSeveralThreadsAtOnce) {
  testing::TempFolder folder;
  HostSettings settings = InFolder(folder.path());
  settings.csv = folder.path() / "sweep.csv";
  HostLayer layer(settings);
  std::atomic<int> told{0};
  layer.SetOnChange([&told] { ++told; });
  Sweeps sweeps;
  std::atomic<bool> done{false};
  std::thread frontEnd([&] {
    while (!done) {
      layer.Apply(HostCommand::MaxHold);
      layer.SetMarker(100);
      layer.Apply(HostCommand::Marker2);
      layer.Apply(HostCommand::ReferenceMarker);
      const std::shared_ptr<const HostView> view = layer.View();
      for (const ShownMarker& marker : view->markers) EXPECT_LE(marker.reading.column, kLastColumn);
      (void)layer.messages();
    }
  });
  auto screen = std::make_unique<Screen>();
  for (int16_t n = 0; n < 200; ++n) {
    sweeps.Show(layer, static_cast<int16_t>(600 + n));
    if (n % 50 == 0) layer.QueueScreenshots(*screen);
  }
  done = true;
  frontEnd.join();
  layer.FinishWriting();
  layer.SetOnChange(nullptr);
  EXPECT_GT(told.load(), 200);
  EXPECT_EQ(layer.messages().size(), 4u);
  EXPECT_EQ(FirstLine(folder.Read("sweep.csv")), "# dsa98 sweep 200");
}

}  // namespace
}  // namespace dsa98
