// The reference corpus: a fixed list of calls of both entry points that
// exercise the chain's decisions, generated from a fixed seed (nothing is
// stored). A case is a short sequence of calls on one state block, with the
// host writing meters or state between calls; its result is every output
// sample, the state block and *numFramesOut after each call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gatecomp/gatecomp.h"

namespace gatecomp::reference {

enum class Entry { Mono, Stereo };

// How the output buffers lie relative to the input buffers.
enum class Aliasing {
    Separate,
    InPlace,       // outputs[k] on inputs[k]'s samples, same stride
    Crossed,       // outputs[0] on inputs[1]'s samples and outputs[1] on inputs[0]'s
    SharedOutput,  // outputs[0] and outputs[1] on the same samples
};

// The caller's SSE control/status register during the calls.
enum class CallerModes { Default, FlushAndDaz };

struct Call {
    GateCompParams params;
    std::int32_t numInputChannels;
    std::int32_t numFrames;
    std::int32_t numOutputChannels;
    std::int32_t format;          // inputs[0].format
    std::int32_t otherFormat;     // every other descriptor's format word (never read)
    std::int32_t strides[4];      // inputs[0], inputs[1], outputs[0], outputs[1]
    Aliasing aliasing;
    // Host writes before the call: meter resets and, where set, a whole state.
    bool resetMeters;
    bool writeState;
    GateCompState state;
    // The curve pointer moves by this many elements before the call.
    std::int32_t curveShift;
    // Samples per input channel, frame by frame (bit patterns for Float32).
    std::vector<std::uint32_t> floatSamples[2];
    std::vector<std::int16_t> int16Samples[2];
};

struct Case {
    std::string name;
    Entry entry;
    CallerModes modes;
    GateCompParams params;    // what each call starts from; a call may change some
    std::vector<float> curveArray;
    std::int32_t curveStart;  // element of curveArray the curve pointer designates at first
    GateCompState state;      // before the first call
    std::vector<Call> calls;
};

// The corpus, built once per process; the same on every platform and
// precision.
const std::vector<Case>& corpus();

// A digest of everything the corpus feeds the calls: the digest file records
// it, so a change of the generator is told apart from a change of results.
std::uint64_t corpusDigest();

}  // namespace gatecomp::reference
