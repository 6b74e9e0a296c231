#include "host/host_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_readout.h"
#include "host/output_files.h"
#include "render/font_rom.h"
#include "render/renderer.h"
#include "render/screenshot.h"
#include "runtime/host_error.h"
#include "runtime/text.h"

namespace dsa98 {

namespace {

constexpr Rgb kStripBackground{20, 20, 36};
constexpr Rgb kStripText{220, 220, 220};
constexpr Rgb kHelpBackground{0, 0, 88};
constexpr Rgb kHelpText{255, 255, 255};
constexpr Rgb kOutline{0, 0, 0};

// The rows of the picture above `rowsEnd`: what is drawn beyond them is left out.
class Canvas {
 public:
  Canvas(RgbImage& picture, int rowsEnd) : picture_(picture), rowsEnd_(rowsEnd) {}

  void Put(int x, int y, Rgb colour) {
    if (y < rowsEnd_) picture_.Put(x, y, colour);
  }

  void Fill(int x1, int y1, int x2, int y2, Rgb colour) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) Put(x, y, colour);
  }

  void VerticalLine(int x, int y1, int y2, Rgb colour) {
    if (y1 > y2) std::swap(y1, y2);
    for (int y = y1; y <= y2; ++y) Put(x, y, colour);
  }

  // Shift-JIS text from (x, y) on, one 8 x 16 cell a byte; returns the x after it.
  int Text(int x, int y, std::string_view sjis, Rgb colour) {
    for (std::size_t i = 0; i < sjis.size(); ++i) {
      const auto lead = static_cast<uint8_t>(sjis[i]);
      if (IsSjisLeadByte(lead) && i + 1 < sjis.size()) {
        const auto trail = static_cast<uint8_t>(sjis[++i]);
        const FullGlyphRows& rows = FullGlyph(static_cast<uint16_t>(lead << 8 | trail));
        for (int r = 0; r < kCellHeight; ++r)
          for (int b = 0; b < 2 * kCellWidth; ++b)
            if (rows[r] & (0x8000 >> b)) Put(x + b, y + r, colour);
        x += 2 * kCellWidth;
        continue;
      }
      const HalfGlyphRows& rows = HalfGlyph(lead);
      for (int r = 0; r < kCellHeight; ++r)
        for (int b = 0; b < kCellWidth; ++b)
          if (rows[r] & (0x80 >> b)) Put(x + b, y + r, colour);
      x += kCellWidth;
    }
    return x;
  }

 private:
  RgbImage& picture_;
  int rowsEnd_;
};

int PlotRow(double db, const PlotGeometry& plot) {
  return static_cast<int>(std::lround(RowOfLevel(db, plot)));
}

// A trace as a line over the plot: each column at its level's row, joined to the one before it,
// held inside the plot; NaN leaves a gap.
void DrawTrace(Canvas& canvas, const LevelTrace& levels, const HostView& view, Rgb colour) {
  const PlotGeometry& g = view.plot;
  bool previous = false;
  int before = 0;
  for (int i = view.firstBarColumn; i < kColumns; ++i) {
    if (std::isnan(levels[i])) {
      previous = false;
      continue;
    }
    const int row = std::clamp(PlotRow(levels[i], g), int{g.plotTop}, int{g.plotBottom});
    const int x = g.plotLeft + i;
    canvas.VerticalLine(x, previous ? before : row, row, colour);
    previous = true;
    before = row;
  }
}

// A marker: a small triangle pointing down at the top of the column's bar, its letter above it.
void DrawMarker(Canvas& canvas, const MarkerReading& reading, const HostView& view, Rgb colour, char letter) {
  const PlotGeometry& g = view.plot;
  const int x = g.plotLeft + reading.column;
  const int tip = std::clamp(PlotRow(reading.level.db, g), g.plotTop + 22, int{g.plotBottom});
  for (int h = 0; h < 6; ++h) {
    canvas.Put(x - h - 1, tip - 1 - h, kOutline);
    canvas.Put(x + h + 1, tip - 1 - h, kOutline);
    for (int dx = -h; dx <= h; ++dx) canvas.Put(x + dx, tip - 1 - h, colour);
  }
  canvas.Text(x - kCellWidth / 2, tip - 7 - kCellHeight, std::string(1, letter), colour);
}

void DrawHelp(Canvas& canvas, const std::vector<std::string>& lines) {
  canvas.Fill(0, 0, kPixelWidth - 1, kPixelHeight - 1, kHelpBackground);
  for (std::size_t n = 0; n < lines.size() && n < static_cast<std::size_t>(kTextRows); ++n)
    canvas.Text(0, static_cast<int>(n) * kCellHeight, SjisFromUtf8Lossy(lines[n], '?'), kHelpText);
}

// The text of a readout line with the names of the markers and traces in their colours.
void DrawReadoutLine(Canvas& canvas, int y, const std::string& line) {
  canvas.Text(0, y, line, kStripText);
  struct Word {
    std::string_view text;
    Rgb colour;
  };
  constexpr std::array<Word, 6> kWords{{{"Peak", kPeakColour},
                                        {"Marker", kMarkerColour},
                                        {"max hold", kMaxHoldColour},
                                        {"min hold", kMinHoldColour},
                                        {"average", kAverageColour},
                                        {"reference", kReferenceColour}}};
  for (const Word& word : kWords) {
    const std::size_t at = line.find(word.text);
    if (at == std::string::npos || (at > 0 && line[at - 1] != ' ')) continue;
    canvas.Fill(static_cast<int>(at) * kCellWidth, y, static_cast<int>(at + word.text.size()) * kCellWidth - 1,
                y + kCellHeight - 1, kStripBackground);
    canvas.Text(static_cast<int>(at) * kCellWidth, y, word.text, word.colour);
  }
}

Rgb WaterfallColour(uint8_t code) {
  if (code == 0) return Rgb{0, 0, 0};
  constexpr std::array<Rgb, 6> kStops{{{0, 0, 64}, {0, 0, 255}, {0, 255, 255}, {255, 255, 0}, {255, 0, 0}, {255, 255, 255}}};
  const double at = (code - 1) / 254.0 * (kStops.size() - 1);
  const std::size_t k = std::min(static_cast<std::size_t>(at), kStops.size() - 2);
  const double share = at - static_cast<double>(k);
  auto mix = [share](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + share * (b - a))); };
  return Rgb{mix(kStops[k].red, kStops[k + 1].red), mix(kStops[k].green, kStops[k + 1].green),
             mix(kStops[k].blue, kStops[k + 1].blue)};
}

void DrawWaterfall(Canvas& canvas, const HostView& view, int top) {
  canvas.Fill(0, top, kPixelWidth - 1, top + kWaterfallHeight - 1, Rgb{0, 0, 0});
  canvas.Text(0, top, "Water", kStripText);
  canvas.Text(0, top + kCellHeight, "fall", kStripText);
  canvas.Text(0, top + 2 * kCellHeight, "new", kStripText);
  canvas.Text(0, top + 3 * kCellHeight, "on top", kStripText);
  const int left = view.plot.plotLeft;
  for (std::size_t r = 0; r < view.waterfallRows.size() && r < static_cast<std::size_t>(kWaterfallHeight); ++r)
    for (int i = 0; i < kColumns; ++i)
      canvas.Put(left + i, top + static_cast<int>(r), WaterfallColour(view.waterfallRows[r][i]));
  // The colour scale right of the plot: 0 dB at the top, -80 dB at the bottom.
  for (int y = 0; y < kWaterfallHeight; ++y)
    canvas.Fill(600, top + y, 607, top + y,
                WaterfallColour(static_cast<uint8_t>(255 - y * 254 / (kWaterfallHeight - 1))));
  canvas.Text(610, top, "0", kStripText);
  canvas.Text(610, top + kWaterfallHeight - kCellHeight, "-80", kStripText);
}

}  // namespace

int HostPictureHeight(bool waterfall) { return kPixelHeight + kStripHeight + (waterfall ? kWaterfallHeight : 0); }

void DrawHostOverlay(const HostView& view, RgbImage& picture) {
  Canvas canvas(picture, kPixelHeight);
  if (view.helpShown) {
    DrawHelp(canvas, view.help);
    return;
  }
  if (!view.layerShown || !view.haveSweep || view.plot.plotHeight <= 0) return;
  if (view.reference) DrawTrace(canvas, *view.reference, view, kReferenceColour);
  if (view.minHold) DrawTrace(canvas, *view.minHold, view, kMinHoldColour);
  if (view.maxHold) DrawTrace(canvas, *view.maxHold, view, kMaxHoldColour);
  if (view.average) DrawTrace(canvas, *view.average, view, kAverageColour);
  if (view.peak) DrawMarker(canvas, *view.peak, view, kPeakColour, 'P');
  if (view.marker) DrawMarker(canvas, *view.marker, view, kMarkerColour, 'M');
}

void DrawHostStrip(const HostView& view, RgbImage& picture) {
  const int height = HostPictureHeight(view.waterfall);
  if (picture.width() != kPixelWidth || picture.height() != height)
    throw std::logic_error("the host layer's strip needs a picture of " + std::to_string(kPixelWidth) + " x " +
                           std::to_string(height) + " pixels");
  Canvas canvas(picture, height);
  canvas.Fill(0, kPixelHeight, kPixelWidth - 1, kPixelHeight + kStripHeight - 1, kStripBackground);
  const std::vector<std::string> lines = ReadoutLines(view);
  for (std::size_t n = 0; n < lines.size(); ++n)
    DrawReadoutLine(canvas, kPixelHeight + static_cast<int>(n) * kCellHeight, SjisFromUtf8Lossy(lines[n], '?'));
  if (view.waterfall) DrawWaterfall(canvas, view, kPixelHeight + kStripHeight);
}

RgbImage ComposeHostPicture(const Screen& screen, const HostView& view) {
  RgbImage picture(kPixelWidth, HostPictureHeight(view.waterfall));
  ComposeFrame(screen, picture.frame());
  DrawHostOverlay(view, picture);
  DrawHostStrip(view, picture);
  return picture;
}

std::pair<std::filesystem::path, std::filesystem::path> WriteScreenshots(const Screen& screen, const HostView& view,
                                                                         const std::filesystem::path& folder,
                                                                         const std::tm& localTime) {
  const std::filesystem::path plain = SaveScreenshotInFolder(screen, folder, localTime);
  HostView shown = view;
  shown.helpShown = false;
  const RgbImage picture = ComposeHostPicture(screen, shown);
  const std::filesystem::path layer =
      WriteNewFileInFolder(folder, plain.stem().string() + "-layer.png", RgbPng(picture));
  return {plain, layer};
}

}  // namespace dsa98
