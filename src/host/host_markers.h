// The markers: the searches on a trace of levels (the highest bar, the next peak to either side,
// the next lower one), and the four markers M1..M4 that stay on their frequencies across sweeps.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/host_sweep.h"

namespace dsa98 {

// A peak must stand this far above the lowest level between it and any higher level on each
// side (or the edge), so that the ripple of the noise floor is no peak.
inline constexpr double kPeakExcursionDb = 6.0;

// Columns of equal levels side by side are one top, whose place is its middle (of an even number
// of columns, the left one of the two in the middle).

// The middle of the highest top from `first` to the last column; of equal tops, the leftmost.
int HighestColumn(const LevelTrace& levels, int first);
// The nearest peak strictly left (right) of `from`, among the columns from `first` on.
std::optional<int> NextPeak(const LevelTrace& levels, int from, bool right, int first,
                            double excursionDb = kPeakExcursionDb);
// The highest peak below `belowDbm` (the next one down from a marker's level); the leftmost of equal ones.
std::optional<int> NextLowerPeak(const LevelTrace& levels, double belowDbm, int first,
                                 double excursionDb = kPeakExcursionDb);

inline constexpr int kMarkerCount = 4;  // M1..M4, numbered 0..3 here

// What a marker reads in a sweep.
struct MarkerReading {
  int column = 0;
  double mhz = 0;  // the column's frequency: its highest sample's
  Level level;
};

// The four markers. Each one, while it is on, stays on its frequency: in every sweep it reads the
// column that holds that frequency, and when a sweep no longer reaches it the marker goes. One of
// them is the active one, which the host keys and the mouse move. The reference R is taken from a
// marker: it keeps the frequency and the level that marker read then, whatever the marker does
// after, and every marker reads its difference to it. R too goes when a sweep no longer reaches
// its frequency.
class MarkerSet {
 public:
  struct Marker {
    double mhz = 0;  // where it stays
    int column = 0;  // where it was put; kept in zero span, where every column has the one frequency
  };
  struct Fixed {
    double mhz = 0;
    Level level;
    int fromMarker = 0;
  };

  // Marker n on the record's column (the frequency of its highest sample).
  void Place(int n, int column, const SweepRecord& record);
  // Marker n on this frequency, which lies in that column.
  void PlaceAt(int n, double mhz, int column) { markers_[n] = Marker{mhz, column}; }
  void Remove(int n);
  void Clear();
  void Activate(int n) { active_ = n; }
  // The reference where marker n reads now; nothing when it is off.
  void MakeReference(int n, const MarkerReading& reading);
  void DropReference() { reference_.reset(); }

  // The column of marker n in the record, when it is on and the record reaches its frequency.
  std::optional<int> ColumnIn(int n, const SweepRecord& record) const;
  // The column of the reference in the record, when there is one and the record reaches it.
  std::optional<int> ReferenceColumnIn(const SweepRecord& record) const;
  // A whole sweep: every marker it does not reach goes, and so does R; their names and
  // frequencies ("M2 446.000 MHz"), for the line that tells of it.
  std::vector<std::string> Follow(const SweepRecord& record);

  bool on(int n) const { return markers_[n].has_value(); }
  const std::optional<Marker>& marker(int n) const { return markers_[n]; }
  int active() const { return active_; }
  const std::optional<Fixed>& reference() const { return reference_; }
  bool any() const;

 private:
  std::array<std::optional<Marker>, kMarkerCount> markers_{};
  int active_ = 0;
  std::optional<Fixed> reference_;
};

// "M1".."M4"; "R" for the reference.
std::string MarkerName(int n);
inline constexpr char kReferenceName[] = "R";

}  // namespace dsa98
