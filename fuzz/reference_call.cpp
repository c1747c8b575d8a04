/*
 * Makes one plain call on private copies of a case's samples, parameters, curve and state, under
 * the given control registers, and returns what the call left behind.
 */
#include "reference_call.h"

#include <cstring>

namespace gcfuzz {

ReferenceResult referenceCall(const CallCase& c, int channels, GateCompProcessFn fn, ControlRegisters entry) {
    const std::size_t n = static_cast<std::size_t>(c.numFrames);
    const std::size_t sampleSize = c.format == SAMPLE_FORMAT_FLOAT32 ? sizeof(float) : sizeof(std::int16_t);
    std::vector<std::uint8_t> in[2], out[2];
    ChannelBuffer inputs[2]{}, outputs[2]{};
    for (int k = 0; k < channels; ++k) {
        const void* samples = c.format == SAMPLE_FORMAT_FLOAT32 ? static_cast<const void*>(c.floatSamples[k].data())
                                                                : static_cast<const void*>(c.int16Samples[k].data());
        in[k].resize(n * sampleSize);
        std::memcpy(in[k].data(), samples, n * sampleSize);
        // Outputs start as zero bytes, so a sample the call does not write reads as 0 in the
        // result.
        out[k].assign(n * sampleSize, 0);
        inputs[k] = ChannelBuffer{in[k].data(), 1, c.format, 0, 0};
        outputs[k] = ChannelBuffer{out[k].data(), 1, c.format, 0, 0};
    }
    const GateCompParams params = c.params;
    const std::vector<float> curveArray = c.curveArray;
    // The case's offset into the curve array is applied to the copy, so the call reads the same
    // values.
    const float* curve = curveArray.data() + c.curveStart;
    ReferenceResult r{};
    r.state = c.state;
    std::int32_t framesOut = 0;
    r.after = runUnder(entry, [&] {
        fn(inputs, channels, c.numFrames, outputs, 2, &framesOut, &params, &r.state, &curve);
    });
    r.outputs[0] = std::move(out[0]);
    // With one channel this vector was never sized and is returned empty.
    r.outputs[1] = std::move(out[1]);
    return r;
}

}  // namespace gcfuzz
