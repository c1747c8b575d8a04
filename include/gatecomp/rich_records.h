// The records of the richer chain: what the host kit's richer chain reads and
// keeps beside the library's GateCompParams and GateCompState. Plain data,
// owned by the host; the kit fills them (gatecomp/rich_chain.h).
//
// The richer chain is the library's chain with more steps: the key path before
// the detector (an external key, a high-pass and a low-pass filter, key
// listen), hysteresis and hold in the gate-target step, and at the output a
// make-up gain, a dry/wet mix, a click-free bypass and 16-bit clipping. At its
// neutral values every step is an exact identity: the chain then gives the
// results of the deliverable whose profile it runs, bit for bit.
#pragma once

#include <cstdint>

#include "gatecomp/gatecomp.h"

namespace gatecomp::kit {

// Which steps a call runs: the library's alone (fastest; only when every
// extra setting is neutral) or all of them.
enum class RichSteps : std::int32_t { Library = 0, All = 1 };

// A second-order section, transposed direct form II:
//   y = b0 x + z1;  z1 = b1 x - a1 y + z2;  z2 = b2 x - a2 y.
struct BiquadCoefficients {
    double b0, b1, b2, a1, a2;
};

// Per-block settings of the extra steps, in per-sample and linear terms.
struct RichParams {
    RichSteps steps;
    // Gate: open at or above gateThreshold (the library's), closed only below
    // gateThreshold x gateHysteresisFactor (1 without hysteresis); once the
    // level is below that close threshold, the gate stays open for
    // holdFrames more.
    double gateHysteresisFactor;
    std::int32_t holdFrames;
    // Key filter on what the detector hears, never on the audio path.
    std::int32_t highPassOn, lowPassOn;
    BiquadCoefficients highPass, lowPass;
    // Non-zero: the output is the filtered key instead of the processed signal.
    std::int32_t keyListen;
    // Linear make-up gain, applied with the applied gain (wet signal only).
    double makeUpGain;
    // Share of the processed signal in the output, 0 to 1; the rest is the
    // dry input, sample for sample.
    double wet;
    // Non-zero: processing; zero: bypassed. A change crossfades linearly by
    // bypassStep per frame (1 / crossfade frames).
    std::int32_t enabled;
    double bypassStep;
    // Non-zero: 16-bit outputs beyond full scale are clipped and counted;
    // zero: they wrap as in the library (its exact results).
    std::int32_t clipInt16;
    // Whether this processor supports denormals-are-zero (for the builds
    // that set it only where supported).
    std::int32_t dazSupported;
    // Non-zero: the gate decides on the peak of the detector input over
    // the last one to two half windows of gatePeakHalfFrames each; zero: on
    // the envelope (the library's gate).
    std::int32_t gatePeak;
    std::int32_t gatePeakHalfFrames;
    // Frames over which a change of the output gain, make-up, mix, a key
    // filter's switch or key listen moves (at least 1).
    std::int32_t rampFrames;
};

// A value on its way to a target: `left` more frames, each adding `step`,
// the last of them landing on the target exactly.
struct Ramp {
    double at;
    double target;
    double step;
    std::int32_t left;
};

// What the extra steps carry from one frame to the next.
struct RichState {
    std::int32_t gateOpen;  // the gate's own open/closed state
    std::int32_t holdLeft;  // frames the gate stays open below the close threshold
    // Filter memories [high-pass, low-pass][z1, z2][key channel].
    double keyFilter[2][2][2];
    // Position of the bypass crossfade: 1 processing, 0 bypassed.
    double enabledMix;
    // 16-bit output samples beyond full scale (clipped, or where the
    // library's wrap-around is asked for, wrapped) since the host last
    // cleared the count.
    std::uint64_t clippedSamples;
    // The peak gate detector: the peaks of the running half window and of
    // the one before it, and the frames the running one has seen.
    double gatePeak[2];
    std::int32_t gatePeakFrames;
    // The output gain times the make-up gain the ramps work toward, and the
    // ramps: `gain` is a factor on the applied gain (1 at rest) that leads
    // from the gain before a change to the one after; `wet` the share of
    // the processed signal (RichParams::wet at rest); the key filters'
    // switches and key listen each a crossfade position, 0 off to 1 on. A
    // NaN gainTarget, or a ramp whose target is NaN, stands for "nothing
    // before": the call's value is taken at once (a caller that changes the
    // library's settings from call to call and wants the library's jumps
    // sets them so before each call).
    double gainTarget;
    Ramp gain, wet, highPass, lowPass, listen;
};

// The richer chain's entry points: the library's nine arguments, then the
// key descriptors (numKeyChannels 0: the detector hears the processed input;
// 1; or 2 for a linked pair, one per channel), then the extra records.
using RichProcessFn = void (*)(const ChannelBuffer* inputs, std::int32_t numInputChannels, std::int32_t numFrames,
                               const ChannelBuffer* outputs, std::int32_t numOutputChannels,
                               std::int32_t* numFramesOut, const GateCompParams* params, GateCompState* state,
                               const float* const* curveTable, const ChannelBuffer* key,
                               std::int32_t numKeyChannels, const RichParams* richParams, RichState* richState);

struct RichEntryPoints {
    RichProcessFn mono;    // as GuitarGateCompMproc
    RichProcessFn stereo;  // as GuitarGateCompSproc
};

}  // namespace gatecomp::kit
