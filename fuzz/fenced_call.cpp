/*
 * Lays out the arguments of one call in guarded blocks, makes the call and reads back what it
 * wrote. The constructor does all the placing, with the descriptors last because they take their
 * data pointers from the sample buffers. The two checks after call() find samples through the same
 * frame offsets that placed them, one of them against a copy of the outputs taken beforehand. The
 * case is held by reference and must outlive the object.
 */
#include "fenced_call.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace gcfuzz {

namespace {

// A fill that is not a plausible sample: any byte the call writes where it
// should not shows against it.
constexpr std::uint8_t kUntouched = 0xA5;

// Widened before negating, since the lowest 32-bit value has no positive counterpart: -2147483648
// gives 2147483648.
std::size_t magnitude(std::int32_t v) { return static_cast<std::size_t>(v < 0 ? -static_cast<std::int64_t>(v) : v); }

// Samples from the lowest to the highest one that numFrames frames use.
std::size_t spanOf(std::int32_t stride, std::int32_t frames) {
    // Four frames at stride -3 span 3 * 3 + 1 = 10 samples; at stride 0 they share one. Any other
    // stride needs at least one frame, or frames - 1 wraps around.
    return stride == 0 ? 1 : static_cast<std::size_t>(frames - 1) * magnitude(stride) + 1;
}

// A record the call reads only in part must still be aligned as its type
// requires, so its fence starts at the next word of that alignment.
std::size_t alignedUp(std::size_t offset) {
    const std::size_t a = alignof(ChannelBuffer);
    // With an alignment of 8, 12 becomes 16 and 16 stays 16.
    return (offset + a - 1) / a * a;
}

template <class T>
T* noAccess() {
    return static_cast<T*>(GuardedBlock::noAccess());
}

}  // namespace

std::uint8_t* FencedCall::Buffer::first() const {
    return stride >= 0 ? block->data() : block->data() + (span - 1) * sampleSize;
}

std::size_t FencedCall::Buffer::offsetOfFrame(std::size_t i) const {
    if (stride >= 0) return i * magnitude(stride) * sampleSize;
    // A negative stride walks down from the top: with stride -3 and a span of 10, frame 0 is at
    // sample 9 and frame 3 at sample 0.
    return (span - 1 - i * magnitude(stride)) * sampleSize;
}

GuardedBlock& FencedCall::block(std::size_t bytes, Flush flush, std::uint8_t fill) {
    // Each block is allocated on its own, so references to earlier ones stay valid while the
    // vector grows.
    blocks_.push_back(std::make_unique<GuardedBlock>(bytes, flush, fill));
    return *blocks_.back();
}

FencedCall::FencedCall(const CallCase& c, Entry entry) : case_(c), channels_(c.channels(entry)) {
    const bool processes = c.processes(entry);

    // The nonzero fill keeps a count the call never wrote from reading as 0.
    framesOut_ = block(sizeof(std::int32_t), Flush::End, 0x5A).as<std::int32_t>();

    GuardedBlock& params = block(sizeof(GateCompParams), Flush::End);
    std::memcpy(params.data(), &c.params, sizeof c.params);
    params.readOnly();
    params_ = params.as<const GateCompParams>();

    // Without frames to process no curve entry may be read.
    const float* curve = noAccess<const float>();
    if (processes) {
        GuardedBlock& array = block(c.curveArray.size() * sizeof(float), c.curvePlacement);
        std::memcpy(array.data(), c.curveArray.data(), c.curveArray.size() * sizeof(float));
        array.readOnly();
        curve = array.as<const float>() + c.curveStart;
    }
    GuardedBlock& table = block(sizeof curve, Flush::End);
    std::memcpy(table.data(), &curve, sizeof curve);
    table.readOnly();
    curveTable_ = table.as<const float* const>();

    // Without processing this stays a pointer that faults, so state() may be read only after a
    // case that processes.
    state_ = noAccess<GateCompState>();
    if (processes) {
        GuardedBlock& state = block(sizeof(GateCompState), Flush::End);
        std::memcpy(state.data(), &c.state, sizeof c.state);
        state_ = state.as<GateCompState>();
        placeSamples(c);
    }
    placeDescriptors(c, entry);
}

void FencedCall::placeSamples(const CallCase& c) {
    sampleSize_ = c.format == SAMPLE_FORMAT_FLOAT32 ? sizeof(float) : sizeof(std::int16_t);
    const auto n = static_cast<std::size_t>(c.numFrames);
    for (int k = 0; k < channels_; ++k) {
        const std::size_t span = spanOf(c.strides[k], c.numFrames);
        in_[k] = Buffer{&block(span * sampleSize_, c.placement[k], kUntouched), c.strides[k], span, sampleSize_};
        const std::uint8_t* samples = c.format == SAMPLE_FORMAT_FLOAT32
                                          ? reinterpret_cast<const std::uint8_t*>(c.floatSamples[k].data())
                                          : reinterpret_cast<const std::uint8_t*>(c.int16Samples[k].data());
        for (std::size_t i = 0; i < n; ++i) {
            // At stride 0 every frame lands on the same sample, and the last one stays.
            std::memcpy(in_[k].block->data() + in_[k].offsetOfFrame(i), samples + i * sampleSize_, sampleSize_);
        }
    }
    for (int k = 0; k < channels_; ++k) {
        switch (c.aliasing) {
            case Aliasing::Separate: {
                const std::size_t span = spanOf(c.strides[2 + k], c.numFrames);
                out_[k] = Buffer{&block(span * sampleSize_, c.placement[2 + k], kUntouched), c.strides[2 + k], span,
                                 sampleSize_};
                break;
            }
            // Sharing copies the input's stride too, while the output descriptor takes its stride
            // from the case, so the two must agree.
            case Aliasing::InPlace: out_[k] = in_[k]; break;
            // Needs two channels, both already placed by the loop above.
            case Aliasing::Crossed: out_[k] = in_[1 - k]; break;
        }
        // Taken after the inputs are filled, so a shared buffer is compared with its input samples
        // and not with the fill.
        outputsBefore_[k].assign(out_[k].block->data(), out_[k].block->data() + out_[k].block->size());
    }
    // Inputs that no output shares are read-only.
    if (c.aliasing == Aliasing::Separate) {
        for (int k = 0; k < channels_; ++k) in_[k].block->readOnly();
    }
}

const ChannelBuffer* FencedCall::descriptorArray(const ChannelBuffer* source, int count, std::size_t lastReadable) {
    // Only the last descriptor is cut short. The copy cannot run past the source, because a type's
    // size is a multiple of its alignment.
    const std::size_t bytes = static_cast<std::size_t>(count - 1) * sizeof(ChannelBuffer) + alignedUp(lastReadable);
    GuardedBlock& b = block(bytes, Flush::End);
    std::memcpy(b.data(), source, bytes);
    b.readOnly();
    return b.as<const ChannelBuffer>();
}

void FencedCall::placeDescriptors(const CallCase& c, Entry entry) {
    const bool processes = c.processes(entry);
    ChannelBuffer in[2]{}, out[2]{};
    for (int k = 0; k < 2; ++k) {
        in[k].data = processes && k < channels_ ? in_[k].first() : noAccess<void>();
        out[k].data = processes && k < channels_ ? out_[k].first() : noAccess<void>();
        in[k].stride = c.strides[k];
        out[k].stride = c.strides[2 + k];
        in[k].reserved0 = c.reserved[k][0];
        in[k].reserved1 = c.reserved[k][1];
        out[k].reserved0 = c.reserved[2 + k][0];
        out[k].reserved1 = c.reserved[2 + k][1];
    }
    // Only the first input carries the case's real format; the other three get values of their
    // own.
    in[0].format = c.format;
    in[1].format = c.otherFormats[0];
    out[0].format = c.otherFormats[1];
    out[1].format = c.otherFormats[2];

    // Up to the format word, or only up to the stride.
    constexpr std::size_t kThroughFormat = offsetof(ChannelBuffer, reserved0);
    constexpr std::size_t kThroughStride = offsetof(ChannelBuffer, format);
    inputs_ = outputs_ = noAccess<const ChannelBuffer>();
    if (!c.readsDescriptors(entry)) return;
    // An unsupported format gets one input descriptor, whatever the channel count, and leaves the
    // outputs without access.
    if (!c.validFormat() || channels_ == 1) {
        inputs_ = descriptorArray(in, 1, kThroughFormat);
        if (c.validFormat()) outputs_ = descriptorArray(out, 1, kThroughStride);
        return;
    }
    // The first descriptor is whole here, so inputs[0].format is readable although the length
    // counts only through the second one's stride.
    inputs_ = descriptorArray(in, 2, kThroughStride);
    outputs_ = descriptorArray(out, 2, kThroughStride);
}

void FencedCall::call(GateCompProcessFn fn) const {
    fn(inputs_, case_.numInputChannels, case_.numFrames, outputs_, case_.numOutputChannels, framesOut_, params_,
       state_, curveTable_);
}

// Valid only for a case that processes and a channel in use, since other buffers have no block.
std::vector<std::uint8_t> FencedCall::outputSamples(int k) const {
    const Buffer& b = out_[k];
    const std::size_t frames = b.stride == 0 ? 1 : static_cast<std::size_t>(case_.numFrames);
    std::vector<std::uint8_t> v(frames * sampleSize_);
    for (std::size_t i = 0; i < frames; ++i) {
        std::memcpy(v.data() + i * sampleSize_, b.block->data() + b.offsetOfFrame(i), sampleSize_);
    }
    return v;
}

bool FencedCall::onlyFramePositionsWritten() const {
    for (int k = 0; k < channels_; ++k) {
        const Buffer& b = out_[k];
        std::vector<bool> written(b.block->size(), false);
        for (std::size_t i = 0; i < static_cast<std::size_t>(case_.numFrames); ++i) {
            // For 16-bit samples at stride 2, three frames mark bytes 0-1, 4-5 and 8-9 of 10;
            // bytes 2-3 and 6-7 must keep their old values.
            for (std::size_t byte = 0; byte < sampleSize_; ++byte) written[b.offsetOfFrame(i) + byte] = true;
        }
        for (std::size_t byte = 0; byte < b.block->size(); ++byte) {
            if (!written[byte] && b.block->data()[byte] != outputsBefore_[k][byte]) return false;
        }
    }
    return true;
}

}  // namespace gcfuzz
