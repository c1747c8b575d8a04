#include "settings.h"

#include <algorithm>
#include <cmath>

#include "signals.h"

namespace gcbench {

namespace {

float retention(double ms) { return static_cast<float>(std::exp(-1000.0 / (ms * kSampleRate))); }
float fromDb(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

constexpr int kCurveSize = 128;

// The static curve, as the peer computes it: gain reduction in dB for a level
// in dB, none below the knee, quadratic inside it, 3/4 of the excess above it.
double curveGain(double level) {
    const double threshold = -18.0, ratio = 4.0, knee = 6.0;
    const double over = 20.0 * std::log10(std::max(level, 1e-6)) - threshold;
    const double slope = 1.0 - 1.0 / ratio;
    double reduction = 0.0;
    if (over > knee / 2) {
        reduction = slope * over;
    } else if (over > -knee / 2) {
        reduction = slope * (over + knee / 2) * (over + knee / 2) / (2 * knee);
    }
    return std::pow(10.0, -reduction / 20.0);
}

Settings make() {
    Settings s;
    s.params = GateCompParams{
        .envReleaseCoef = retention(100.0),
        .envAttackCoef = retention(1.0),
        .curveMinLevel = 0.0f,
        .curveSize = kCurveSize,
        .curveOffset = 0,
        .compAttackCoef = retention(5.0),
        .compReleaseCoef = retention(80.0),
        .gateThreshold = fromDb(-45.0),
        .gateFloorGain = fromDb(-40.0),
        .gateOpenCoef = retention(1.0),
        .gateCloseCoef = retention(50.0),
        .curveGainScale = 1.0f,
        .outputShift = 0,
    };
    s.initialState = GateCompState{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, -1.0f};
    for (int k = 0; k <= kCurveSize; ++k) {
        s.curve.push_back(static_cast<float>(curveGain(static_cast<double>(k) / kCurveSize)));
    }
    return s;
}

}  // namespace

const Settings& settings() {
    static const Settings s = make();
    return s;
}

void resetMeters(GateCompState& s) {
    s.inputPeak = 0.0f;
    s.envelopePeak = 0.0f;
    s.gainMeter = -1.0f;
}

}  // namespace gcbench
