// Settings to the parameter block and gain curve the entry points take, and
// the state block a host starts from.
#include "gatecomp/gate_times.h"
#include "gatecomp/host_kit.h"

namespace gatecomp::kit {

// Both ends of the curve are stored, so a curveSize of 4 needs 5 entries. A negative size gives 0
// instead of wrapping to a huge count.
std::size_t curveEntries(const Settings& settings) noexcept {
    return settings.curveSize < 0 ? 0 : static_cast<std::size_t>(settings.curveSize) + 1;
}

// Both checks come before the first write, so a failed result leaves params and curve untouched.
SettingsCheck computeParams(const Settings& s, GateCompParams& params, std::span<float> curve) noexcept {
    const SettingsCheck check = validate(s);
    if (!check.ok()) return check;
    if (curve.size() < curveEntries(s)) {
        return SettingsCheck{SettingsField::CurveStorage, "holds fewer than curve size + 1 entries"};
    }

    const double rate = s.sampleRate;
    params = GateCompParams{
        .envReleaseCoef = retentionCoefficient(s.detectorReleaseMs, rate),
        .envAttackCoef = retentionCoefficient(s.detectorAttackMs, rate),
        .curveMinLevel = 0.0f,
        .curveSize = s.curveSize,
        .curveOffset = 0,
        .compAttackCoef = retentionCoefficient(s.compAttackMs, rate),
        .compReleaseCoef = retentionCoefficient(s.compReleaseMs, rate),
        .gateThreshold = static_cast<float>(dbToLinear(s.gateThresholdDb)),
        .gateFloorGain = static_cast<float>(dbToLinear(s.gateFloorDb)),
        .gateOpenCoef = gateOpenCoefficient(s.gateOpenMs, s.gateFloorDb, rate),
        .gateCloseCoef = gateCloseCoefficient(s.gateCloseMs, s.gateFloorDb, rate),
        .curveGainScale = 1.0f,
        .outputShift = s.outputGainSteps,
    };
    // Entry k serves the envelope level k / curveSize of full scale.
    const double steps = static_cast<double>(s.curveSize);
    // The bound is inclusive so that the last entry lands on full scale. With curveSize 4, k = 1
    // gives level 0.25; k = 0 gives gain 1, as curveGain treats silence as uncompressed.
    for (int k = 0; k <= s.curveSize; ++k) {
        curve[static_cast<std::size_t>(k)] = static_cast<float>(curveGain(s, k / steps));
    }
    return check;
}

Setup makeSetup(const Settings& settings) {
    const SettingsCheck check = validate(settings);
    if (!check.ok()) throw SettingsError(check, check.message(settings));
    Setup setup;
    // Resized only after validation, and to the exact count computeParams demands, so its result
    // needs no second look.
    setup.curve.resize(curveEntries(settings));
    computeParams(settings, setup.params, setup.curve);
    return setup;
}

// The gate starts closed, at its floor, and the compressor at unity gain. A gainMeter of -1 lies
// below the -0.999 limit in readMeters, which then reports no measured gain.
GateCompState initialState(const GateCompParams& params) noexcept {
    return GateCompState{
        .inputPeak = 0.0f,
        .envelope = 0.0f,
        .envelopePeak = 0.0f,
        .compGain = 1.0f,
        .gateGain = params.gateFloorGain,
        .gainMeter = -1.0f,
    };
}

}  // namespace gatecomp::kit
