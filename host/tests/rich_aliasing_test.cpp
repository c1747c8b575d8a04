// The richer chain's loops read the key a frame ahead where a key filter runs
// (so that the filter overlaps the rest of the frame). A host may lay an
// output on the input one or a few frames later or earlier; then the frame
// read ahead is one the call has not yet written, or has: one call over the
// block must give what the same block gives one frame per call, where each
// output is in place before the next frame is read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

}  // namespace
