// The richer chain's loops read the key a frame ahead where a key filter runs
// (so that the filter overlaps the rest of the frame). A host may lay an
// output on the input one or a few frames later or earlier; then the frame
// read ahead is one the call has not yet written, or has: one call over the
// block must give what the same block gives one frame per call, where each
// output is in place before the next frame is read. The loops that hold the
// state block in registers through a call must not run where a buffer lies
// over the block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gatecomp/rich_chain.h"

namespace {

using namespace gatecomp::kit;

constexpr int kFrames = 4096;
constexpr int kBase = 8;  // room for an output laid before the input

RichSettings busy() {
    RichSettings s;
    s.gateHysteresisDb = 6;
    s.gateHoldMs = 50;
    s.gateThresholdDb = -30;
    s.keyHighPassOn = true;
    s.keyHighPassHz = 100;
    s.keyLowPassOn = true;
    s.keyLowPassHz = 5000;
    return s;
}

struct Layout {
    const char* name;
    int shift;  // frames from the input to where the output is laid on it
};

const Layout kLayouts[] = {
    {"in place", 0}, {"one frame later", 1}, {"two frames later", 2}, {"seven frames later", 7},
    {"one frame earlier", -1}, {"three frames earlier", -3},
};

std::vector<float> decayingTones(double hz, double amplitude) {
    std::vector<float> x(kFrames + 16);
    for (int i = 0; i < static_cast<int>(x.size()); ++i) {
        x[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::sin(i * hz) * std::exp(-(i % 1000) / 300.0));
    }
    return x;
}

// The first sample where two runs differ, or -1.
int firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return static_cast<int>(i) - kBase;
    }
    return -1;
}

TEST(RichAliasing, OutputsLaidOnTheInputGiveWhatFrameByFrameCallsGive) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        std::vector<float> once = decayingTones(0.05, 0.5), each = once;
        RichProcessor a(busy()), b(busy());
        a.process(once.data() + kBase, once.data() + kBase + l.shift, kFrames);
        for (int i = 0; i < kFrames; ++i) b.process(each.data() + kBase + i, each.data() + kBase + l.shift + i, 1);
        EXPECT_EQ(firstDifference(once, each), -1) << "mono: first differing frame";

        // The pair: the left output laid on the left input, the right in place.
        std::vector<float> left = decayingTones(0.031, 0.4), right = decayingTones(0.07, 0.3);
        std::vector<float> left2 = left, right2 = right;
        RichProcessor p(busy()), q(busy());
        p.process(left.data() + kBase, right.data() + kBase, left.data() + kBase + l.shift, right.data() + kBase, kFrames);
        for (int i = 0; i < kFrames; ++i) {
            q.process(left2.data() + kBase + i, right2.data() + kBase + i, left2.data() + kBase + l.shift + i,
                      right2.data() + kBase + i, 1);
        }
        EXPECT_EQ(firstDifference(left, left2), -1) << "pair, left: first differing frame";
        EXPECT_EQ(firstDifference(right, right2), -1) << "pair, right: first differing frame";
    }
}

// ---- Buffers laid over the state block ----------------------------------------

// A host may lay a buffer over the state block it passes: then each frame's
// samples reach the state the next frame reads (an output), or a frame reads
// as a sample what the frame before stored (an input). The call that keeps
// the block's fields in registers must then not be taken: the same block,
// with the input given as an external key as well (which only the loops that
// store and read the block once a frame take; the key is the input, so the
// detector hears the same), must give the same bytes everywhere.
struct BlockLayout {
    const char* name;
    bool overInput;  // the input laid over the block, else the output
    int offset;      // frames from the block's first field to the buffer's first frame
};

const BlockLayout kBlockLayouts[] = {
    {"the output over the block from its third frame", false, -3},
    {"the output starting on the block's second field", false, 1},
    {"the input over the block from its third frame", true, -3},
    {"apart from the block", false, 64},
};

struct Configuration {
    const char* name;
    RichSettings settings;
};

// The block, every buffer and what lies around them: one array of floats.
struct Memory {
    static constexpr int kBlockAt = 4096;  // floats from the start
    std::vector<float> floats = tones(0.043, 0.6);
    std::vector<float> extra = tones(0.029, 0.5);  // the second input of a pair and its output, apart

    static std::vector<float> tones(double hz, double amplitude) {
        std::vector<float> x(3 * kFrames);
        for (std::size_t i = 0; i < x.size(); ++i) {
            x[i] = static_cast<float>(amplitude * std::sin(static_cast<double>(i) * hz) * std::exp(-(i % 1000) / 300.0));
        }
        return x;
    }
    GateCompState* block() { return reinterpret_cast<GateCompState*>(floats.data() + kBlockAt); }
};

// One call over kFrames frames of a pair or one channel, in the layout; with
// the input also as the key where `inputAsKey`.
void callOver(Memory& m, const BlockLayout& l, bool pair, bool inputAsKey, const RichSettings& settings) {
    const CpuFeatures cpu = detectCpu();
    const RichEntryPoints* entries = richEntryPoints(*richBuild(cpu));
    GateCompParams params{};
    std::vector<float> curve(static_cast<std::size_t>(rangeOf(SettingsField::CurveSize).max) + 1);
    ASSERT_TRUE(computeParams(settings, params, curve).ok());
    const float* curvePointer = curve.data();
    RichParams rich{};
    ASSERT_TRUE(computeRichParams(settings, cpu.daz, rich).ok());
    rich.steps = RichSteps::All;
    RichState richState = initialRichState(settings);
    *m.block() = initialState(params);

    float* laid = m.floats.data() + Memory::kBlockAt + l.offset;
    float* apart = m.floats.data() + Memory::kBlockAt + 2 * kFrames / 3 + 128;
    float* in = l.overInput ? laid : apart;
    float* out = l.overInput ? apart : laid;
    const ChannelBuffer inputs[2] = {{in, 1, 1, 0, 0}, {m.extra.data(), 1, 1, 0, 0}};
    const ChannelBuffer outputs[2] = {{out, 1, 1, 0, 0}, {m.extra.data() + kFrames, 1, 1, 0, 0}};
    const int channels = pair ? 2 : 1;
    std::int32_t framesOut = 0;
    (pair ? entries->stereo : entries->mono)(inputs, channels, kFrames / 3, outputs, channels, &framesOut, &params,
                                             m.block(), &curvePointer, inputs, inputAsKey ? channels : 0, &rich,
                                             &richState);
}

TEST(RichAliasing, BuffersOverTheStateBlockGiveWhatTheLoopsThatStoreItEachFrameGive) {
    RichSettings plain = neutralRichSettings();
    plain.gateHysteresisDb = 3;
    plain.gateThresholdDb = -30;
    const Configuration configurations[] = {{"no key filter", plain}, {"busy", busy()}};
    for (const Configuration& c : configurations) {
        for (const BlockLayout& l : kBlockLayouts) {
            for (const bool pair : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", " + l.name + (pair ? ", pair" : ", one channel"));
                Memory held, stored;
                callOver(held, l, pair, false, c.settings);
                callOver(stored, l, pair, true, c.settings);
                EXPECT_EQ(std::memcmp(held.floats.data(), stored.floats.data(), held.floats.size() * sizeof(float)), 0)
                    << "the block, the buffers and what lies around them differ";
                EXPECT_EQ(std::memcmp(held.extra.data(), stored.extra.data(), held.extra.size() * sizeof(float)), 0)
                    << "the pair's second channel differs";
            }
        }
    }
}

}  // namespace
