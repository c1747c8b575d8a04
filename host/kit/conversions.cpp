// Human units to the library's: decibels to linear values, time constants to
// per-sample retention coefficients, and the static compressor curve.
#include <cmath>
#include <limits>

#include "gatecomp/host_kit.h"

namespace gatecomp::kit {

double dbToLinear(double db) noexcept { return std::pow(10.0, db / 20.0); }

double linearToDb(double linear) noexcept {
    if (linear <= 0.0) return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(linear);
}

float retentionCoefficient(double timeMs, double sampleRate) noexcept {
    if (timeMs <= 0.0) return 0.0f;  // reach the target at once
    return static_cast<float>(std::exp(-1000.0 / (timeMs * sampleRate)));
}

double gainReductionDb(const Settings& s, double levelDb) noexcept {
    const double over = levelDb - s.compThresholdDb;
    const double slope = 1.0 - 1.0 / s.compRatio;
    const double knee = s.compKneeDb;
    if (2.0 * over < -knee) return 0.0;
    if (knee > 0.0 && 2.0 * over <= knee) {
        const double into = over + knee / 2.0;
        return slope * into * into / (2.0 * knee);
    }
    return slope * over;
}

double curveGain(const Settings& s, double level) noexcept {
    if (level <= 0.0) return 1.0;
    return dbToLinear(-gainReductionDb(s, linearToDb(level)));
}

double outputGain(int outputGainSteps) noexcept { return std::ldexp(1.0, outputGainSteps); }

}  // namespace gatecomp::kit
