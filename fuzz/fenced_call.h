// The arguments of a fuzzed call, laid out in fenced host memory so that the
// call crashes on anything it must not touch:
//  - records and descriptors it must not read at all are pointers into a page
//    without access (no descriptor when the mono entry point gets a channel
//    count other than 1, no output descriptor for an unsupported format, no
//    state block and no samples when nothing is processed);
//  - each descriptor array ends, inside a fence, right after the last word
//    the call may read of it: the reserved words, the format of every
//    descriptor but inputs[0], and the second descriptor in the one-channel
//    path all lie in the fence;
//  - parameters, curve pointer, curve entries, descriptors and input samples
//    are read-only; every buffer touches a fence one sample past its first
//    or its last sample (the curve one entry past its first or last).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "call_case.h"
#include "guarded_block.h"

namespace gcfuzz {

class FencedCall {
public:
    FencedCall(const CallCase& c, Entry entry);

    void call(GateCompProcessFn fn) const;

    std::int32_t framesOut() const { return *framesOut_; }
    const GateCompState& state() const { return *state_; }

    // Output channel k as the call left it: frame i's sample, or with an
    // output stride of 0 the one sample the last frame wrote.
    std::vector<std::uint8_t> outputSamples(int k) const;
    // Whether every byte of every output buffer that no frame writes is as it
    // was before the call.
    bool onlyFramePositionsWritten() const;

private:
    struct Buffer {
        GuardedBlock* block = nullptr;
        std::int32_t stride = 0;
        std::size_t span = 0;  // samples from the lowest to the highest one used
        std::size_t sampleSize = 0;
        // What the descriptor's data points at: the lowest sample, or the
        // highest one for a negative stride.
        std::uint8_t* first() const;
        // Byte offset in the block of the sample frame i uses.
        std::size_t offsetOfFrame(std::size_t i) const;
    };

    GuardedBlock& block(std::size_t bytes, Flush flush, std::uint8_t fill = 0);
    void placeSamples(const CallCase& c);
    void placeDescriptors(const CallCase& c, Entry entry);
    const ChannelBuffer* descriptorArray(const ChannelBuffer* source, int count, std::size_t lastReadable);

    std::vector<std::unique_ptr<GuardedBlock>> blocks_;
    const CallCase& case_;
    int channels_;
    std::size_t sampleSize_ = 0;
    Buffer in_[2], out_[2];
    std::vector<std::uint8_t> outputsBefore_[2];

    const ChannelBuffer* inputs_ = nullptr;
    const ChannelBuffer* outputs_ = nullptr;
    std::int32_t* framesOut_ = nullptr;
    const GateCompParams* params_ = nullptr;
    GateCompState* state_ = nullptr;
    const float* const* curveTable_ = nullptr;
};

}  // namespace gcfuzz
