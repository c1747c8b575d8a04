// The richer chain's steps (BuildProfile::steps): the deliverables run none of
// them (every one vanishes under `if constexpr`); the host kit's richer chain
// runs them all. Each is an exact identity at its
// neutral setting, so the richer chain then gives the library's results.
#pragma once

#include <cstdint>

#include "dsp/constants.h"
#include "gatecomp/rich_records.h"
#include "module/build_profile.h"

namespace gatecomp::dsp {

inline constexpr ChainSteps kRichSteps{.gateHold = true, .keyPath = true, .outputMix = true};

// A deliverable's profile with the richer chain's steps.
constexpr BuildProfile withRichSteps(BuildProfile p) {
    p.steps = kRichSteps;
    return p;
}

// The extra steps' per-call values, formed once before the first frame.
struct RichCallValues {
    double gateCloseThreshold;
    std::int32_t holdFrames;
    bool highPassOn, lowPassOn, keyListen, clipInt16;
    kit::BiquadCoefficients highPass, lowPass;
    double makeUpGain;
    double wet;
    double enabledTarget;  // 1 processing, 0 bypassed
    double bypassStep;
    bool gatePeak;
    std::int32_t gatePeakHalfFrames;
    std::int32_t rampFrames;

    // gateThreshold: the call's GateCompParams::gateThreshold.
    static RichCallValues make(const kit::RichParams& p, float gateThreshold) {
        return RichCallValues{
            .gateCloseThreshold = static_cast<double>(gateThreshold) * p.gateHysteresisFactor,
            .holdFrames = p.holdFrames,
            .highPassOn = p.highPassOn != 0,
            .lowPassOn = p.lowPassOn != 0,
            .keyListen = p.keyListen != 0,
            .clipInt16 = p.clipInt16 != 0,
            .highPass = p.highPass,
            .lowPass = p.lowPass,
            .makeUpGain = p.makeUpGain,
            .wet = p.wet,
            .enabledTarget = p.enabled ? 1.0 : 0.0,
            .bypassStep = p.bypassStep,
            .gatePeak = p.gatePeak != 0,
            .gatePeakHalfFrames = p.gatePeakHalfFrames < 1 ? 1 : p.gatePeakHalfFrames,
            .rampFrames = p.rampFrames < 1 ? 1 : p.rampFrames,
        };
    }
};

// What the extra steps of one frame work on.
struct RichFrame {
    const RichCallValues& values;
    kit::RichState& state;
};

// The library's steps need nothing more.
struct NoExtraSteps {};

// The bypass crossfade, once per frame: the position moves toward its target
// by one step; the share of the processed signal is then the mix (wet, or
// where it is ramping its position) x position.
inline double processedShare(const RichCallValues& v, kit::RichState& s) {
    double at = s.enabledMix;
    if (at != v.enabledTarget) {
        at = v.enabledTarget > at ? at + v.bypassStep : at - v.bypassStep;
        if (!(at > 0.0)) at = 0.0;
        if (!(at < 1.0)) at = 1.0;
        s.enabledMix = at;
    }
    return s.wet.at * at;
}

// The ramps (kit::Ramp). A target seen for the first time (NaN before: the
// state has just been made) is taken at once; a new one is reached in
// `frames` frames from where the ramp is.
inline void aim(kit::Ramp& r, double target, std::int32_t frames) {
    if (r.target == target) return;
    const bool first = r.target != r.target;
    r.target = target;
    if (first || r.at == target) {
        r.at = target;
        r.left = 0;
        return;
    }
    r.step = (target - r.at) / frames;
    r.left = frames;
}

// One frame on: the ramp's value for this frame.
inline double advance(kit::Ramp& r) {
    if (r.left > 0) r.at = --r.left > 0 ? r.at + r.step : r.target;
    return r.at;
}

// The ramps toward this call's settings; `outputGain` is the output gain
// (the library's multiplier) times the make-up gain. A changed gain turns
// into a factor on the new gain that starts at old / new and ends at 1.
// True where a ramp has frames to go: the call then takes the frame loop
// that moves them.
inline bool aimRamps(const RichCallValues& v, double outputGain, kit::RichState& s) {
    const std::int32_t n = v.rampFrames;
    if (s.gainTarget != outputGain) {
        if (s.gainTarget == s.gainTarget) {
            s.gain.at *= s.gainTarget / outputGain;
            s.gain.target = 1.0;
            s.gain.left = s.gain.at == 1.0 ? 0 : n;
            s.gain.step = (1.0 - s.gain.at) / n;
            if (s.gain.left == 0) s.gain.at = 1.0;
        } else {
            s.gain = kit::Ramp{1.0, 1.0, 0.0, 0};
        }
        s.gainTarget = outputGain;
    }
    aim(s.wet, v.wet, n);
    aim(s.highPass, v.highPassOn ? 1.0 : 0.0, n);
    aim(s.lowPass, v.lowPassOn ? 1.0 : 0.0, n);
    aim(s.listen, v.keyListen ? 1.0 : 0.0, n);
    return s.gain.left > 0 || s.wet.left > 0 || s.highPass.left > 0 || s.lowPass.left > 0 || s.listen.left > 0;
}

// The peak gate detector, once per frame, on the detector input d: the
// larger peak of the running half window (d included) and the one before.
// In silence (nothing above the denormal guard, which the guarded builds add
// to every detector input) the windows stand still and start with the next
// sound, so that silence leaves the detector at rest however long it lasts.
template <class Real>
[[gnu::always_inline]] inline Real gatePeakLevel(Real d, const RichCallValues& v, kit::RichState& s) {
    if (d > s.gatePeak[0]) s.gatePeak[0] = d;
    const Real level = s.gatePeak[0] > s.gatePeak[1] ? s.gatePeak[0] : s.gatePeak[1];
    if (!(level > Real(kDenormGuard))) return level;
    if (++s.gatePeakFrames >= v.gatePeakHalfFrames) {
        s.gatePeak[1] = s.gatePeak[0];
        s.gatePeak[0] = 0.0;
        s.gatePeakFrames = 0;
    }
    return level;
}

}  // namespace gatecomp::dsp
