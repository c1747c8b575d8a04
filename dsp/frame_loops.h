// The frame loops of the two entry points: one loop per path and sample
// format, chosen once per call, with no test of path or format inside a loop.
#pragma once

#include <cstdint>

#include "dsp/chain.h"

namespace gatecomp::dsp {

// A call's own copy of one descriptor's data pointer and stride.
template <class Sample>
struct Cursor {
    Sample* at;
    std::int32_t stride;

    // Moves by `stride` samples, forwards or backwards. Unsigned pointer-width
    // arithmetic wraps instead of overflowing for any stride.
    void advance() {
        const auto step = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(stride)) * sizeof(Sample);
        at = reinterpret_cast<Sample*>(reinterpret_cast<std::uintptr_t>(at) + step);
    }
};

template <class Sample>
Cursor<Sample> cursorOf(const ChannelBuffer& b) {
    return Cursor<Sample>{static_cast<Sample*>(b.data), b.stride};
}

// Each frame reads every state field from the block and writes it back: the
// compiler may not carry a field in a register from one frame to the next
// (which it otherwise does where the samples cannot alias the block, as with
// Int16). No instruction is emitted.
inline void keepStateInMemory(GateCompState& state) { asm("" : "+m"(state)); }

// One channel: d = |x|, the gain applied to that sample.
template <BuildProfile P, Loop L, Format F>
void runOneChannel(typename Chain<P, L, F>::CallValues& cv, std::int32_t numFrames,
                   Cursor<typename Chain<P, L, F>::Sample> in, Cursor<typename Chain<P, L, F>::Sample> out,
                   GateCompState& state) {
    using C = Chain<P, L, F>;
    for (std::int32_t i = 0; i < numFrames; ++i) {
        keepStateInMemory(state);
        C::keepCallValuesInMemory(cv);
        const auto x = C::convertInput(*in.at);
        const auto gains = C::runFrame(cv, C::monoDetector(x), state);
        const auto y = C::convertOutput(x, gains.applied);
        C::updateGainMeter(gains.combined, state);
        *out.at = y;
        in.advance();
        out.advance();
    }
}

// The linked pair: both samples read before either output is stored; the
// louder magnitude drives one chain; one applied gain for both channels;
// channel 0 stored first.
template <BuildProfile P, Format F>
void runPair(typename Chain<P, Loop::StereoPair, F>::CallValues& cv, std::int32_t numFrames,
             Cursor<typename Chain<P, Loop::StereoPair, F>::Sample> in0,
             Cursor<typename Chain<P, Loop::StereoPair, F>::Sample> in1,
             Cursor<typename Chain<P, Loop::StereoPair, F>::Sample> out0,
             Cursor<typename Chain<P, Loop::StereoPair, F>::Sample> out1, GateCompState& state) {
    using C = Chain<P, Loop::StereoPair, F>;
    for (std::int32_t i = 0; i < numFrames; ++i) {
        keepStateInMemory(state);
        C::keepCallValuesInMemory(cv);
        const auto x0 = C::convertInput(*in0.at);
        const auto x1 = C::convertInput(*in1.at);
        const auto gains = C::runFrame(cv, C::pairDetector(x0, x1), state);
        const auto y0 = C::convertOutput(x0, gains.applied);
        const auto y1 = C::convertOutput(x1, gains.applied);
        C::updateGainMeter(gains.combined, state);
        *out0.at = y0;
        *out1.at = y1;
        in0.advance();
        in1.advance();
        out0.advance();
        out1.advance();
    }
}

// A one-channel call after its format is known: the call's own pointers and
// strides are read first, even when there are no frames to process.
template <BuildProfile P, Loop L, Format F>
void processOneChannel(const GateCompParams& params, const float* curve, std::int32_t numFrames,
                       const ChannelBuffer& input, const ChannelBuffer& output, GateCompState* state) {
    using C = Chain<P, L, F>;
    const auto in = cursorOf<typename C::Sample>(input);
    const auto out = cursorOf<typename C::Sample>(output);
    if (numFrames <= 0) return;
    typename C::CallValues values = C::CallValues::make(params, curve);
    runOneChannel<P, L, F>(values, numFrames, in, out, *state);
}

// A linked-pair call after its format is known.
template <BuildProfile P, Format F>
void processPair(const GateCompParams& params, const float* curve, std::int32_t numFrames,
                 const ChannelBuffer* inputs, const ChannelBuffer* outputs, GateCompState* state) {
    using C = Chain<P, Loop::StereoPair, F>;
    using S = typename C::Sample;
    const auto in0 = cursorOf<S>(inputs[0]), in1 = cursorOf<S>(inputs[1]);
    const auto out0 = cursorOf<S>(outputs[0]), out1 = cursorOf<S>(outputs[1]);
    if (numFrames <= 0) return;
    typename C::CallValues values = C::CallValues::make(params, curve);
    runPair<P, F>(values, numFrames, in0, in1, out0, out1, *state);
}

}  // namespace gatecomp::dsp
