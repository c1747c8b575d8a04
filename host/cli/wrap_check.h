// 16-bit output is not limited by the library: a sample whose gained value
// passes full scale wraps around to the other sign. With an output gain above
// 0 dB this can happen, so the run counts such samples: it replays each
// 16-bit block through the Float32 path from the same state, on the samples
// as the Int16 path converts them, and counts the results beyond full scale.
#pragma once

#include <cstdint>
#include <vector>

#include "block_processor.h"

namespace gatecomp::cli {

class WrapCheck {
public:
    WrapCheck(const kit::Deliverable& deliverable, const kit::Setup& setup, int channels);

    // Call before `processor` processes the same block.
    void countBlock(const BlockProcessor& processor, const std::int16_t* in, std::int32_t frames);
    std::int64_t wrapped() const { return wrapped_; }

private:
    BlockProcessor shadow_;
    std::vector<float> in_, out_;
    std::int64_t wrapped_ = 0;
};

}  // namespace gatecomp::cli
