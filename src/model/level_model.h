// The level at the RF input, in dBm, of what the analyzer measured: a column's trace value (its
// highest sample plus the frequency-response correction) or a sample with its column's correction.
//
// BASE.DAT's values as loaded are the reference state. With its display offset the level scale
// reads the input in dBm (the shipped file puts 0 dBm on the top line, -80 dBm on the bottom edge):
// the level of a value is what the scale would read for its bar at that offset. It does not
// depend on the display offset shown now (the command-line OFFSET and the keys U and D only move
// the picture), and an attenuator moved since BASE.DAT (the keys + and -) is made up for at a
// known number of dB per unit. An offset of the operator's own (an external attenuator, or a
// calibration against a known source) is added last.
//
// The scale as it stands is the same law the other way round: the level that the top line and
// each row of the plot mean now. The bar's own row (ScaleRowOf) is the one law the drawing and
// this model share.
#pragma once

#include <cstdint>
#include <optional>

#include "model/level_scale.h"
#include "model/plot_geometry.h"
#include "model/sweep_settings.h"

namespace dsa98 {

// BASE.DAT's display offset and attenuators as the file gave them, before the command line.
struct LevelReference {
  int16_t bias = 0, attCs = 0, attUv = 0;
  friend bool operator==(const LevelReference&, const LevelReference&) = default;
};

// What the operator says of the RF unit and of what lies before its input.
struct LevelCalibration {
  // dB that one attenuator unit (of ATTuv or ATTcs) takes off; none: not known, and a level
  // measured away from BASE.DAT's attenuators is not made up for (it is uncompensated).
  std::optional<double> attStepDb;
  // Added to every level: the loss of an external attenuator, or what a known source showed.
  double offsetDb = 0;
  friend bool operator==(const LevelCalibration&, const LevelCalibration&) = default;
};

struct InputLevel {
  double dbm = 0;
  // False when the attenuators differ from BASE.DAT's and their step is not known: the level is
  // then the one of BASE.DAT's attenuators, off by their change.
  bool compensated = true;
};

class LevelModel {
 public:
  // A plot of no height (before the display tables are made) stands for the analyzer's box.
  LevelModel(LevelReference reference, LevelCalibration calibration, const PlotGeometry& plot);

  // The level of a trace value measured with these settings' attenuators.
  InputLevel LevelOf(int16_t value, const SweepSettings& at) const;
  // The level of a sample in a column whose highest sample is `peak` and whose trace value is
  // `value`: the column's correction (value - peak) belongs to each of its samples.
  InputLevel SampleLevelOf(int16_t sample, int16_t peak, int16_t value, const SweepSettings& at) const;

  // The scale as it stands with these settings: the level of the top line, and the row (exact,
  // not clipped) of a level. A division is kDbPerDivision dB.
  double TopLineDbm(const SweepSettings& at) const;
  double RowOf(double dbm, const SweepSettings& at) const;
  // Whether the levels measured with these settings are made up for their attenuators.
  bool Compensated(const SweepSettings& at) const;

  const LevelReference& reference() const { return reference_; }
  const LevelCalibration& calibration() const { return calibration_; }
  const PlotGeometry& plot() const { return plot_; }

 private:
  // dB to add for the attenuators' change since BASE.DAT; 0 when the step is not known.
  double AttenuatorDb(const SweepSettings& at) const;
  // dB on the plot of one row.
  double DbPerRow() const;

  LevelReference reference_;
  LevelCalibration calibration_;
  PlotGeometry plot_;
};

}  // namespace dsa98
