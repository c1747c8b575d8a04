// The stereo entry point: path choice, the linked detector, one gain for both
// channels, the four independent buffers and its own gate comparison.
#include <cmath>
#include <cstring>
#include <limits>

#include "guarded_memory.h"
#include "harness.h"

namespace gctest {
namespace {

class StereoEntry : public EveryDeliverable {};

// Works on a copy. Factors such as 0.125 and -1 change only the exponent or sign of ordinary
// floats, which the exact comparisons below depend on; 0.7, 0.9 and 1.1 merely make two channels
// differ.
std::vector<float> scaled(const std::vector<float>& v, float k) {
    std::vector<float> out(v);
    for (float& x : out) x *= k;
    return out;
}

TEST_P(StereoEntry, EveryChannelCountButOneIsALinkedPair) {
    const std::vector<float> left = guitarTake(600, 11), right = scaled(guitarTake(600, 12), 0.7f);
    Rig reference = Rig::typical();
    const auto expected = runPair(lib().stereo, reference, left, right, 2);
    // Unlike the mono entry point, which processes nothing for a count other than 1, this one
    // treats 0 and negative counts as a pair and reads both descriptors.
    for (const std::int32_t channels : {0, 3, -1, 1000}) {
        Rig s = Rig::typical();
        const auto out = runPair(lib().stereo, s, left, right, channels);
        EXPECT_TRUE(sameBits(out.first, expected.first)) << channels;
        EXPECT_TRUE(sameBits(out.second, expected.second)) << channels;
        EXPECT_TRUE(sameBits(s.state, reference.state)) << channels;
    }
}

// One channel: the second descriptor of each array lies in a page without
// access, so touching it would crash.
TEST_P(StereoEntry, OneChannelLeavesTheSecondDescriptorsAlone) {
    const std::vector<float> take = guitarTake(300, 2);
    Rig reference = Rig::typical();
    const std::vector<float> expected = runOne(lib().stereo, reference, take);
    GuardedMemory inFence, outFence;
    // The single descriptor ends where the page without access begins, so index 1 of either array
    // would fault. The output count passed below is still 2, which shows that it does not make the
    // call touch a second output.
    ChannelBuffer* in = inFence.atEnd<ChannelBuffer>(1);
    ChannelBuffer* out = outFence.atEnd<ChannelBuffer>(1);
    std::vector<float> src = take, dst(take.size());
    *in = descriptor(src.data(), 1, SAMPLE_FORMAT_FLOAT32);
    *out = descriptor(dst.data(), 1, SAMPLE_FORMAT_FLOAT32);
    Rig s = Rig::typical();
    std::int32_t framesOut = 0;
    lib().stereo(in, 1, static_cast<std::int32_t>(take.size()), out, 2, &framesOut, &s.params, &s.state,
                 s.curveTable());
    EXPECT_TRUE(sameBits(dst, expected));
    EXPECT_TRUE(sameBits(s.state, reference.state));
}

TEST_P(StereoEntry, CallsThatProcessNothingWriteOnlyTheFrameCount) {
    GuardedMemory fence;
    // An unsupported format: the words around inputs[0].format are fenced off
    // on one side, the second descriptors and outputs entirely.
    // Aligned as a descriptor must be: the data pointer in the fence (and on
    // 32-bit x86 the stride too).
    constexpr std::size_t kAlign = alignof(ChannelBuffer);
    // Rounds the offset of format down, so the descriptor starts before the accessible memory and
    // format falls inside it. With format at byte 12 and alignment 8 the start is 8 bytes before
    // begin() and format sits at begin() + 4; at byte 8 with alignment 4, format sits exactly at
    // begin().
    auto* formatOnly =
        reinterpret_cast<ChannelBuffer*>(fence.begin() - offsetof(ChannelBuffer, format) / kAlign * kAlign);
    const auto* noDescriptor = static_cast<const ChannelBuffer*>(fence.noAccess());
    const ChannelBuffer noSamples[2] = {descriptor(fence.noAccess(), 1, SAMPLE_FORMAT_INT16),
                                        descriptor(fence.noAccess(), 1, SAMPLE_FORMAT_INT16)};
    struct Case {
        const char* what;
        const ChannelBuffer* inputs;
        std::int32_t channels;
        std::int32_t frames;
        const ChannelBuffer* outputs;
        std::int32_t format;
    };
    // The rows without frames may read descriptors but no samples. The rows with a bad format must
    // be rejected on inputs[0].format alone, before any output descriptor is read.
    const Case cases[] = {
        {"pair, no frames", noSamples, 2, 0, noSamples, 3},
        {"pair, negative frames", noSamples, 2, -5, noSamples, 3},
        {"one channel, no frames", noSamples, 1, 0, noSamples, 3},
        {"format 2, pair", formatOnly, 2, 16, noDescriptor, 2},
        {"format 0, one channel", formatOnly, 1, 16, noDescriptor, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the format word is written, since earlier words of this descriptor lie in the
        // fence. For the other rows the format column has no effect; their descriptors were built
        // with one.
        if (c.inputs == formatOnly) formatOnly->format = c.format;
        Rig s = Rig::typical();
        const GateCompState before = s.state;
        std::int32_t framesOut = 777;
        lib().stereo(c.inputs, c.channels, c.frames, c.outputs, 2, &framesOut, &s.params, &s.state, s.curveTable());
        EXPECT_EQ(framesOut, c.frames);
        EXPECT_EQ(std::memcmp(&s.state, &before, sizeof before), 0);
    }
}

TEST_P(StereoEntry, FormatOfTheFirstInputGovernsAllFourBuffers) {
    Rig s = Rig::unity();
    // Each output has two Int16 slots, the size of one float. A Float32 store for the single frame
    // would therefore overwrite the second 7, which the last two checks look for.
    std::int16_t in0[1] = {1000}, in1[1] = {-1000}, out0[2] = {7, 7}, out1[2] = {7, 7};
    const ChannelBuffer ib[2] = {descriptor(in0, 1, SAMPLE_FORMAT_INT16), descriptor(in1, 1, SAMPLE_FORMAT_FLOAT32)};
    // Neither the mismatched formats nor the unsupported 99 may cause a rejection, as only
    // inputs[0] is consulted.
    const ChannelBuffer ob[2] = {descriptor(out0, 1, SAMPLE_FORMAT_FLOAT32), descriptor(out1, 1, 99)};
    std::int32_t framesOut = 0;
    lib().stereo(ib, 2, 1, ob, 2, &framesOut, &s.params, &s.state, s.curveTable());
    EXPECT_EQ(out0[0], 999);
    EXPECT_EQ(out1[0], -999);
    EXPECT_EQ(out0[1], 7);
    EXPECT_EQ(out1[1], 7);
}

// The state has to match as well, so the detector may not favour a channel: the linked level must
// be the same whichever input carries which take.
TEST_P(StereoEntry, SwappingTheChannelsSwapsTheOutputs) {
    const std::vector<float> a = guitarTake(1500, 21), b = scaled(guitarTake(1500, 22), 1.1f);
    Rig ab = Rig::typical(), ba = Rig::typical();
    const auto outAb = runPair(lib().stereo, ab, a, b);
    const auto outBa = runPair(lib().stereo, ba, b, a);
    EXPECT_TRUE(sameBits(outAb.first, outBa.second));
    EXPECT_TRUE(sameBits(outAb.second, outBa.first));
    EXPECT_TRUE(sameBits(ab.state, ba.state));
}

TEST_P(StereoEntry, EqualMagnitudesAndSilentOrNanChannelOneFollowChannelZero) {
    const std::vector<float> take = guitarTake(1200, 31);
    Rig single = Rig::typical();
    // The reference is this entry point's own one-channel path rather than the mono one, because
    // the two differ in their gate comparison.
    const std::vector<float> expected = runOne(lib().stereo, single, take);
    const std::vector<float> silent(take.size(), 0.0f);
    const std::vector<float> nan(take.size(), std::numeric_limits<float>::quiet_NaN());
    // Negating changes only the sign, so the two channels tie in magnitude in every frame.
    const std::vector<float> mirrored = scaled(take, -1.0f);
    for (const auto& [what, channel1] : {std::pair{"silent", &silent}, std::pair{"NaN", &nan},
                                         std::pair{"equal magnitude", &mirrored}}) {
        SCOPED_TRACE(what);
        Rig s = Rig::typical();
        const auto out = runPair(lib().stereo, s, take, *channel1);
        // Only channel 0 is compared: channel 1 carries different samples and so has different
        // output.
        EXPECT_TRUE(sameBits(out.first, expected));
        EXPECT_TRUE(sameBits(s.state, single.state));
    }
    // Int16 has no NaN, so here only the silent channel is repeated.
    Rig s16 = Rig::typical(), single16 = Rig::typical();
    const std::vector<std::int16_t> take16 = toInt16(take);
    const auto expected16 = runOne(lib().stereo, single16, take16);
    const auto out16 = runPair(lib().stereo, s16, take16, std::vector<std::int16_t>(take16.size(), 0));
    EXPECT_EQ(out16.first, expected16);
    EXPECT_TRUE(sameBits(s16.state, single16.state));
}

TEST_P(StereoEntry, TheLouderChannelDrivesTheGainOfBoth) {
    const std::vector<float> loud = guitarTake(1200, 41);
    const std::vector<float> quiet = scaled(loud, 0.125f);
    Rig single = Rig::typical();
    const std::vector<float> loudAlone = runOne(lib().stereo, single, loud);
    Rig s = Rig::typical();
    // The loud take goes in as channel 1, which covers the case that the previous test leaves out:
    // the second channel winning the detector.
    const auto out = runPair(lib().stereo, s, quiet, loud);
    EXPECT_TRUE(sameBits(out.second, loudAlone));
    EXPECT_TRUE(sameBits(s.state, single.state));
    // The quiet channel gets the loud channel's gain: an exact 1/8 where the
    // output is far from the guard.
    for (std::size_t i = 0; i < loud.size(); ++i) {
        if (std::fabs(out.second[i]) > 1e-6f) {
            // Scaling by 1/8 moves only the exponent, so both products round alike and exact
            // equality can be demanded. ASSERT stops at the first bad frame instead of reporting
            // up to 1200 of them.
            ASSERT_EQ(out.first[i], out.second[i] * 0.125f) << i;
        }
    }
}

TEST_P(StereoEntry, BothInputsAreReadBeforeEitherOutputIsStored) {
    const std::vector<float> a = guitarTake(700, 51), b = scaled(guitarTake(700, 52), 0.9f);
    Rig reference = Rig::typical();
    const auto expected = runPair(lib().stereo, reference, a, b);
    const auto n = static_cast<std::int32_t>(a.size());
    struct Case {
        const char* what;
        bool crossed;
    };
    for (const Case c : {Case{"in place", false}, Case{"crossed", true}}) {
        SCOPED_TRACE(c.what);
        std::vector<float> ch0 = a, ch1 = b;
        const ChannelBuffer ib[2] = {descriptor(ch0.data(), 1, 1), descriptor(ch1.data(), 1, 1)};
        // When crossed, output 0 goes into the buffer of input 1. Storing it before reading input
        // 1 of the same frame would feed the processed channel 0 back in as channel 1.
        const ChannelBuffer ob[2] = {descriptor(c.crossed ? ch1.data() : ch0.data(), 1, 1),
                                     descriptor(c.crossed ? ch0.data() : ch1.data(), 1, 1)};
        Rig s = Rig::typical();
        std::int32_t framesOut = 0;
        lib().stereo(ib, 2, n, ob, 2, &framesOut, &s.params, &s.state, s.curveTable());
        // The results follow the output descriptors: after the crossed call, ch1 holds output 0
        // and ch0 holds output 1.
        EXPECT_TRUE(sameBits(c.crossed ? ch1 : ch0, expected.first));
        EXPECT_TRUE(sameBits(c.crossed ? ch0 : ch1, expected.second));
        EXPECT_TRUE(sameBits(s.state, reference.state));
    }
    // Both outputs on the same samples: channel 1 is stored last and remains.
    std::vector<float> in0 = a, in1 = b, shared(a.size());
    const ChannelBuffer ib[2] = {descriptor(in0.data(), 1, 1), descriptor(in1.data(), 1, 1)};
    const ChannelBuffer ob[2] = {descriptor(shared.data(), 1, 1), descriptor(shared.data(), 1, 1)};
    Rig s = Rig::typical();
    std::int32_t framesOut = 0;
    lib().stereo(ib, 2, n, ob, 2, &framesOut, &s.params, &s.state, s.curveTable());
    EXPECT_TRUE(sameBits(shared, expected.second));
}

TEST_P(StereoEntry, FourIndependentStrides) {
    constexpr int kFrames = 40;
    const std::vector<std::int16_t> a = toInt16(guitarTake(kFrames, 61)), b = toInt16(guitarTake(kFrames, 62));
    Rig reference = Rig::typical();
    // Input 1 has stride 0: every frame reads b[0].
    const auto expected = runPair(lib().stereo, reference, a, std::vector<std::int16_t>(kFrames, b[0]));

    // in1 holds one sample, so stride 0 must keep reading index 0. The slots of in0 between its
    // samples stay 0 and would spoil the result if the stride were ignored.
    std::vector<std::int16_t> in0(2 * kFrames), in1{b[0]}, out0(3 * kFrames), out1(kFrames);
    for (int i = 0; i < kFrames; ++i) in0[2 * i] = a[i];  // stride 2
    const ChannelBuffer ib[2] = {descriptor(in0.data(), 2, SAMPLE_FORMAT_INT16),
                                 descriptor(in1.data(), 0, SAMPLE_FORMAT_INT16)};
    // Both outputs run backwards, so their descriptors point at the highest slot used. Frame 0 of
    // output 0 goes to index 3 * 39 = 117 and frame 39 to index 0.
    const ChannelBuffer ob[2] = {descriptor(out0.data() + 3 * (kFrames - 1), -3, SAMPLE_FORMAT_INT16),
                                 descriptor(out1.data() + kFrames - 1, -1, SAMPLE_FORMAT_INT16)};
    Rig s = Rig::typical();
    std::int32_t framesOut = 0;
    lib().stereo(ib, 2, kFrames, ob, 2, &framesOut, &s.params, &s.state, s.curveTable());
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(out0[3 * (kFrames - 1 - i)], expected.first[i]) << i;
        EXPECT_EQ(out1[kFrames - 1 - i], expected.second[i]) << i;
    }
    EXPECT_TRUE(sameBits(s.state, reference.state));
}

TEST_P(StereoEntry, Int16OutputWrapsInBothChannels) {
    Rig s = Rig::unity();
    s.params.outputShift = 1;
    const auto out = runPair(lib().stereo, s, std::vector<std::int16_t>{20000}, std::vector<std::int16_t>{20000});
    // The shift roughly doubles the sample to 39998, which does not fit in Int16 and wraps: 39998
    // - 65536 = -25538. Clamping would have given 32767.
    EXPECT_EQ(out.first[0], -25538);
    EXPECT_EQ(out.second[0], -25538);
}

// From silence the guarded envelope e is 2G; this entry point compares about
// 3G with the threshold, the mono one 2G. A threshold in between separates
// them in every guarded build.
TEST_P(StereoEntry, GateComparisonAddsOneMoreGuard) {
    // This must lie between 2G and 3G, which holds only for a G between about 0.83e-30 and
    // 1.25e-30. If the guard changes, this value has to move with it.
    const float threshold = 2.5e-30f;
    auto gateGainAfterSilence = [&](GateCompProcessFn fn) {
        Rig s = Rig::unity();
        // The gate gain starts at 0.5, which is neither of the possible results, so 0.25 or 1.0
        // proves that the gate acted in this one frame.
        s.state = GateCompState{0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f};
        s.params.gateThreshold = threshold;
        runOne(fn, s, std::vector<float>{0.0f});
        return s.state.gateGain;
    };
    EXPECT_EQ(gateGainAfterSilence(lib().mono), 0.25f);
    // With guards, about 3G exceeds the threshold and the gate opens to 1.0. Without them the
    // compared level is 0, below the threshold, and the gate falls to its floor like the mono one.
    EXPECT_EQ(gateGainAfterSilence(lib().stereo), d().guards ? 1.0f : 0.25f);
}

// Away from NaN and thresholds of the order of the guard, the one-channel
// path is the mono chain.
TEST_P(StereoEntry, OneChannelPathMatchesTheMonoEntryPoint) {
    const std::vector<float> take = guitarTake(4000, 71);
    Rig mono = Rig::typical(), stereo = Rig::typical();
    // The two runs may be evaluated in either order, which is harmless because each has its own
    // Rig. The states are compared only after both have finished.
    EXPECT_TRUE(sameBits(runOne(lib().mono, mono, take), runOne(lib().stereo, stereo, take)));
    EXPECT_TRUE(sameBits(mono.state, stereo.state));
    Rig mono16 = Rig::typical(), stereo16 = Rig::typical();
    const std::vector<std::int16_t> take16 = toInt16(take);
    EXPECT_EQ(runOne(lib().mono, mono16, take16), runOne(lib().stereo, stereo16, take16));
    EXPECT_TRUE(sameBits(mono16.state, stereo16.state));
}

GATECOMP_FOR_EVERY_DELIVERABLE(StereoEntry);

// The unguarded builds have no stereo gate difference at all: a one-channel
// call equals a mono call bit for bit, also at thresholds near the guard and
// with NaN samples.
TEST(UnguardedBuilds, OneChannelStereoEqualsMonoBitForBit) {
    std::vector<float> take = guitarTake(3000, 81);
    // Placed early, so that later frames also run on whatever the NaN leaves in the state.
    take[100] = std::numeric_limits<float>::quiet_NaN();
    for (int line : {2, 3}) {
        // A plain TEST gets no deliverable as a parameter, so it picks the two builds itself;
        // deliverable() throws if a row is missing.
        const Loaded& l = loaded(deliverable(line, "GENERIC_MULTI_CORE"));
        // An ordinary threshold, the value that separates the two entry points in guarded builds,
        // and zero.
        for (const float threshold : {0.01f, 2.5e-30f, 0.0f}) {
            Rig mono = Rig::typical(), stereo = Rig::typical();
            mono.params.gateThreshold = stereo.params.gateThreshold = threshold;
            EXPECT_TRUE(sameBits(runOne(l.mono, mono, take), runOne(l.stereo, stereo, take))) << line;
            EXPECT_TRUE(sameBits(mono.state, stereo.state)) << line;
        }
    }
}

}  // namespace
}  // namespace gctest
