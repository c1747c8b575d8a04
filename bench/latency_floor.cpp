/*
 * Supplies two entry points that do little more per frame than three recurrences through the state
 * block. Each entry point fixes mono or pair at compile time and dispatch picks the sample type
 * once per call, so the frame loop tests neither. The unnamed parameters, the channel counts and
 * the curve table, are ignored.
 */
#include "latency_floor.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

namespace gcbench {

namespace {

// Sample conversions as cheap as a correct chain can have them.
template <class Sample>
struct Io;
template <>
struct Io<float> {
    static double in(float s) { return s; }
    static float out(double y) { return static_cast<float>(y); }
};
// Dividing by 32768 is exact, a power of two, and maps -32768 to -1.0.
template <>
struct Io<std::int16_t> {
    static double in(std::int16_t s) { return s * (1.0 / 32768.0); }
    // Truncating conversion, low 16 bits kept.
    static std::int16_t out(double y) {
        // 0.5 becomes 16383.5 and truncates to 16383. Out-of-range values wrap instead of
        // saturating: 1.5 becomes 49150, which is stored as -16386.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(
            static_cast<std::uint32_t>(_mm_cvttsd_si32(_mm_set_sd(y * 32767.0)))));
    }
};

// One smoother step through the state block: load the float, widen,
// subtract, multiply, add, round, store.
double smooth(float& stored, double target, double coefficient) {
    // The coefficient is the share of the old distance that remains: from 1.0 toward 0.0 with 0.75
    // the result is 0.75. The caller gets the unrounded double, while the next frame reads the
    // rounded float.
    const double v = (static_cast<double>(stored) - target) * coefficient + target;
    stored = static_cast<float>(v);
    return v;
}

template <class Sample>
Sample* at(const ChannelBuffer& b) {
    return static_cast<Sample*>(b.data);
}

template <class Sample, bool Pair>
void run(const ChannelBuffer* inputs, std::int32_t numFrames, const ChannelBuffer* outputs, const GateCompParams& p,
         GateCompState& s) {
    const double envCoef = p.envReleaseCoef, compCoef = p.compAttackCoef, gateCoef = p.gateCloseCoef;
    const double compTarget = p.curveGainScale, gateTarget = 1.0;
    const Sample* in0 = at<Sample>(inputs[0]);
    Sample* out0 = at<Sample>(outputs[0]);
    const Sample* in1 = Pair ? at<Sample>(inputs[1]) : nullptr;
    Sample* out1 = Pair ? at<Sample>(outputs[1]) : nullptr;
    for (std::int32_t i = 0; i < numFrames; ++i) {
        // The state block is read and written every frame, as the chain must:
        // nothing of it is carried in a register from one frame to the next.
        asm("" : "+m"(s));
        const double x0 = Io<Sample>::in(in0[i]);
        double d = std::fabs(x0);
        double x1 = 0.0;
        if constexpr (Pair) {
            x1 = Io<Sample>::in(in1[i]);
            // The louder channel drives the envelope, and both channels later get the same gain.
            d = std::fmax(d, std::fabs(x1));
        }
        // The result is dropped because only the load, arithmetic and store matter here; the gains
        // below do not depend on the envelope.
        smooth(s.envelope, d, envCoef);
        const double gain = smooth(s.compGain, compTarget, compCoef) * smooth(s.gateGain, gateTarget, gateCoef);
        out0[i] = Io<Sample>::out(x0 * gain);
        if constexpr (Pair) out1[i] = Io<Sample>::out(x1 * gain);
    }
}

template <bool Pair>
void dispatch(const ChannelBuffer* inputs, std::int32_t numFrames, const ChannelBuffer* outputs,
              std::int32_t* numFramesOut, const GateCompParams* params, GateCompState* state) {
    *numFramesOut = numFrames;
    // Only the first input's format is examined, so all buffers of the call must share it; any
    // value other than Int16 is handled as float.
    if (inputs[0].format == SAMPLE_FORMAT_INT16) {
        run<std::int16_t, Pair>(inputs, numFrames, outputs, *params, *state);
    } else {
        run<float, Pair>(inputs, numFrames, outputs, *params, *state);
    }
}

}  // namespace

void GATECOMP_CALL floorMono(const ChannelBuffer* inputs, int32_t, int32_t numFrames, const ChannelBuffer* outputs,
                             int32_t, int32_t* numFramesOut, const GateCompParams* params, GateCompState* state,
                             const float* const*) {
    dispatch<false>(inputs, numFrames, outputs, numFramesOut, params, state);
}

void GATECOMP_CALL floorStereo(const ChannelBuffer* inputs, int32_t, int32_t numFrames, const ChannelBuffer* outputs,
                               int32_t, int32_t* numFramesOut, const GateCompParams* params, GateCompState* state,
                               const float* const*) {
    dispatch<true>(inputs, numFrames, outputs, numFramesOut, params, state);
}

}  // namespace gcbench
