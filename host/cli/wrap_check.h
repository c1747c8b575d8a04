// 16-bit output is not limited by the library: a sample whose gained value
// passes full scale wraps around to the other sign. With an output gain above
// 0 dB this can happen, so the run looks for such samples: it replays each
// 16-bit block through the Float32 path from the same state, on the samples
// as the Int16 path converts them (the Float32 result is the value the Int16
// path scales to 16 bits), counts the results beyond full scale and, unless
// the library's exact 16-bit results are asked for, clips them.
#pragma once

#include <cstdint>
#include <vector>

#include "block_processor.h"

namespace gatecomp::cli {

class WrapCheck {
public:
    WrapCheck(const ChosenBuild& deliverable, const kit::Setup& setup, int channels);

    // Call before `processor` processes the same block.
    void countBlock(const BlockProcessor& processor, const std::int16_t* in, std::int32_t frames);
    // Then, on the block the processor wrote: every sample at or beyond full
    // scale becomes full scale of its sign (32767 or -32768), so none wraps.
    // Samples within full scale keep the library's values.
    void clipBlock(std::int16_t* out) const;
    // Samples past full scale so far (wrapped, or clipped by clipBlock).
    std::int64_t wrapped() const { return wrapped_; }

private:
    BlockProcessor shadow_;
    std::vector<float> in_, out_;
    std::int64_t wrapped_ = 0;
};

}  // namespace gatecomp::cli
