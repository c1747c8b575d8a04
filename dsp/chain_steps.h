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

// Two key channels at once, one in each lane: the filters of a linked pair
// run side by side in packed SSE2 arithmetic, each lane exactly as one
// channel alone.
using KeyPair = double __attribute__((vector_size(16)));

// One second-order section, transposed direct form II, on memories z[z1, z2]
// of both lanes.
template <class V>
V biquad(const kit::BiquadCoefficients& c, V& z1, V& z2, V x) {
    const V y = c.b0 * x + z1;
    z1 = c.b1 * x - c.a1 * y + z2;
    z2 = c.b2 * x - c.a2 * y;
    return y;
}

// The key filter: the high-pass, then the low-pass, each only where it is
// on. Memory [high-pass, low-pass][z1, z2][key channel].
inline KeyPair keyFiltered(const RichCallValues& v, double (&memory)[2][2][2], KeyPair k) {
    for (int f = 0; f < 2; ++f) {
        if (!(f == 0 ? v.highPassOn : v.lowPassOn)) continue;
        KeyPair z1, z2;
        __builtin_memcpy(&z1, memory[f][0], sizeof z1);
        __builtin_memcpy(&z2, memory[f][1], sizeof z2);
        k = biquad(f == 0 ? v.highPass : v.lowPass, z1, z2, k);
        __builtin_memcpy(memory[f][0], &z1, sizeof z1);
        __builtin_memcpy(memory[f][1], &z2, sizeof z2);
    }
    return k;
}

// One key channel (channel 0 of the memory).
inline double keyFiltered(const RichCallValues& v, double (&memory)[2][2][2], double k) {
    for (int f = 0; f < 2; ++f) {
        if (!(f == 0 ? v.highPassOn : v.lowPassOn)) continue;
        k = biquad(f == 0 ? v.highPass : v.lowPass, memory[f][0][0], memory[f][1][0], k);
    }
    return k;
}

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
