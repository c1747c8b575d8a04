// The mono entry point's argument contract: what it reads and writes for every
// channel count, format code, frame count and stride.
#include <cstddef>
#include <cstring>

#include "guarded_memory.h"
#include "harness.h"

namespace gctest {
namespace {

class MonoEntry : public EveryDeliverable {};

// Compares raw bytes, not values: a NaN whose bits are unchanged counts as equal, and a change
// from 0.0 to -0.0 counts as a difference. Comparing the fields with == would get both wrong.
bool sameBytes(const GateCompState& a, const GateCompState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A call that must process nothing: samples and (where given) descriptors
// lie in pages without access, and only numFramesOut may change.
TEST_P(MonoEntry, CallsThatProcessNothingWriteOnlyTheFrameCount) {
    GuardedMemory fence;
    const ChannelBuffer* noDescriptor = static_cast<const ChannelBuffer*>(fence.noAccess());
    const ChannelBuffer noSamples = descriptor(fence.noAccess(), 1, SAMPLE_FORMAT_FLOAT32);
    const ChannelBuffer noSamples16 = descriptor(fence.noAccess(), 1, SAMPLE_FORMAT_INT16);
    struct Case {
        const char* what;
        const ChannelBuffer* inputs;
        std::int32_t channels;
        std::int32_t frames;
        const ChannelBuffer* outputs;
        // Used only by rows whose inputs pointer is null, where the loop builds an input
        // descriptor with this format. The other rows bring their own descriptor and ignore it.
        std::int32_t format;
    };
    // The rows also fix the order of the checks. With a channel count other than 1, even the input
    // descriptor is out of reach, so the count must be tested before any format is read. With a
    // bad format, the output descriptor is out of reach, so the format must be rejected before
    // that one is touched. With no frames, both descriptors may be read but not the samples.
    const Case cases[] = {
        {"no frames, Float32", &noSamples, 1, 0, &noSamples, 0},
        {"negative frames, Int16", &noSamples16, 1, -5, &noSamples16, 0},
        {"0 channels", noDescriptor, 0, 16, noDescriptor, 0},
        {"2 channels", noDescriptor, 2, 16, noDescriptor, 0},
        {"-1 channels", noDescriptor, -1, 16, noDescriptor, 0},
        {"format 0", nullptr, 1, 16, noDescriptor, 0},
        {"format 2", nullptr, 1, 16, noDescriptor, 2},
        {"format 4", nullptr, 1, 16, noDescriptor, 4},
        {"format -1", nullptr, 1, 16, noDescriptor, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig s = Rig::typical();
        const GateCompState before = s.state;
        const ChannelBuffer formatOnly = descriptor(fence.noAccess(), 1, c.format);
        // 777 is not the frame count of any row, so a match below proves that the call stored the
        // value. Negative counts are reported unchanged: -5 comes back as -5.
        std::int32_t framesOut = 777;
        lib().mono(c.inputs ? c.inputs : &formatOnly, c.channels, c.frames, c.outputs, 1, &framesOut, &s.params,
                   &s.state, s.curveTable());
        EXPECT_EQ(framesOut, c.frames);
        EXPECT_TRUE(sameBytes(s.state, before));
    }
}

// The descriptors are placed so that the words the call must not read lie in
// a page without access: the reserved words of both, and the output format.
TEST_P(MonoEntry, ReadsOnlyTheDescriptorWordsItUses) {
    GuardedMemory inFence, outFence, samples;
    // Everything before reserved0 can be read and written; the page without access begins at
    // reserved0 itself.
    auto* in = inFence.straddling<ChannelBuffer>(offsetof(ChannelBuffer, reserved0));
    // A descriptor must stay aligned: on x86-64 its fence starts at the
    // reserved words, on 32-bit x86 at the format.
    constexpr std::size_t kAlign = alignof(ChannelBuffer);
    // Rounds the offset of format up to the next multiple of the alignment. With format at byte 12
    // and alignment 8 this gives (12 + 7) / 8 * 8 = 16, just past format; at byte 8 with alignment
    // 4 it stays 8, so format itself is fenced.
    auto* out = outFence.straddling<ChannelBuffer>((offsetof(ChannelBuffer, format) + kAlign - 1) / kAlign * kAlign);
    // Both sample blocks share one region. The output is its last four samples, so storing a fifth
    // frame would fault; the input starts eight samples lower, which leaves a gap of four between
    // the blocks.
    std::int16_t* inSamples = samples.atEnd<std::int16_t>(4) - 8;
    std::int16_t* outSamples = samples.atEnd<std::int16_t>(4);
    const std::int16_t source[4] = {1000, -1000, 2, 32767};
    std::memcpy(inSamples, source, sizeof source);
    in->data = inSamples;
    in->stride = 1;
    in->format = SAMPLE_FORMAT_INT16;
    // The output format is deliberately left unset: on 32-bit x86 it lies in the fenced page, and
    // even this test could not write it.
    out->data = outSamples;
    out->stride = 1;
    Rig s = Rig::unity();
    std::int32_t framesOut = 0;
    lib().mono(in, 1, 4, out, 1, &framesOut, &s.params, &s.state, s.curveTable());
    // Both signs lose one step of magnitude, 1000 to 999 and -1000 to -999, so the conversion is
    // symmetric about zero. Near full scale the result depends on how the build rounds.
    EXPECT_EQ(outSamples[0], 999);
    EXPECT_EQ(outSamples[1], -999);
    EXPECT_EQ(outSamples[3], d().sseRounding() ? 32766 : 32765);
}

TEST_P(MonoEntry, OutputIsWrittenInTheInputFormat) {
    Rig s = Rig::unity();
    std::int16_t in[2] = {1000, -1000};
    // Four Int16 slots take the same eight bytes as two floats. A call that wrongly wrote Float32
    // would stay inside the array and be caught by the check on out[2], which its second frame
    // would overwrite.
    std::int16_t out[4] = {7, 7, 7, 7};
    const ChannelBuffer ib = descriptor(in, 1, SAMPLE_FORMAT_INT16);
    const ChannelBuffer ob = descriptor(out, 1, SAMPLE_FORMAT_FLOAT32);
    std::int32_t framesOut = 0;
    lib().mono(&ib, 1, 2, &ob, 1, &framesOut, &s.params, &s.state, s.curveTable());
    EXPECT_EQ(out[0], 999);
    EXPECT_EQ(out[1], -999);
    EXPECT_EQ(out[2], 7);
}

TEST_P(MonoEntry, OutputChannelCountIsIgnored) {
    const std::vector<float> in = guitarTake(512);
    Rig reference = Rig::typical();
    const std::vector<float> expected = runOne(lib().mono, reference, in);
    for (const std::int32_t outputs : {0, 1, 2, -3, 1000}) {
        // A new Rig for each count, because the call advances the state and the final state is
        // compared with that of one reference run.
        Rig s = Rig::typical();
        std::vector<float> src = in, out(in.size());
        const ChannelBuffer ib = descriptor(src.data(), 1, SAMPLE_FORMAT_FLOAT32);
        const ChannelBuffer ob = descriptor(out.data(), 1, SAMPLE_FORMAT_FLOAT32);
        std::int32_t framesOut = 0;
        lib().mono(&ib, 1, static_cast<std::int32_t>(in.size()), &ob, outputs, &framesOut, &s.params, &s.state,
                   s.curveTable());
        EXPECT_TRUE(sameBits(out, expected)) << outputs;
        EXPECT_TRUE(sameBits(s.state, reference.state)) << outputs;
    }
}

TEST_P(MonoEntry, InPlaceEqualsSeparateBuffers) {
    Rig separate = Rig::typical(), inPlace = Rig::typical();
    const std::vector<float> in = guitarTake(2048, 7);
    const std::vector<float> expected = runOne(lib().mono, separate, in);
    std::vector<float> buffer = in;
    // One descriptor serves as input and output, so each frame has to be read before its result is
    // stored in the same place.
    const ChannelBuffer b = descriptor(buffer.data(), 1, SAMPLE_FORMAT_FLOAT32);
    std::int32_t framesOut = 0;
    lib().mono(&b, 1, static_cast<std::int32_t>(buffer.size()), &b, 1, &framesOut, &inPlace.params, &inPlace.state,
               inPlace.curveTable());
    EXPECT_TRUE(sameBits(buffer, expected));
    EXPECT_TRUE(sameBits(inPlace.state, separate.state));
}

// Strided buffers against a contiguous reference; the first and last sample
// of each strided buffer touch a page without access.
TEST_P(MonoEntry, StridesWalkForwardBackwardOrStay) {
    constexpr int kFrames = 64;
    const std::vector<float> take = guitarTake(kFrames, 3);
    struct Case {
        std::int32_t inStride;
        std::int32_t outStride;
    };
    for (const Case c : {Case{2, 3}, Case{-1, 1}, Case{1, -2}, Case{0, 1}, Case{1, 0}, Case{-3, -1}}) {
        SCOPED_TRACE(testing::Message() << "strides " << c.inStride << ", " << c.outStride);
        // The samples the strided input delivers, frame by frame.
        std::vector<float> delivered(kFrames);
        // With stride 0 the input pointer stays put, so the reference run must be fed take[0] in
        // every frame.
        for (int i = 0; i < kFrames; ++i) delivered[i] = c.inStride == 0 ? take[0] : take[i];
        Rig reference = Rig::typical();
        const std::vector<float> expected = runOne(lib().mono, reference, delivered);

        // Number of samples from the lowest to the highest address touched: 64 frames at stride 3
        // or -3 span 63 * 3 + 1 = 190, and stride 0 needs one.
        auto span = [](std::int32_t stride) { return static_cast<std::size_t>(stride == 0 ? 1 : (kFrames - 1) * std::abs(stride) + 1); };
        GuardedMemory inMemory(2), outMemory(2);
        float* inBase = inMemory.atEnd<float>(span(c.inStride));
        float* outBase = outMemory.atEnd<float>(span(c.outStride));
        // A descriptor points at frame 0, which for a negative stride is the highest address. At
        // stride -3 that is base + 189, and frame 63 lands exactly on the base.
        float* inFirst = c.inStride < 0 ? inBase + span(c.inStride) - 1 : inBase;
        float* outFirst = c.outStride < 0 ? outBase + span(c.outStride) - 1 : outBase;
        for (int i = 0; i < kFrames; ++i) inFirst[static_cast<std::ptrdiff_t>(i) * c.inStride] = delivered[i];

        Rig s = Rig::typical();
        const ChannelBuffer ib = descriptor(inFirst, c.inStride, SAMPLE_FORMAT_FLOAT32);
        const ChannelBuffer ob = descriptor(outFirst, c.outStride, SAMPLE_FORMAT_FLOAT32);
        std::int32_t framesOut = 0;
        lib().mono(&ib, 1, kFrames, &ob, 1, &framesOut, &s.params, &s.state, s.curveTable());
        EXPECT_TRUE(sameBits(s.state, reference.state));
        // With output stride 0 every frame overwrites the same sample, so only the result of the
        // last frame can be checked.
        if (c.outStride == 0) {
            EXPECT_EQ(bitsOf(outFirst[0]), bitsOf(expected.back()));
        } else {
            for (int i = 0; i < kFrames; ++i) {
                EXPECT_EQ(bitsOf(outFirst[static_cast<std::ptrdiff_t>(i) * c.outStride]), bitsOf(expected[i])) << i;
            }
        }
    }
}

TEST_P(MonoEntry, StateCarriesOverBetweenBlocks) {
    const std::vector<float> take = guitarTake(3000, 5);
    Rig whole = Rig::typical(), split = Rig::typical();
    const std::vector<float> expected = runOne(lib().mono, whole, take);
    std::vector<float> joined;
    // 3000 frames make eleven blocks of 256 and a last one of 184, so a short final block is
    // covered too.
    for (std::size_t start = 0; start < take.size(); start += 256) {
        const std::size_t n = std::min<std::size_t>(256, take.size() - start);
        // The same Rig goes into each call. Anything a call reset or kept outside the state would
        // make the joined output differ from the single run.
        const std::vector<float> part = runOne(lib().mono, split, std::vector<float>(take.begin() + start, take.begin() + start + n));
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(sameBits(joined, expected));
    EXPECT_TRUE(sameBits(split.state, whole.state));
}

GATECOMP_FOR_EVERY_DELIVERABLE(MonoEntry);

}  // namespace
}  // namespace gctest
