/*
 * Adapts four compiled Faust processors to the library's processing signature through one
 * template, process(). Float32 blocks go to compute() on the caller's own buffers; Int16 blocks
 * pass chunk by chunk through scratch buffers. Processor objects and scratch are static per
 * template instantiation, so processor state runs on from call to call and calls of one
 * instantiation must not overlap.
 */
#include "peer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <faust/dsp/dsp.h>
#include <faust/gui/UI.h>
#include <faust/gui/meta.h>

#include "peer_mono.hpp"
#include "peer_mono_table.hpp"
#include "peer_stereo.hpp"
#include "peer_stereo_table.hpp"
#include "signals.h"

namespace gcbench {

namespace {

// One instance per Faust class, at the benchmark's sample rate and the
// sliders' defaults (the settings of settings.h).
template <class Dsp>
Dsp& instance() {
    // The lambda runs once per Dsp type, on first use. The object is never deleted, so its state
    // outlasts each block.
    static Dsp* dsp = [] {
        auto* d = new Dsp;
        d->init(static_cast<int>(kSampleRate));
        return d;
    }();
    return *dsp;
}

constexpr std::int32_t kChunk = 4096;

// A host's converters around a float-only processor.
void fromInt16(const std::int16_t* in, float* out, std::int32_t n) {
    // -32768 becomes exactly -1.0, and 32767 becomes about 0.99997.
    for (std::int32_t i = 0; i < n; ++i) out[i] = static_cast<float>(in[i]) * (1.0f / 32768.0f);
}
void toInt16(const float* in, std::int16_t* out, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        // Clamping comes before the narrowing cast: 1.5 scales to 49150.5 and is held at 32767,
        // which an int16_t can hold.
        out[i] = static_cast<std::int16_t>(std::lrint(std::clamp(in[i] * 32767.0f, -32768.0f, 32767.0f)));
    }
}

template <class Dsp, int Channels>
void GATECOMP_CALL process(const ChannelBuffer* inputs, int32_t, int32_t numFrames, const ChannelBuffer* outputs,
                           int32_t, int32_t* numFramesOut, const GateCompParams*, GateCompState*, const float* const*) {
    *numFramesOut = numFrames;
    Dsp& dsp = instance<Dsp>();
    // Channel 0's format decides for the whole block.
    if (inputs[0].format == SAMPLE_FORMAT_FLOAT32) {
        float* in[Channels];
        float* out[Channels];
        for (int c = 0; c < Channels; ++c) {
            in[c] = static_cast<float*>(inputs[c].data);
            out[c] = static_cast<float*>(outputs[c].data);
        }
        dsp.compute(numFrames, in, out);
        return;
    }
    static std::array<std::array<float, kChunk>, Channels> inScratch, outScratch;
    for (std::int32_t done = 0; done < numFrames; done += kChunk) {
        // 10000 frames run as 4096, 4096 and 1808; the processor keeps its state between these
        // chunks.
        const std::int32_t n = std::min(kChunk, numFrames - done);
        float* in[Channels];
        float* out[Channels];
        for (int c = 0; c < Channels; ++c) {
            in[c] = inScratch[c].data();
            out[c] = outScratch[c].data();
            fromInt16(static_cast<const std::int16_t*>(inputs[c].data) + done, in[c], n);
        }
        dsp.compute(n, in, out);
        for (int c = 0; c < Channels; ++c) toInt16(out[c], static_cast<std::int16_t*>(outputs[c].data) + done, n);
    }
}

}  // namespace

PeerEntryPoints peerComputedCurve() { return {process<PeerMono, 1>, process<PeerStereo, 2>}; }
PeerEntryPoints peerTableCurve() { return {process<PeerMonoTable, 1>, process<PeerStereoTable, 2>}; }

}  // namespace gcbench
