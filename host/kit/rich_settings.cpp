// The richer chain's extra settings: reading and setting them, their
// validation against the control table, the key filter's sections, the
// extra records they give, and which builds have a richer chain
// (gatecomp/rich_chain.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>

#include "gatecomp/rich_chain.h"
#include "rich_entry_tables.h"
#include "settings_members.h"

namespace gatecomp::kit {

namespace {

// Also false for NaN.
bool within(double value, const Control& c) noexcept { return value >= c.min && value <= c.max; }

// A Butterworth section from the cookbook forms, normalised by a0.
BiquadCoefficients section(double hz, double sampleRate, bool highPass) noexcept {
    // At a quarter of the sample rate cosW0 is 0 and alpha 0.7071, so a0 is 1.7071. The low-pass
    // then has b0 = b2 = 0.2929, b1 = 0.5858, a1 = 0 and a2 = 0.1716: the b terms sum to 1.1716,
    // as does 1 + a1 + a2, giving a gain of 1 at zero frequency. In the high-pass b1 is negative
    // and the b terms cancel there.
    const double w0 = 2.0 * std::numbers::pi * hz / sampleRate;
    const double cosW0 = std::cos(w0);
    const double alpha = std::sin(w0) / std::numbers::sqrt2;  // sin(w0) / (2 Q)
    const double a0 = 1.0 + alpha;
    const double b1 = highPass ? -(1.0 + cosW0) : 1.0 - cosW0;
    const double b0 = (highPass ? 1.0 + cosW0 : 1.0 - cosW0) / 2.0;
    return BiquadCoefficients{
        .b0 = b0 / a0, .b1 = b1 / a0, .b2 = b0 / a0, .a1 = -2.0 * cosW0 / a0, .a2 = (1.0 - alpha) / a0};
}

std::int32_t holdFrames(const RichSettings& s) noexcept {
    // Unlike framesOf this may give 0, which means no hold: 50 ms at 48000 Hz is 2400 frames, 0.01
    // ms rounds to none.
    return static_cast<std::int32_t>(std::lround(s.gateHoldMs / 1000.0 * s.sampleRate));
}

// At least one frame of a time at the settings' rate.
std::int32_t framesOf(double ms, double sampleRate) noexcept {
    // The floor of 1 keeps very short times from giving a ramp or half window of zero length.
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(ms / 1000.0 * sampleRate)));
}

// No make-up: exactly 1, so that the output is the library's.
double makeUpGainOf(const RichSettings& s) noexcept { return s.makeUpDb == 0.0 ? 1.0 : dbToLinear(s.makeUpDb); }

}  // namespace

double valueOf(const RichSettings& s, SettingsField field) noexcept { return detail::readRich(s, field); }

void setValue(RichSettings& s, SettingsField field, double value) noexcept {
    if (!isRichField(field)) {
        // The cast selects the overload for Settings; without it this function would call itself
        // without end.
        setValue(static_cast<Settings&>(s), field, value);
        return;
    }
    // For a field in the control table exactly one of the four is set, which settings_members.h
    // asserts at compile time. Nothing is range-checked here; that is left to validate. Switches
    // take any value other than 0 as on, NaN included.
    const detail::RichMember m = detail::richMemberOf(field);
    if (m.real) s.*m.real = value;
    if (m.toggle) s.*m.toggle = value != 0.0;
    if (m.int16Overs) s.int16Overs = value != 0.0 ? Int16Overs::Wrap : Int16Overs::Clip;
    if (m.gateDetector) s.gateDetector = value != 0.0 ? GateDetector::Peak : GateDetector::Shared;
}

RichSettings neutralRichSettings(const Settings& library) noexcept {
    RichSettings s;
    static_cast<Settings&>(s) = library;
    // These two are set explicitly so that the gate closes at the library's threshold and follows
    // its envelope. The other extra settings keep the defaults of RichSettings.
    s.gateHysteresisDb = 0.0;
    s.gateDetector = GateDetector::Shared;
    return s;
}

std::string RichSettingsCheck::message(const RichSettings& settings) const {
    // A failure in the library's settings takes precedence, as in validate, which does not look at
    // the extra settings in that case.
    if (!base.ok()) return base.message(settings);
    if (field == SettingsField::None) return "";
    std::string text = nameOf(field) + " " + formatNumber(valueOf(settings, field));
    if (*unitOf(field)) text += std::string(" ") + unitOf(field);
    return text + ": " + SettingsCheck{field, rule}.requirement();
}

// Only the first failure is reported, in the order of the control table. An empty rule means a
// value out of range, for which requirement() words the table's limits.
RichSettingsCheck validate(const RichSettings& settings) noexcept {
    RichSettingsCheck check;
    check.base = validate(static_cast<const Settings&>(settings));
    if (!check.base.ok()) return check;
    for (const Control& c : kControls) {
        if (isRichField(c.field) && !within(valueOf(settings, c.field), c)) {
            check.field = c.field;
            return check;
        }
    }
    const double nyquist = settings.sampleRate / 2.0;
    // The limit is checked only for a filter that is switched on, and it is strict: at 48000 Hz,
    // 24000 Hz is refused. It cannot live in the control table because it depends on the sample
    // rate.
    if (settings.keyHighPassOn && !(settings.keyHighPassHz < nyquist)) {
        check.field = SettingsField::KeyHighPass;
        check.rule = "must be below half the sample rate";
    } else if (settings.keyLowPassOn && !(settings.keyLowPassHz < nyquist)) {
        check.field = SettingsField::KeyLowPass;
        check.rule = "must be below half the sample rate";
    }
    return check;
}

BiquadCoefficients keyHighPass(double hz, double sampleRate) noexcept { return section(hz, sampleRate, true); }
BiquadCoefficients keyLowPass(double hz, double sampleRate) noexcept { return section(hz, sampleRate, false); }

// The parameters are written only once validation has passed, so on a refusal the caller's record
// is untouched.
RichSettingsCheck computeRichParams(const RichSettings& s, bool dazSupported, RichParams& params) noexcept {
    const RichSettingsCheck check = validate(s);
    if (!check.ok()) return check;
    const double rate = s.sampleRate;
    // At least one frame, so that bypassStep below is never more than 1. A crossfade of 10 ms at
    // 48000 Hz would be 480 frames, a step of 1/480 for each.
    const double crossfadeFrames = std::max(1.0, std::round(kBypassCrossfadeMs / 1000.0 * rate));
    params = RichParams{
        .steps = RichSteps::All,
        // No hysteresis: exactly 1, so that the gate closes where the
        // library's does.
        .gateHysteresisFactor = s.gateHysteresisDb == 0.0 ? 1.0 : dbToLinear(-s.gateHysteresisDb),
        .holdFrames = holdFrames(s),
        .highPassOn = s.keyHighPassOn,
        .lowPassOn = s.keyLowPassOn,
        .highPass = keyHighPass(s.keyHighPassHz, rate),
        .lowPass = keyLowPass(s.keyLowPassHz, rate),
        .keyListen = s.keyListen,
        .makeUpGain = makeUpGainOf(s),
        .wet = s.mixPercent / 100.0,
        .enabled = s.enabled,
        .bypassStep = 1.0 / crossfadeFrames,
        .clipInt16 = s.int16Overs == Int16Overs::Clip,
        .dazSupported = dazSupported,
        .gatePeak = s.gateDetector == GateDetector::Peak,
        .gatePeakHalfFrames = framesOf(kGatePeakHalfWindowMs, rate),
        .rampFrames = framesOf(kRampMs, rate),
    };
    return check;
}

std::int32_t lookaheadFrames(const RichSettings& s) noexcept {
    // A time that rounds to 0 frames turns lookahead off, both in RichProcessor::run and in
    // extraStepsNeutral; 5 ms at 48000 Hz is 240 frames.
    return static_cast<std::int32_t>(std::lround(s.lookaheadMs / 1000.0 * s.sampleRate));
}

bool extraStepsNeutral(const RichSettings& s, bool int16) noexcept {
    // Hold and lookahead are judged by their frame counts, so a time too short for one frame still
    // counts as neutral. The external key is not considered here: RichProcessor::call looks at the
    // keys actually supplied.
    return s.gateHysteresisDb == 0.0 && holdFrames(s) == 0 && !s.keyHighPassOn && !s.keyLowPassOn &&
           !s.keyListen && s.makeUpDb == 0.0 && s.mixPercent == 100.0 && s.enabled &&
           s.gateDetector == GateDetector::Shared && lookaheadFrames(s) == 0 &&
           !(int16 && s.int16Overs == Int16Overs::Clip);
}

double outputGainOf(const RichSettings& s) noexcept {
    // Each output gain step is a factor of two: -1 gives 0.5 and 2 gives 4, before the make-up
    // gain multiplies it.
    return std::ldexp(1.0, s.outputGainSteps) * makeUpGainOf(s);
}

RichState initialRichState(const RichSettings& s) noexcept {
    // A ramp at rest has no frames left, so after a reset the mix, filters and key listening begin
    // at their settings instead of gliding to them.
    const auto atRest = [](double value) { return Ramp{value, value, 0.0, 0}; };
    return RichState{
        .gateOpen = 0,
        .holdLeft = 0,
        .keyFilter = {},
        .enabledMix = s.enabled ? 1.0 : 0.0,
        .clippedSamples = 0,
        .gatePeak = {0.0, 0.0},
        .gatePeakFrames = 0,
        .gainTarget = outputGainOf(s),
        .gain = atRest(1.0),
        .wet = atRest(s.mixPercent / 100.0),
        .highPass = atRest(s.keyHighPassOn ? 1.0 : 0.0),
        .lowPass = atRest(s.keyLowPassOn ? 1.0 : 0.0),
        .listen = atRest(s.keyListen ? 1.0 : 0.0),
    };
}

bool rampsAtRest(const RichState& r, double outputGain) noexcept {
    // Exact comparison of the gains works because both sides come from outputGainOf, so equal
    // settings give identical values.
    return r.gain.left == 0 && r.wet.left == 0 && r.highPass.left == 0 && r.lowPass.left == 0 &&
           r.listen.left == 0 && r.gainTarget == outputGain;
}

// Null means the build has no richer chain. The pointers refer to constants with static storage,
// so a processor can keep them for its whole life.
const RichEntryPoints* richEntryPoints(const BuildInfo& build) noexcept {
    if (build.line != 3) return nullptr;
    if (build.target == "GENERIC_MULTI_CORE") return &kRichGenericMultiCore;
    if (build.target == "PENTIUM4") return &kRichPentium4;
    return nullptr;
}

const BuildInfo* richBuild(const CpuFeatures& cpu) noexcept {
    // The kit's normal choice is taken and then tested; no other build is tried in its place. A
    // null result makes the RichProcessor constructor throw.
    const BuildInfo& picked = pickBuild(cpu);
    return richEntryPoints(picked) ? &picked : nullptr;
}

const char* describe(GateState state) noexcept {
    switch (state) {
        case GateState::Open: return "open";
        case GateState::Holding: return "holding";
        case GateState::Closing: return "closing";
        case GateState::Closed: return "closed";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

}  // namespace gatecomp::kit
