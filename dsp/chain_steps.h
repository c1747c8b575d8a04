// The richer chain's steps (BuildProfile::steps): the deliverables run none of
// them (every one vanishes under `if constexpr`); the host kit's richer chain
// runs them all. Each is an exact identity at its
// neutral setting, so the richer chain then gives the library's results.
#pragma once

#include <cstdint>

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
// by one step; the share of the processed signal is then wet x position.
inline double processedShare(const RichCallValues& v, kit::RichState& s) {
    double at = s.enabledMix;
    if (at != v.enabledTarget) {
        at = v.enabledTarget > at ? at + v.bypassStep : at - v.bypassStep;
        if (!(at > 0.0)) at = 0.0;
        if (!(at < 1.0)) at = 1.0;
        s.enabledMix = at;
    }
    return v.wet * at;
}

}  // namespace gatecomp::dsp
