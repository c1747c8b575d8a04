/*
 * Turns the fuzz input into one complete call. decodeCallCase draws every field from one FuzzInput
 * in a fixed order, so that order is part of a saved input's meaning: adding, dropping or moving a
 * draw changes what the later bytes decode to. Several helpers spend a byte on choosing between
 * edge values, wide values and ordinary ones, with more weight on the ordinary. Fields that depend
 * on others are settled after them: output strides after aliasing, samples after format and frame
 * count, the curve array after its size and offset.
 */
#include "call_case.h"

#include <algorithm>

#include "fp_control.h"

namespace gcfuzz {

namespace {

// Caps the positive frame counts, and with them the sample vectors, which hold one element per
// frame.
constexpr std::int32_t kMaxFrames = 512;

std::int32_t frameCount(FuzzInput& in) {
    switch (in.u8() % 8) {
        case 0: return in.pick<std::int32_t>({0, -1, -5, INT32_MIN});
        // The mask leaves 0 to INT32_MAX, so the negation cannot overflow; INT32_MIN comes from
        // case 0 alone.
        case 1: return -static_cast<std::int32_t>(in.u32() & 0x7FFFFFFF);
        case 2: return in.inRange(1, kMaxFrames);
        default: return in.inRange(1, 64);
    }
}

std::int32_t channelCount(FuzzInput& in) {
    switch (in.u8() % 4) {
        case 0: return in.pick<std::int32_t>({0, 2, 3, -1, INT32_MIN, INT32_MAX});
        case 1: return in.i32();
        default: return in.pick<std::int32_t>({1, 2});
    }
}

std::int32_t formatCode(FuzzInput& in) {
    switch (in.u8() % 8) {
        case 0: return in.pick<std::int32_t>({0, 2, 4, -1, 0x10001, 0x103});
        case 1: return in.i32();
        default: return in.flag() ? SAMPLE_FORMAT_FLOAT32 : SAMPLE_FORMAT_INT16;
    }
}

std::int32_t stride(FuzzInput& in) {
    switch (in.u8() % 8) {
        case 0: return in.inRange(-64, 64);
        case 1: return in.pick<std::int32_t>({0, -1, 2, -2, 3, 7, -8});
        default: return 1;
    }
}

std::int32_t curveSize(FuzzInput& in) {
    switch (in.u8() % 4) {
        case 0: return in.pick<std::int32_t>({0, 1, 2, 255, 1024});
        case 1: return in.inRange(0, 4096);
        default: return in.inRange(0, 64);
    }
}

std::int32_t outputShift(FuzzInput& in) {
    switch (in.u8() % 4) {
        case 0: return in.i32();
        case 1: return in.pick<std::int32_t>({31, 32, -1, 33, INT32_MIN});
        default: return in.inRange(0, 30);
    }
}

// Coefficients are retention factors; most cases keep them in [0, 1], some
// take any value.
float coefficient(FuzzInput& in) {
    if (in.u8() % 4 == 0) return in.floatValue();
    // Both ends are reached exactly: 0 gives 0.0 and 65535 gives 1.0.
    return static_cast<float>(in.u16()) / 65535.0f;
}

std::uint32_t sseControl(FuzzInput& in, bool cpuHasDaz) {
    const std::uint8_t b = in.u8();
    std::uint32_t r = gctest::kDefaultMxcsr;           // all exceptions masked
    if (b & 0x01) r |= gctest::kFtz;
    // Loading MXCSR with a bit the processor does not support faults, so DAZ depends on the probe
    // as well as on the input.
    if ((b & 0x02) && cpuHasDaz) r |= gctest::kDaz;
    // Bits 2 and 3 of b move to bits 13 and 14: b = 0x0C gives 0x6000, rounding toward zero.
    r |= static_cast<std::uint32_t>((b >> 2) & 3) << 13;  // rounding control
    if (b & 0x10) r |= in.u8() & gctest::kExceptionFlags;  // flags raised before the call
    return r;
}

std::uint16_t x87Control(FuzzInput& in) {
    const std::uint8_t b = in.u8();
    std::uint16_t cw = 0x007F;  // all exceptions masked
    // The precision field is 0 in 0x007F, so or-ing in either setting is enough.
    cw |= (b & 1) ? gctest::kX87Precision64 : gctest::kX87Precision53;
    cw |= static_cast<std::uint16_t>(((b >> 1) & 3) << 10);  // rounding control
    return cw;
}

}  // namespace

CallCase decodeCallCase(FuzzInput& in, Entry entry, std::size_t deliverableCount, bool cpuHasDaz) {
    CallCase c{};
    c.deliverable = in.below(static_cast<std::uint32_t>(deliverableCount));
    c.mxcsr = sseControl(in, cpuHasDaz);
    c.x87Control = x87Control(in);
    c.numInputChannels = channelCount(in);
    c.numFrames = frameCount(in);
    c.numOutputChannels = in.i32();
    c.format = formatCode(in);
    for (std::int32_t& f : c.otherFormats) f = formatCode(in);
    for (auto& words : c.reserved) {
        for (std::uint32_t& w : words) w = in.u32();
    }
    for (int k = 0; k < 4; ++k) {
        c.strides[k] = stride(in);
        c.placement[k] = in.flag() ? Flush::Start : Flush::End;
    }
    switch (in.u8() % 4) {
        case 0: c.aliasing = Aliasing::InPlace; break;
        case 1: c.aliasing = Aliasing::Crossed; break;
        default: c.aliasing = Aliasing::Separate; break;
    }
    // In-place and crossed buffers need input strides that visit each sample
    // once; the outputs then take the strides of the inputs they lie on.
    const bool pair = c.pair(entry);
    // Crossing needs two channels. This fallback comes before the stride check, so a one-channel
    // case with stride 0 still ends up Separate.
    if (c.aliasing == Aliasing::Crossed && !pair) c.aliasing = Aliasing::InPlace;
    const int channels = c.channels(entry);
    for (int k = 0; k < channels; ++k) {
        if (c.aliasing != Aliasing::Separate && c.strides[k] == 0) c.aliasing = Aliasing::Separate;
    }
    if (c.aliasing == Aliasing::InPlace) {
        c.strides[2] = c.strides[0];
        c.strides[3] = c.strides[1];
    } else if (c.aliasing == Aliasing::Crossed) {
        // Each output takes the stride of the other channel's input: input strides 1 and -2 give
        // output strides -2 and 1. The output strides drawn earlier are replaced, but their bytes
        // stay consumed.
        c.strides[2] = c.strides[1];
        c.strides[3] = c.strides[0];
    }

    GateCompParams& p = c.params;
    p.envReleaseCoef = coefficient(in);
    p.envAttackCoef = coefficient(in);
    p.curveMinLevel = in.floatValue();
    p.curveSize = curveSize(in);
    p.curveOffset = in.inRange(-8, 8);
    p.compAttackCoef = coefficient(in);
    p.compReleaseCoef = coefficient(in);
    p.gateThreshold = in.floatValue();
    p.gateFloorGain = in.floatValue();
    p.gateOpenCoef = coefficient(in);
    p.gateCloseCoef = coefficient(in);
    p.curveGainScale = in.floatValue();
    p.outputShift = outputShift(in);

    c.state.inputPeak = in.floatValue();
    c.state.envelope = in.floatValue();
    c.state.envelopePeak = in.floatValue();
    c.state.compGain = in.floatValue();
    c.state.gateGain = in.floatValue();
    c.state.gainMeter = in.floatValue();

    // Samples are drawn only for a call that processes frames, and only for the channels it uses.
    // The same condition guarantees numFrames > 0, so the conversion to size_t keeps the value and
    // each vector has a first element.
    if (c.processes(entry)) {
        const auto n = static_cast<std::size_t>(c.numFrames);
        for (int k = 0; k < channels; ++k) {
            // A stride of 0 reads the same sample in every frame.
            const std::size_t distinct = c.strides[k] == 0 ? 1 : n;
            if (c.format == SAMPLE_FORMAT_FLOAT32) {
                std::vector<float>& v = c.floatSamples[k];
                v.resize(distinct);
                for (float& x : v) x = in.floatValue();
                // Fills up the stride 0 case: with 5 frames, one drawn value becomes five equal
                // samples. At other strides the vector already has n elements and nothing changes.
                v.resize(n, v[0]);
            } else {
                std::vector<std::int16_t>& v = c.int16Samples[k];
                v.resize(distinct);
                for (std::int16_t& x : v) x = static_cast<std::int16_t>(in.u16());
                v.resize(n, v[0]);
            }
        }
    }
    // The host's array holds the element the curve pointer designates and
    // every curve entry (element curveOffset + k), which lie before that
    // element when curveOffset is negative; nothing beyond either end.
    const std::int32_t lowest = std::min(0, p.curveOffset);
    // The extra element in the size below makes the upper end inclusive. With curveOffset -3 and
    // curveSize 5 the range is -3 to 2, six elements, and curveStart is 3; with offset 4 and size
    // 5 it is 0 to 9, ten elements, and curveStart is 0.
    const std::int32_t highest = std::max(0, p.curveOffset + p.curveSize);
    c.curveArray.resize(static_cast<std::size_t>(highest - lowest + 1));
    c.curveStart = -lowest;
    const bool flatCurve = in.flag();
    const float level = in.floatValue();
    // A flat curve takes a single value from the input however long the array is; level is drawn
    // in both cases.
    for (float& entryValue : c.curveArray) entryValue = flatCurve ? level : in.floatValue();
    c.curvePlacement = in.flag() ? Flush::Start : Flush::End;

    return c;
}

}  // namespace gcfuzz
