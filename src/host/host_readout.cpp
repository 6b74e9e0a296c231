#include "host/host_readout.h"

#include <algorithm>
#include <cstdio>

namespace dsa98 {

namespace {

constexpr int kWidth = 80;
constexpr int kRightHalf = 49;  // where the second item of a line starts (0-based)

std::string Format(const char* format, double a, double b) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

std::string Beside(std::string left, const std::string& right) {
  if (static_cast<int>(left.size()) < kRightHalf) left.resize(kRightHalf, ' ');
  else left += ' ';
  left += right;
  if (static_cast<int>(left.size()) > kWidth) left.resize(kWidth);
  return left;
}

std::string TracesLine(const HostView& v) {
  std::string line = "Traces:";
  if (v.maxHoldOn) line += " max hold ";
  if (v.minHoldOn) line += " min hold ";
  if (v.averageOn) line += " average " + std::to_string(v.averaged) + "/" + std::to_string(v.averageCount) + " ";
  if (v.referenceOn) line += " reference " + v.referenceSource + " ";
  if (line == "Traces:") line += " none (F2 max, F3 min, F4 average, F5 reference)";
  if (!v.layerShown) line += " (hidden: Alt+L)";
  constexpr char kHelp[] = "F1 help";
  const std::size_t room = kWidth - sizeof kHelp + 1;
  if (line.size() > room - 1) line.resize(room - 1);
  line.resize(room, ' ');
  return line + kHelp;
}

}  // namespace

std::string ReadingText(const MarkerReading& reading) {
  std::string text = Format("%9.3f MHz %7.1f dB", reading.mhz, reading.level.db);
  if (reading.level.place == ScalePlace::Above) text += " above the scale";
  if (reading.level.place == ScalePlace::Below) text += " below the scale";
  return text;
}

std::vector<std::string> ReadoutLines(const HostView& v) {
  std::vector<std::string> lines;
  const std::string scale = "Scale: top line 0 dB, 10 dB/div";
  lines.push_back(Beside(v.peak ? "Peak   " + ReadingText(*v.peak) : "Peak   (after the first whole sweep)", scale));
  std::string marker = v.marker ? "Marker " + ReadingText(*v.marker)
                                : std::string("Marker (") + (v.pointer ? "click, " : "") + "Alt+Left/Right, F9/F10)";
  std::string delta;
  if (v.marker && v.peak)
    delta = Format("Delta %+10.3f MHz %+6.1f dB", v.marker->mhz - v.peak->mhz, v.marker->level.db - v.peak->level.db);
  lines.push_back(Beside(marker, delta));
  lines.push_back(TracesLine(v));
  std::string last = v.status;
  if (last.empty()) last = v.csv.empty() ? "CSV: none (--csv FILE; F8 snapshot)" : "CSV: " + v.csv;
  if (static_cast<int>(last.size()) > kWidth) last.resize(kWidth);
  lines.push_back(last);
  for (std::string& line : lines) line.resize(kWidth, ' ');
  return lines;
}

}  // namespace dsa98
