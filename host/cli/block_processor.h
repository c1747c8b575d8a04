// One call of the chosen build's entry points per block of interleaved frames: the mono
// entry point for one channel, the stereo entry point for a linked pair. The
// processor owns the state block for the whole run.
#pragma once

#include <cstdint>

#include "chosen_build.h"
#include "gatecomp/gatecomp.h"
#include "gatecomp/host_kit.h"

namespace gatecomp::cli {

class BlockProcessor {
public:
    // `setup` must outlive the processor (its curve is read on every call).
    BlockProcessor(const ChosenBuild& deliverable, const kit::Setup& setup, int channels);

    void process(const std::int16_t* in, std::int16_t* out, std::int32_t frames);
    void process(const float* in, float* out, std::int32_t frames);

    GateCompState& state() { return state_; }
    const GateCompState& state() const { return state_; }
    const GateCompParams& params() const { return params_; }
    int channels() const { return channels_; }

private:
    void call(const void* in, void* out, std::int32_t frames, std::int32_t format, std::size_t sampleBytes);

    GateCompProcessFn entry_;
    int channels_;
    GateCompParams params_;
    const float* curvePointer_;
    GateCompState state_;
};

}  // namespace gatecomp::cli
