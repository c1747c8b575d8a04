// One fuzzed call of an entry point, decoded from the fuzz input: which
// deliverable, the calling thread's floating-point control settings, every
// argument, and the contents of the host's records and sample buffers.
//
// Every case keeps the host's side of the contract: curveSize >= 0, a curve
// array holding entries curveOffset to curveOffset + curveSize, and sample
// buffers that hold numFrames samples at their strides. Everything the
// library must take as it comes is left free: channel counts, frame counts,
// format codes, numOutputChannels, the reserved words, strides (zero and
// negative included), parameter and state values (NaN, infinities,
// denormals) and samples.
#pragma once

#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "gatecomp/gatecomp.h"
#include "guarded_block.h"

namespace gcfuzz {

enum class Entry { Mono, Stereo };

// How the output buffers relate to the input buffers.
enum class Aliasing {
    Separate,  // four distinct buffers
    InPlace,   // outputs[k] on inputs[k]'s samples, same stride
    Crossed,   // linked pair: outputs[0] on inputs[1]'s samples, outputs[1] on inputs[0]'s
};

struct CallCase {
    std::size_t deliverable;  // index into loadedDeliverables()
    std::uint32_t mxcsr;      // the calling thread's SSE control/status register
    std::uint16_t x87Control; // the calling thread's x87 control word

    std::int32_t numInputChannels;
    std::int32_t numFrames;
    std::int32_t numOutputChannels;
    std::int32_t format;             // inputs[0].format
    std::int32_t otherFormats[3];    // inputs[1], outputs[0], outputs[1]: never read
    std::uint32_t reserved[4][2];    // reserved0/1 of inputs[0..1], outputs[0..1]
    std::int32_t strides[4];         // inputs[0], inputs[1], outputs[0], outputs[1]
    Flush placement[4];              // which end of each buffer touches a fence
    Aliasing aliasing;

    GateCompParams params;
    std::vector<float> curveArray;   // the host's array, from its lowest element read
    std::int32_t curveStart;         // index in curveArray that the curve pointer designates
    Flush curvePlacement;
    GateCompState state;

    // The samples the call delivers, frame by frame, per input channel.
    std::vector<float> floatSamples[2];
    std::vector<std::int16_t> int16Samples[2];

    bool pair(Entry e) const { return e == Entry::Stereo && numInputChannels != 1; }
    bool validFormat() const { return format == SAMPLE_FORMAT_FLOAT32 || format == SAMPLE_FORMAT_INT16; }
    // Whether the descriptors of the path are read at all.
    bool readsDescriptors(Entry e) const { return e == Entry::Stereo || numInputChannels == 1; }
    // Whether frames are processed.
    bool processes(Entry e) const { return readsDescriptors(e) && validFormat() && numFrames > 0; }
    int channels(Entry e) const { return pair(e) ? 2 : 1; }
};

// The x87 precisions the library supports are 53 and 64 bits; every rounding
// mode of either unit is allowed. DAZ is only set where this processor has
// it. All exception masks stay set.
CallCase decodeCallCase(FuzzInput& in, Entry entry, std::size_t deliverableCount, bool cpuHasDaz);

}  // namespace gcfuzz
