// The gate's open and close coefficients from times a guitarist reads
// (gatecomp/gate_times.h).
#include "gatecomp/gate_times.h"

#include <cmath>
#include <limits>

#include "gatecomp/host_kit.h"

namespace gatecomp::kit {

namespace {

// |settled - b| / |a - b| of a movement, or a value >= 1 where the gain is
// always within 1 dB of the end.
double remainingShare(double floorDb, bool opening) noexcept {
    const double floor = dbToLinear(floorDb);
    const double within = dbToLinear(kGateSettledDb);
    if (!(floor < 1.0 / within)) return 1.0;
    const double distance = 1.0 - floor;
    return opening ? (1.0 - 1.0 / within) / distance : floor * (within - 1.0) / distance;
}

float coefficient(double timeMs, double floorDb, double sampleRate, bool opening) noexcept {
    const double share = remainingShare(floorDb, opening);
    const double frames = timeMs / 1000.0 * sampleRate;
    if (!(frames > 0.0) || !(share < 1.0)) return 0.0f;
    const float c = static_cast<float>(std::pow(share, 1.0 / frames));
    return c < 1.0f ? c : std::nextafter(1.0f, 0.0f);
}

double fromTimeConstant(double timeConstantMs, double floorDb, bool opening) noexcept {
    const double share = remainingShare(floorDb, opening);
    return share < 1.0 ? timeConstantMs * std::log(1.0 / share) : 0.0;
}

}  // namespace

float gateOpenCoefficient(double openMs, double floorDb, double sampleRate) noexcept {
    return coefficient(openMs, floorDb, sampleRate, true);
}

float gateCloseCoefficient(double closeMs, double floorDb, double sampleRate) noexcept {
    return coefficient(closeMs, floorDb, sampleRate, false);
}

double gateOpenTimeFromTimeConstant(double timeConstantMs, double floorDb) noexcept {
    return fromTimeConstant(timeConstantMs, floorDb, true);
}

double gateCloseTimeFromTimeConstant(double timeConstantMs, double floorDb) noexcept {
    return fromTimeConstant(timeConstantMs, floorDb, false);
}

}  // namespace gatecomp::kit
