/*
 * Each process overload turns a caller's interleaved block into one descriptor per channel and
 * makes a single entry point call. Every call gets the same parameters, state and curve pointer,
 * so the blocks of a run must be passed in order.
 */
#include "block_processor.h"

namespace gatecomp::cli {

// The channel count must be 1 or 2, as call has room for two descriptors. The parameters are
// copied, the curve only pointed to.
BlockProcessor::BlockProcessor(const ChosenBuild& deliverable, const kit::Setup& setup, int channels)
    : entry_(channels == 1 ? deliverable.mono() : deliverable.stereo()),
      channels_(channels),
      params_(setup.params),
      curvePointer_(setup.curve.data()),
      state_(kit::initialState(setup.params)) {}

void BlockProcessor::call(const void* in, void* out, std::int32_t frames, std::int32_t format,
                          std::size_t sampleBytes) {
    // Interleaved frames: channel c starts c samples in and steps over the
    // other channel.
    ChannelBuffer inputs[2], outputs[2];
    for (int c = 0; c < channels_; ++c) {
        // For stereo int16, channel 1 starts 2 bytes in.
        inputs[c] = ChannelBuffer{const_cast<char*>(static_cast<const char*>(in)) + c * sampleBytes, channels_,
                                  format, 0, 0};
        outputs[c] = ChannelBuffer{static_cast<char*>(out) + c * sampleBytes, channels_, format, 0, 0};
    }
    std::int32_t framesOut = 0;
    entry_(inputs, channels_, frames, outputs, channels_, &framesOut, &params_, &state_, &curvePointer_);
}

void BlockProcessor::process(const std::int16_t* in, std::int16_t* out, std::int32_t frames) {
    call(in, out, frames, SAMPLE_FORMAT_INT16, sizeof(std::int16_t));
}

void BlockProcessor::process(const float* in, float* out, std::int32_t frames) {
    call(in, out, frames, SAMPLE_FORMAT_FLOAT32, sizeof(float));
}

}  // namespace gatecomp::cli
