// Reading and resetting the meters of a state block. The library only raises
// the peak meters and keeps in gainMeter the value (combined gain - 0.25) of
// largest magnitude; a held value below -0.999 is its reset marker.
#include "gatecomp/host_kit.h"

namespace gatecomp::kit {

namespace {
constexpr double kGainMeterOffset = 0.25;
constexpr double kGainMeterResetLevel = -0.999;
}  // namespace

MeterReading readMeters(const GateCompState& state) noexcept {
    const bool measured = !(static_cast<double>(state.gainMeter) < kGainMeterResetLevel);
    return MeterReading{
        .inputPeak = state.inputPeak,
        .envelopePeak = state.envelopePeak,
        .combinedGain = measured ? static_cast<float>(state.gainMeter + kGainMeterOffset) : 0.0f,
        .gainMeasured = measured,
    };
}

void resetMeters(GateCompState& state) noexcept {
    state.inputPeak = 0.0f;
    state.envelopePeak = 0.0f;
    state.gainMeter = -1.0f;
}

}  // namespace gatecomp::kit
