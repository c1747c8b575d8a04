// The build profile narrowed to one frame loop: which entry point and path the
// loop belongs to and which sample format it reads decide the few NaN outcomes
// and the gate comparison that vary between loops of one build.
#pragma once

#include "module/build_profile.h"

namespace gatecomp::dsp {

// The sample format codes of ChannelBuffer.format that the library processes.
enum class Format : std::int32_t { Float32 = 1, Int16 = 3 };

enum class Loop { Mono, StereoOneChannel, StereoPair };

// The value compared with gateThreshold.
enum class GateCompare {
    GuardedEnvelope,    // e, the new envelope with its guard (if any)
    EnvelopePlusTwiceG, // new envelope + 2G in one addition
    GuardedPlusG,       // e + G
};

struct ChainRules {
    PeakNan inputPeak;
    PeakNan envelopePeak;
    LevelNan level;
    GateNan gate;
    AppliedGainNan appliedGain;
    GainMeterNan gainMeter;
    DetectorNan detector;
    GateCompare gateCompare;
};

constexpr ChainRules chainRules(const BuildProfile& p, Loop loop, Format format) {
    const NanOutcomes& n = p.nan;
    const bool f32 = format == Format::Float32;
    ChainRules r{
        .inputPeak = f32 ? n.inputPeak.float32 : n.inputPeak.int16,
        .envelopePeak = n.envelopePeak,
        .level = n.level,
        .gate = n.gate,
        .appliedGain = n.appliedGain,
        .gainMeter = n.gainMeter,
        .detector = DetectorNan::Propagate,
        .gateCompare = GateCompare::GuardedEnvelope,
    };
    if (loop == Loop::Mono) return r;

    if (f32) r.inputPeak = n.stereoInputPeakFloat32;
    if (loop == Loop::StereoPair && !f32) r.inputPeak = n.stereoPairInputPeakInt16;
    if (loop == Loop::StereoOneChannel && f32) r.detector = n.stereoOneChannelDetectorFloat32;
    switch (p.stereoGate) {
        case StereoGateCompare::Envelope: r.gateCompare = GateCompare::GuardedEnvelope; break;
        case StereoGateCompare::TwiceGuardAtOnce: r.gateCompare = GateCompare::EnvelopePlusTwiceG; break;
        case StereoGateCompare::GuardTwice: r.gateCompare = GateCompare::GuardedPlusG; break;
    }
    return r;
}

}  // namespace gatecomp::dsp
