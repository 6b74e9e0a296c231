/*
 * Paints the host layer into an RGB picture: traces and marker labels over the analyzer's screen,
 * the readout strip beneath it and, if switched on, the waterfall at the bottom. All of it goes
 * through a small canvas that drops pixels from a given row on, so the overlay cannot spill into
 * the strip. The composed picture is built in order, first the screen, then the overlay, then the
 * strip, since later drawing covers earlier drawing. The host view is only read, and the colours
 * and label places are worked out here from it.
 */
#include "host/host_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
constexpr int kTriangleHeight = 6;
// How far below the plot's top a marker's tip stays, so that its label above it stays on the screen.
constexpr int kLabelRoom = kTriangleHeight + kCellHeight;

// The rows of the picture above `rowsEnd`: what is drawn beyond them is left out.
class Canvas {
 public:
  // Keeps a reference to the picture, which must outlive the canvas.
  Canvas(RgbImage& picture, int rowsEnd) : picture_(picture), rowsEnd_(rowsEnd) {}

  void Put(int x, int y, Rgb colour) {
    if (y < rowsEnd_) picture_.Put(x, y, colour);
  }

  void Fill(int x1, int y1, int x2, int y2, Rgb colour) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) Put(x, y, colour);
  }

  void VerticalLine(int x, int y1, int y2, Rgb colour) {
    // Lets callers give the two ends in either order, as a trace does when it rises or falls.
    if (y1 > y2) std::swap(y1, y2);
    for (int y = y1; y <= y2; ++y) Put(x, y, colour);
  }

  // Shift-JIS text from (x, y) on, one 8 x 16 cell a byte; returns the x after it.
  int Text(int x, int y, std::string_view sjis, Rgb colour) {
    // Only the set bits of a glyph are drawn, so the background shows through and old text has to
    // be filled over first.
    for (std::size_t i = 0; i < sjis.size(); ++i) {
      const auto lead = static_cast<uint8_t>(sjis[i]);
      // A lead byte at the very end has no trail byte to read, so it is drawn as a single cell.
      if (IsSjisLeadByte(lead) && i + 1 < sjis.size()) {
        const auto trail = static_cast<uint8_t>(sjis[++i]);
        // The two bytes form one code, high byte first: 0x82 and 0xA0 give 0x82A0. The glyph is
        // two cells wide, which keeps one byte equal to one text column.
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

// The row is rounded but not held inside the plot; the callers clamp it.
int PlotRow(double dbm, const HostView& view) { return static_cast<int>(std::lround(RowOfLevel(dbm, view))); }

// A trace as a line over the plot: each column at its level's row, joined to the one before it,
// held inside the plot; NaN leaves a gap.
void DrawTrace(Canvas& canvas, const LevelTrace& levels, const HostView& view, Rgb colour) {
  const PlotGeometry& g = view.plot;
  bool previous = false;
  int before = 0;
  for (int i = view.firstBarColumn; i < kColumns; ++i) {
    // NaN must not reach lround, which has no defined result for it. Clearing `previous` makes the
    // next real level start a new line instead of bridging the gap.
    if (std::isnan(levels[i])) {
      previous = false;
      continue;
    }
    const int row = std::clamp(PlotRow(levels[i], view), int{g.plotTop}, int{g.plotBottom});
    const int x = g.plotLeft + i;
    // The join is drawn in the column's own x, from the row before to this one: rows 50 then 58
    // fill 50..58. After a gap it is a single pixel.
    canvas.VerticalLine(x, previous ? before : row, row, colour);
    previous = true;
    before = row;
  }
}

// A marker: a small triangle pointing down at the top of the column's bar.
void DrawTriangle(Canvas& canvas, int x, int tip, Rgb colour) {
  // Row tip - 1 is one pixel wide and each row above it two wider, up to 11 at tip - 6; the
  // outline adds a pixel at both ends.
  for (int h = 0; h < kTriangleHeight; ++h) {
    canvas.Put(x - h - 1, tip - 1 - h, kOutline);
    canvas.Put(x + h + 1, tip - 1 - h, kOutline);
    for (int dx = -h; dx <= h; ++dx) canvas.Put(x + dx, tip - 1 - h, colour);
  }
}

bool Overlap(const MarkerLabel& a, const MarkerLabel& b) {
  // Boxes that only touch do not overlap: of two labels 8 wide, one at x 100 and one at 108 are
  // clear of each other. The stacking of labels by whole cell heights relies on this.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

void DrawHelp(Canvas& canvas, const std::vector<std::string>& lines) {
  // The help covers the whole screen area, and lines beyond the text rows are left out.
  canvas.Fill(0, 0, kPixelWidth - 1, kPixelHeight - 1, kHelpBackground);
  for (std::size_t n = 0; n < lines.size() && n < static_cast<std::size_t>(kTextRows); ++n)
    canvas.Text(0, static_cast<int>(n) * kCellHeight, SjisFromUtf8Lossy(lines[n], '?'), kHelpText);
}

// A readout line in its colours, on the strip's background.
void DrawReadoutLine(Canvas& canvas, int y, const ReadoutLine& line) {
  const Text sjis = SjisFromUtf8Lossy(line.text, '?');
  // The whole line is drawn in its base colour first; each span then wipes its cells and redraws
  // them in its own.
  canvas.Text(0, y, sjis, RgbOf(line.colour));
  for (const ReadoutSpan& span : line.spans) {
    // Both ends are inclusive: column 3 with length 2 covers x 24..39.
    const int x1 = span.column * kCellWidth, x2 = (span.column + span.length) * kCellWidth - 1;
    // The background is filled even where the text is shorter than the span, but the text is drawn
    // only if the span starts inside it, since substr throws for a position past the end.
    canvas.Fill(x1, y, x2, y + kCellHeight - 1, kStripBackground);
    // The spans lie in the ASCII part of a line (names, the bar), where a byte is a column.
    if (static_cast<std::size_t>(span.column) < sjis.size())
      canvas.Text(x1, y, std::string_view(sjis).substr(span.column, span.length), RgbOf(span.colour));
  }
}

void DrawWaterfall(Canvas& canvas, const HostView& view, int top) {
  canvas.Fill(0, top, kPixelWidth - 1, top + kWaterfallHeight - 1, Rgb{0, 0, 0});
  canvas.Text(0, top, "Water", kStripText);
  canvas.Text(0, top + kCellHeight, "fall", kStripText);
  canvas.Text(0, top + 2 * kCellHeight, "new", kStripText);
  canvas.Text(0, top + 3 * kCellHeight, "on top", kStripText);
  const int left = view.plot.plotLeft;
  // Rows beyond the waterfall's height are not drawn, and with fewer rows the rest stays black
  // from the fill above.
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

// Code 0 is black, apart from the scale; 1..255 run evenly through the five stretches between the
// six stops. Code 128 gives 127 / 254 * 5 = 2.5, halfway from cyan to yellow: 128, 255, 128.
Rgb WaterfallColour(uint8_t code) {
  if (code == 0) return Rgb{0, 0, 0};
  constexpr std::array<Rgb, 6> kStops{{{0, 0, 64}, {0, 0, 255}, {0, 255, 255}, {255, 255, 0}, {255, 0, 0}, {255, 255, 255}}};
  const double at = (code - 1) / 254.0 * (kStops.size() - 1);
  // Code 255 gives exactly 5, which has no stop after it; the limit makes it stretch 4 with a
  // share of 1, the last stop itself.
  const std::size_t k = std::min(static_cast<std::size_t>(at), kStops.size() - 2);
  const double share = at - static_cast<double>(k);
  auto mix = [share](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + share * (b - a))); };
  return Rgb{mix(kStops[k].red, kStops[k + 1].red), mix(kStops[k].green, kStops[k + 1].green),
             mix(kStops[k].blue, kStops[k + 1].blue)};
}

// DrawHostStrip accepts only a picture of this height, so whoever makes the picture has to use the
// same waterfall setting as the view.
int HostPictureHeight(bool waterfall) { return kPixelHeight + kStripHeight + (waterfall ? kWaterfallHeight : 0); }

Rgb RgbOf(HostColour colour) {
  switch (colour) {
    case HostColour::Text: return kStripText;
    case HostColour::Dim: return Rgb{150, 150, 160};
    case HostColour::Warning: return Rgb{255, 110, 90};
    case HostColour::Gloss: return Rgb{170, 220, 255};
    case HostColour::Entry: return Rgb{255, 255, 255};
    case HostColour::Peak: return Rgb{255, 230, 0};
    case HostColour::Marker1: return Rgb{0, 230, 230};
    case HostColour::Marker2: return Rgb{255, 105, 180};
    case HostColour::Marker3: return Rgb{170, 255, 80};
    case HostColour::Marker4: return Rgb{255, 170, 60};
    case HostColour::ReferenceMarker: return Rgb{235, 235, 255};
    case HostColour::MaxHold: return Rgb{255, 140, 0};
    case HostColour::MinHold: return Rgb{80, 160, 255};
    case HostColour::Average: return Rgb{120, 255, 120};
    case HostColour::ReferenceTrace: return Rgb{200, 120, 255};
    case HostColour::Progress: return Rgb{120, 200, 255};
  }
  // Reached only by a value outside the enumerators.
  return kStripText;
}

std::vector<MarkerLabel> MarkerLabels(const HostView& view) {
  std::vector<MarkerLabel> labels;
  if (!view.layerShown || !view.haveSweep) return labels;
  const PlotGeometry& g = view.plot;
  auto add = [&](const MarkerReading& reading, std::string text, HostColour colour) {
    // A reading outside the plot's columns gets neither label nor triangle.
    if (reading.column < 0 || reading.column > kLastColumn) return;
    MarkerLabel label;
    // Taken before the text is moved away below, after which its size is no longer reliable.
    label.width = kCellWidth * static_cast<int>(text.size());
    label.height = kCellHeight;
    label.text = std::move(text);
    label.colour = colour;
    label.column = reading.column;
    label.tipRow = std::clamp(PlotRow(reading.level.dbm, view), g.plotTop + kLabelRoom, int{g.plotBottom});
    label.x = g.plotLeft + reading.column - label.width / 2;
    // With cells 16 high, a tip at row 100 puts the label on rows 77..92 and the triangle on
    // 94..99, with one free row between them.
    label.y = label.tipRow - kTriangleHeight - 1 - kCellHeight;
    labels.push_back(std::move(label));
  };
  // The order decides who keeps its place: the peak's label is never moved, and each marker gives
  // way to the labels added before it.
  if (view.peak) add(*view.peak, "P", HostColour::Peak);
  for (const ShownMarker& m : view.markers)
    add(m.reading, m.number ? std::to_string(*m.number + 1) : std::string(kReferenceName), MarkerColour(m.number));
  // Each label in turn, clear of those before it: up a row at a time, and down from the top of
  // the screen when there is no room above.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    MarkerLabel& label = labels[i];
    const int start = label.y;
    // Ends because the labels before it are finitely many and the downward steps go on past them
    // all. Only y changes; the tip stays at the marker's level.
    for (int step = 1;; ++step) {
      const bool clear = std::none_of(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](const MarkerLabel& other) { return Overlap(label, other); });
      if (clear) break;
      const int up = start - step * kCellHeight;
      // From row 40 with cells of 16 the tries are 24 and 8; the third would be -8, so it goes to
      // 40 + (3 - 2) * 16 = 56, then 72 and on down.
      label.y = up >= 0 ? up : start + (step - start / kCellHeight) * kCellHeight;
    }
  }
  return labels;
}

void DrawHostOverlay(const HostView& view, RgbImage& picture) {
  Canvas canvas(picture, kPixelHeight);
  // The help comes before the other checks, so it shows even with the layer hidden or before the
  // first sweep, and nothing else is drawn with it.
  if (view.helpShown) {
    DrawHelp(canvas, view.help);
    return;
  }
  if (!view.layerShown || !view.haveSweep || view.plot.plotHeight <= 0) return;
  // Where traces cross, the later one covers the earlier, so the average ends up on top.
  if (view.reference) DrawTrace(canvas, *view.reference, view, RgbOf(HostColour::ReferenceTrace));
  if (view.minHold) DrawTrace(canvas, *view.minHold, view, RgbOf(HostColour::MinHold));
  if (view.maxHold) DrawTrace(canvas, *view.maxHold, view, RgbOf(HostColour::MaxHold));
  if (view.average) DrawTrace(canvas, *view.average, view, RgbOf(HostColour::Average));
  const std::vector<MarkerLabel> labels = MarkerLabels(view);
  // All triangles go first, so that none of them covers a label's text.
  for (const MarkerLabel& label : labels) DrawTriangle(canvas, view.plot.plotLeft + label.column, label.tipRow, RgbOf(label.colour));
  for (const MarkerLabel& label : labels) {
    canvas.Fill(label.x, label.y, label.x + label.width - 1, label.y + label.height - 1, kOutline);
    canvas.Text(label.x, label.y, label.text, RgbOf(label.colour));
  }
}

void DrawHostStrip(const HostView& view, const Screen* screen, RgbImage& picture) {
  const int height = HostPictureHeight(view.waterfall);
  if (picture.width() != kPixelWidth || picture.height() != height)
    throw std::logic_error("the host layer's strip needs a picture of " + std::to_string(kPixelWidth) + " x " +
                           std::to_string(height) + " pixels");
  Canvas canvas(picture, height);
  // Filled afresh on each call, since text drawn over an old readout would leave the old pixels
  // standing.
  canvas.Fill(0, kPixelHeight, kPixelWidth - 1, kPixelHeight + kStripHeight - 1, kStripBackground);
  const std::vector<ReadoutLine> lines = LinesForRows(ReadoutOf(view, screen), kStripRows);
  for (std::size_t n = 0; n < lines.size(); ++n)
    DrawReadoutLine(canvas, kPixelHeight + static_cast<int>(n) * kCellHeight, lines[n]);
  if (view.waterfall) DrawWaterfall(canvas, view, kPixelHeight + kStripHeight);
}

RgbImage ComposeHostPicture(const Screen& screen, const HostView& view) {
  RgbImage picture(kPixelWidth, HostPictureHeight(view.waterfall));
  ComposeFrame(screen, picture.frame());
  DrawHostOverlay(view, picture);
  DrawHostStrip(view, &screen, picture);
  return picture;
}

std::pair<std::filesystem::path, std::filesystem::path> WriteScreenshots(const Screen& screen, const HostView& view,
                                                                         const std::filesystem::path& folder,
                                                                         const std::tm& localTime) {
  const std::filesystem::path plain = SaveScreenshotInFolder(screen, folder, localTime);
  // The caller's view is const and may be showing the help, which would hide the screen and the
  // traces; the copy leaves it out of the picture.
  HostView shown = view;
  shown.helpShown = false;
  const RgbImage picture = ComposeHostPicture(screen, shown);
  // Named after the plain screenshot, so the pair stays together: a stem of "a" gives
  // "a-layer.png". The plain one therefore has to be saved first.
  const std::filesystem::path layer =
      WriteNewFileInFolder(folder, plain.stem().string() + "-layer.png", RgbPng(picture));
  return {plain, layer};
}

}  // namespace dsa98
