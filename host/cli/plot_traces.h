// What the plot shows, as numbers: the traces of the time panels per pixel
// column, the settings as its panel lists them, the gate's close level and
// the steady output of the whole chain for the transfer curve. The drawing
// (plot.cpp) only puts these on the picture.
#pragma once

#include <string>
#include <vector>

#include "gatecomp/rich_chain.h"
#include "level_history.h"
#include "transfer_curve.h"

namespace gatecomp::cli {

// One trace of a time panel: per column that holds data, its middle in
// seconds of the file and the lowest, highest and typical value in dB (the
// band and the line over it). Silence reads kSilentDb.
struct Trace {
    std::vector<double> t, low, high, line;
};

inline constexpr double kSilentDb = -200.0;

struct PlotTraces {
    // Block peak levels (dBFS); the line is the power mean of the column's
    // block peaks.
    Trace input, output;
    // Gains at the ends of the blocks (dB); the line is their mean in dB.
    // `total` is output over input: output gain, compressor, gate and
    // make-up on the processed share, plus the dry share.
    Trace total, comp, gate;
};

PlotTraces tracesOf(const LevelHistory& history);

// A setting as the settings panel lists it: the control's label and its
// value as the editor writes it; `changed` when it is not at its default.
struct SettingLine {
    std::string label;
    std::string value;
    bool changed;
};

// The library's settings, every one; then those of the richer chain (and
// the curve size and 16-bit overs) that are not at their defaults: a key
// filter as its corner when it is on, the external key as `keyName` (or
// "on" without a name).
std::vector<SettingLine> settingLines(const kit::RichSettings& settings, const std::string& keyName = "");

// Where the open gate closes: the threshold less the hysteresis (dBFS).
double gateCloseDb(const kit::RichSettings& settings);

// The output level for a steady input level through the whole chain: the
// library's transfer (compressor, gate, output gain), then make-up and mix,
// and the input itself while bypassed.
double steadyOutputDb(const kit::Setup& setup, const kit::RichSettings& settings, double inputDb);

}  // namespace gatecomp::cli
