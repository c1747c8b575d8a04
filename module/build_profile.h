// The build profiles: one per deliverable, made from the rows of the build
// matrix (module/builds.txt, as macro rows in the generated
// module/build_table.h). A deliverable is named by its release line and
// target; everything else that differs between builds is a field of its
// profile, and the processing code selects behaviour from those fields with
// `if constexpr`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "module/build_table.h"

namespace gatecomp {

// The module targets, named as in the deliverables' file names.
#define GATECOMP_TARGET_ENUMERATOR(target) target,
enum class Target { GATECOMP_BUILD_TARGETS(GATECOMP_TARGET_ENUMERATOR) };
#undef GATECOMP_TARGET_ENUMERATOR

// x87: every floating-point operation on the x87 unit, no conditional moves, no
//      SSE instruction.
// X87Sse: double-precision work on the x87 unit; single-precision maxima,
//      absolute values and the output guard in first-generation SSE.
// Sse2: everything in SSE/SSE2 scalar instructions.
enum class InstructionSet { X87, X87Sse, Sse2 };

// What a call does with the SSE control/status register.
enum class FpModePolicy { FlushBoth, FlushProbedDaz, FlushOnly, Untouched };

// Which value the stereo entry point compares with gateThreshold.
enum class StereoGateCompare {
    Envelope,          // the new envelope itself (unguarded builds)
    TwiceGuardAtOnce,  // new envelope + 2G, one addition
    GuardTwice,        // (new envelope + G) + G, two additions
};

// Outcomes of comparisons that meet a NaN. `Standard` everywhere is the
// behaviour of release lines 2 and 3; release line 1 deviates per target.
enum class PeakNan { Replace, Keep };            // peak meters: NaN m stored / held value kept
enum class LevelNan { Ceiling, Zero };           // NaN lookup level: entry curveSize / entry 0
enum class GateNan { Open, Floor };              // NaN gate comparison: 1.0 / gateFloorGain
enum class AppliedGainNan { Propagate, Floor };  // NaN applied gain: NaN / 1e-07
enum class GainMeterNan { Ignore, Store };       // NaN q or h: nothing / gainMeter = q
enum class DetectorNan { Propagate, Silent };    // NaN one-channel sample: d = NaN / d = 0

template <class T>
struct PerFormat {
    T int16;
    T float32;
};

struct NanOutcomes {
    // Mono entry point.
    PerFormat<PeakNan> inputPeak{PeakNan::Replace, PeakNan::Replace};
    PeakNan envelopePeak = PeakNan::Replace;
    LevelNan level = LevelNan::Ceiling;
    GateNan gate = GateNan::Open;
    AppliedGainNan appliedGain = AppliedGainNan::Propagate;
    GainMeterNan gainMeter = GainMeterNan::Ignore;
    // Cells where the stereo entry point differs from the mono one.
    PeakNan stereoInputPeakFloat32 = PeakNan::Replace;  // both of its paths
    PeakNan stereoPairInputPeakInt16 = PeakNan::Replace;
    DetectorNan stereoOneChannelDetectorFloat32 = DetectorNan::Propagate;
};

inline constexpr NanOutcomes kStandardNan{};

// Release line 1, one set per target.
inline constexpr NanOutcomes kLine1Pentium4Nan{
    .inputPeak = {PeakNan::Keep, PeakNan::Keep},
    .envelopePeak = PeakNan::Keep,
    .level = LevelNan::Ceiling,
    .gate = GateNan::Floor,
    .appliedGain = AppliedGainNan::Floor,
    .gainMeter = GainMeterNan::Ignore,
    .stereoInputPeakFloat32 = PeakNan::Keep,
    .stereoPairInputPeakInt16 = PeakNan::Keep,
    .stereoOneChannelDetectorFloat32 = DetectorNan::Silent,
};
inline constexpr NanOutcomes kLine1GenericNan{
    .inputPeak = {PeakNan::Keep, PeakNan::Replace},
    .envelopePeak = PeakNan::Keep,
    .level = LevelNan::Zero,
    .gate = GateNan::Floor,
    .appliedGain = AppliedGainNan::Propagate,  // Int16 output is 0 either way
    .gainMeter = GainMeterNan::Store,
    .stereoInputPeakFloat32 = PeakNan::Keep,
    .stereoPairInputPeakInt16 = PeakNan::Replace,
    .stereoOneChannelDetectorFloat32 = DetectorNan::Propagate,
};
inline constexpr NanOutcomes kLine1K6Nan{
    .inputPeak = {PeakNan::Keep, PeakNan::Keep},
    .envelopePeak = PeakNan::Keep,
    .level = LevelNan::Zero,
    .gate = GateNan::Floor,
    .appliedGain = AppliedGainNan::Propagate,
    .gainMeter = GainMeterNan::Ignore,
    .stereoInputPeakFloat32 = PeakNan::Keep,
    .stereoPairInputPeakInt16 = PeakNan::Replace,
    .stereoOneChannelDetectorFloat32 = DetectorNan::Silent,
};
inline constexpr NanOutcomes kLine1Athlon4Pentium3Nan{
    .inputPeak = {PeakNan::Keep, PeakNan::Keep},
    .envelopePeak = PeakNan::Keep,
    .level = LevelNan::Zero,
    .gate = GateNan::Floor,
    .appliedGain = AppliedGainNan::Floor,
    .gainMeter = GainMeterNan::Ignore,
    .stereoInputPeakFloat32 = PeakNan::Keep,
    .stereoPairInputPeakInt16 = PeakNan::Keep,
    .stereoOneChannelDetectorFloat32 = DetectorNan::Silent,
};

// Steps a chain runs beyond the library's own. Every deliverable runs none;
// the host kit's richer chain (for the tool and the plugins) is a
// deliverable's profile with all of them (dsp/chain_steps.h).
struct ChainSteps {
    bool gateHold = false;   // hysteresis and hold in the gate-target step
    bool keyPath = false;    // external key, key filter and key listen before the detector
    bool outputMix = false;  // make-up gain, dry/wet mix, bypass crossfade, 16-bit clipping
};

// A structural type, so that the processing templates can take a profile as a
// template argument.
struct BuildProfile {
    int releaseLine;
    Target target;
    InstructionSet isa;
    FpModePolicy fpMode;
    bool denormGuards;
    StereoGateCompare stereoGate;
    NanOutcomes nan;
    ChainSteps steps = {};  // last: a deliverable's row leaves it out
};

using enum InstructionSet;
using enum FpModePolicy;
using enum StereoGateCompare;

#define GATECOMP_PROFILE_ROW(line, target, isa, fpMode, guards, stereo, nan)                                 \
    BuildProfile{line, Target::target, InstructionSet::isa, FpModePolicy::fpMode, guards, StereoGateCompare::stereo, \
                 nan},
inline constexpr std::array kBuildProfiles{GATECOMP_BUILD_ROWS(GATECOMP_PROFILE_ROW)};
#undef GATECOMP_PROFILE_ROW

// Where the profile of a build lies in kBuildProfiles; kBuildProfiles.size()
// when the table has none.
constexpr std::size_t profileIndex(int releaseLine, Target target) {
    for (std::size_t i = 0; i < kBuildProfiles.size(); ++i) {
        if (kBuildProfiles[i].releaseLine == releaseLine && kBuildProfiles[i].target == target) return i;
    }
    return kBuildProfiles.size();
}

// Every build is named once.
constexpr bool eachBuildOnce() {
    for (const BuildProfile& p : kBuildProfiles) {
        if (&kBuildProfiles[profileIndex(p.releaseLine, p.target)] != &p) return false;
    }
    return true;
}
static_assert(eachBuildOnce(), "module/builds.txt names a build twice");

}  // namespace gatecomp
