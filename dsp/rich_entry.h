// The richer chain's two entry points for one deliverable's profile D: the
// library's entry points (mono_entry.cpp, stereo_entry.cpp), call for call
// and check for check, with a key input and the extra steps' records. A call
// whose RichParams ask for the library's steps alone runs D's own loops.
#pragma once

#include <cstdint>

#include "dsp/call_arguments.h"
#include "dsp/chain_steps.h"
#include "dsp/fp_mode_scope.h"
#include "dsp/frame_loops.h"
#include "dsp/rich_loops.h"
#include "gatecomp/rich_records.h"

namespace gatecomp::dsp {

// What a richer call reads beside the library's nine arguments: the key
// descriptors (numKeyChannels 0: the detector hears the processed input),
// the extra steps' parameters and state.
struct RichArguments {
    // Read only up to the clamped channel count, so with a count of 0 or less the pointer is never
    // followed here.
    const ChannelBuffer* key;
    std::int32_t numKeyChannels;
    const kit::RichParams* params;
    // Owned by the caller. It is copied in before the frame loop and written back after it; a call
    // for the library's steps alone, or one without frames, leaves it as it was.
    kit::RichState* state;
};

// Holds no data: each call works only on its arguments. mono and stereo set up the floating-point
// mode and choose the sample format, then oneChannel or pair picks the frame loop.
template <BuildProfile D>
struct RichEntry {
    // The chain and the richer loops are built from this profile; the library loops and the
    // floating-point mode scope take D itself.
    static constexpr BuildProfile kRich = withRichSteps(D);

    // The gain the ramps follow: the library's output multiplier times the
    // make-up gain.
    template <class CallValues>
    static double outputGainOf(const CallValues& cv, const RichCallValues& v) {
        return cv.outputMultiplier * v.makeUpGain;
    }

    // The key is read with the same sample type as the input. `usable` is the number of key
    // channels the calling loop can take, 1 or 2.
    template <class Sample>
    static KeyCursors<Sample> keyCursors(const RichArguments& r, std::int32_t usable) {
        KeyCursors<Sample> k{};
        // Clamped to 0..usable: with usable 2, a count of 5 gives 2 and -1 gives 0. A one-channel
        // call given a stereo key hears its first channel only.
        k.channels = r.numKeyChannels < 0 ? 0 : (r.numKeyChannels > usable ? usable : r.numKeyChannels);
        for (std::int32_t c = 0; c < k.channels; ++c) k.channel[c] = cursorOf<Sample>(r.key[c]);
        return k;
    }

    template <Loop L, Format F>
    static void oneChannel(const CallArguments& a, std::int32_t numFrames, const ChannelBuffer& input,
                           const ChannelBuffer& output, GateCompState* state, const RichArguments& r) {
        // Decided before the key or the extra state is looked at, so neither has any effect on
        // such a call.
        if (r.params->steps == kit::RichSteps::Library) {
            processOneChannel<D, L, F>(a.params, a.curve, numFrames, input, output, state);
            return;
        }
        using C = Chain<kRich, L, F>;
        using S = typename C::Sample;
        const auto in = cursorOf<S>(input);
        const auto out = cursorOf<S>(output);
        // Leaves before the ramps are aimed and before any state is copied, so a call with zero or
        // negative frames changes neither state block.
        if (numFrames <= 0) return;
        const auto key = keyCursors<S>(r, 1);
        typename C::CallValues values = C::CallValues::make(a.params, a.curve);
        const RichCallValues richValues = RichCallValues::make(*r.params, a.params.gateThreshold);
        // The extra state in a local copy for the call, which the compiler
        // may keep in registers (the frame loop's stores cannot reach it).
        kit::RichState richState = *r.state;
        RichFrame frame{richValues, richState};
        // The first test that holds picks the loop: mixesInCall is asked only once aimRamps has
        // returned false, and plainCall only when both have. The order matters, because the plain
        // loop is reached only by a call that neither ramps nor mixes.
        if (aimRamps(richValues, outputGainOf(values, richValues), richState)) {
            runRichOneChannel<kRich, L, F, true, true>(values, frame, numFrames, in, out, key, *state);
        } else if (mixesInCall(richValues, richState)) {
            runRichOneChannel<kRich, L, F, true, false>(values, frame, numFrames, in, out, key, *state);
        } else if (plainCall(richValues, richState, key, &in, &out, 1, numFrames, state)) {
            // The plain loop gets bare pointers, this one stride for input and output alike, and
            // no key cursors. It therefore depends on plainCall, which is shown the key and both
            // cursors, having accepted the call.
            const auto at = SharedStride::of<S>(in.stride);
            // The two filter switches arrive as template arguments, so the loop can settle them at
            // compile time instead of testing them in every frame.
            withKeyFilters(richValues, [&]<bool HighPass, bool LowPass>() {
                runRichOneChannelPlain<kRich, L, F, HighPass, LowPass>(values, frame, numFrames, in.at, out.at, at,
                                                                       *state);
            });
        } else {
            runRichOneChannel<kRich, L, F, false, false>(values, frame, numFrames, in, out, key, *state);
        }
        *r.state = richState;
    }

    // The linked pair's counterpart of oneChannel, with the same order of tests; a change to one
    // usually belongs in the other.
    template <Format F>
    static void pair(const CallArguments& a, std::int32_t numFrames, const ChannelBuffer* inputs,
                     const ChannelBuffer* outputs, GateCompState* state, const RichArguments& r) {
        if (r.params->steps == kit::RichSteps::Library) {
            processPair<D, F>(a.params, a.curve, numFrames, inputs, outputs, state);
            return;
        }
        using C = Chain<kRich, Loop::StereoPair, F>;
        using S = typename C::Sample;
        const auto in0 = cursorOf<S>(inputs[0]), in1 = cursorOf<S>(inputs[1]);
        const auto out0 = cursorOf<S>(outputs[0]), out1 = cursorOf<S>(outputs[1]);
        if (numFrames <= 0) return;
        // Up to two key channels here; a single one is passed on as a count of 1, not doubled at
        // this point.
        const auto key = keyCursors<S>(r, 2);
        typename C::CallValues values = C::CallValues::make(a.params, a.curve);
        const RichCallValues richValues = RichCallValues::make(*r.params, a.params.gateThreshold);
        kit::RichState richState = *r.state;
        RichFrame frame{richValues, richState};
        // plainCall takes the cursors as arrays with a count, so that one test serves both one
        // channel and a pair.
        const Cursor<S> ins[] = {in0, in1}, outs[] = {out0, out1};
        if (aimRamps(richValues, outputGainOf(values, richValues), richState)) {
            runRichPair<kRich, F, true, true>(values, frame, numFrames, in0, in1, out0, out1, key, *state);
        } else if (mixesInCall(richValues, richState)) {
            runRichPair<kRich, F, true, false>(values, frame, numFrames, in0, in1, out0, out1, key, *state);
        } else if (plainCall(richValues, richState, key, ins, outs, 2, numFrames, state)) {
            // The first input's stride stands for all four cursors, which plainCall has been
            // shown.
            const auto at = SharedStride::of<S>(in0.stride);
            withKeyFilters(richValues, [&]<bool HighPass, bool LowPass>() {
                runRichPairPlain<kRich, F, HighPass, LowPass>(values, frame, numFrames, in0.at, in1.at, out0.at,
                                                              out1.at, at, *state);
            });
        } else {
            runRichPair<kRich, F, false, false>(values, frame, numFrames, in0, in1, out0, out1, key, *state);
        }
        *r.state = richState;
    }

    // As GuitarGateCompMproc.
    static void mono(const ChannelBuffer* inputs, std::int32_t numInputChannels, std::int32_t numFrames,
                     const ChannelBuffer* outputs, std::int32_t* numFramesOut, const GateCompParams* params,
                     GateCompState* state, const float* const* curveTable, const RichArguments& r) {
        // Built first and kept until return, so that reading the parameters and all processing run
        // in the profile's floating-point mode. Whether DAZ is supported comes from the caller's
        // record, not from a load-time probe as in the library's entry point.
        const FpModeScope<D.fpMode> scope{r.params->dazSupported != 0};
        *numFramesOut = numFrames;
        const CallArguments a = readCallArguments(params, curveTable);
        // By now the frame count has been reported and the parameters read, as in the library's
        // mono entry; the samples and both states stay untouched.
        if (numInputChannels != 1) return;
        switch (static_cast<Format>(inputs[0].format)) {
            case Format::Int16: oneChannel<Loop::Mono, Format::Int16>(a, numFrames, inputs[0], outputs[0], state, r); return;
            case Format::Float32:
                oneChannel<Loop::Mono, Format::Float32>(a, numFrames, inputs[0], outputs[0], state, r);
                return;
        }
    }

    // As GuitarGateCompSproc: numInputChannels 1 is one channel, every other
    // value a linked pair.
    static void stereo(const ChannelBuffer* inputs, std::int32_t numInputChannels, std::int32_t numFrames,
                       const ChannelBuffer* outputs, std::int32_t* numFramesOut, const GateCompParams* params,
                       GateCompState* state, const float* const* curveTable, const RichArguments& r) {
        const FpModeScope<D.fpMode> scope{r.params->dazSupported != 0};
        *numFramesOut = numFrames;
        const CallArguments a = readCallArguments(params, curveTable);
        // Any count but 1, even 0, goes to pair, which reads two input and two output descriptors.
        const bool oneChannelCall = numInputChannels == 1;
        constexpr Loop kOne = Loop::StereoOneChannel;
        // The first input's format decides for the whole call: the second input, the outputs and
        // the key are all accessed as that sample type. A value matching neither case processes
        // nothing.
        switch (static_cast<Format>(inputs[0].format)) {
            case Format::Int16:
                if (oneChannelCall) {
                    oneChannel<kOne, Format::Int16>(a, numFrames, inputs[0], outputs[0], state, r);
                } else {
                    pair<Format::Int16>(a, numFrames, inputs, outputs, state, r);
                }
                return;
            case Format::Float32:
                if (oneChannelCall) {
                    oneChannel<kOne, Format::Float32>(a, numFrames, inputs[0], outputs[0], state, r);
                } else {
                    pair<Format::Float32>(a, numFrames, inputs, outputs, state, r);
                }
                return;
        }
    }
};

}  // namespace gatecomp::dsp
