// Moving a control changes the sound smoothly: a host that steps a gain, the
// mix or a switch in the middle of a sustained note makes no step in the
// waveform larger than the note's own (times the larger of the gains before
// and after), and a host that sends the same values again changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "gatecomp/rich_chain.h"

namespace {

using namespace gatecomp::kit;

constexpr double kRate = 48000.0;
constexpr std::int32_t kBlock = 256;
constexpr std::size_t kChangeAt = 24000 / kBlock * kBlock;  // a block boundary near 0.5 s

// The gate open and the compressor out of the way: the output is the input
// times the output stage's gain.
RichSettings held() {
    RichSettings s;
    s.sampleRate = kRate;
    s.compRatio = 1.0;
    return s;
}

std::vector<float> sustainedNote() {
    std::vector<float> x(188 * kBlock);  // a whole number of blocks, about 1 s
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate));
    }
    return x;
}

double largestStep(const std::vector<float>& y, std::size_t from, std::size_t to) {
    double step = 0.0;
    for (std::size_t i = from + 1; i < to; ++i) step = std::max(step, std::fabs(static_cast<double>(y[i]) - y[i - 1]));
    return step;
}

double peak(const std::vector<float>& y, std::size_t from, std::size_t to) {
    double p = 0.0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::fabs(static_cast<double>(y[i])));
    return p;
}

// The note in blocks, `before` until kChangeAt, `after` from there on.
std::vector<float> run(const RichSettings& before, const RichSettings& after, const std::vector<float>& x) {
    RichProcessor p(before);
    std::vector<float> y(x.size());
    for (std::size_t at = 0; at < x.size(); at += kBlock) {
        if (at == kChangeAt) {
            EXPECT_TRUE(p.set(after).ok());
        }
        p.process(x.data() + at, y.data() + at, kBlock);
    }
    return y;
}

struct Change {
    const char* what;
    std::function<void(RichSettings&)> before, after;
};

const Change kChanges[] = {
    {"make-up 0 -> +12 dB", [](RichSettings&) {}, [](RichSettings& s) { s.makeUpDb = 12.0; }},
    {"make-up +12 -> -12 dB", [](RichSettings& s) { s.makeUpDb = 12.0; }, [](RichSettings& s) { s.makeUpDb = -12.0; }},
    {"mix 100 -> 0 % (make-up +12 dB)", [](RichSettings& s) { s.makeUpDb = 12.0; },
     [](RichSettings& s) {
         s.makeUpDb = 12.0;
         s.mixPercent = 0.0;
     }},
    {"mix 0 -> 70 % (make-up -12 dB)",
     [](RichSettings& s) {
         s.makeUpDb = -12.0;
         s.mixPercent = 0.0;
     },
     [](RichSettings& s) {
         s.makeUpDb = -12.0;
         s.mixPercent = 70.0;
     }},
    {"output gain 0 -> 1 step", [](RichSettings&) {}, [](RichSettings& s) { s.outputGainSteps = 1; }},
    {"output gain 2 -> 0 steps", [](RichSettings& s) { s.outputGainSteps = 2; }, [](RichSettings&) {}},
    {"key listen on (make-up +12 dB)", [](RichSettings& s) { s.makeUpDb = 12.0; },
     [](RichSettings& s) {
         s.makeUpDb = 12.0;
         s.keyListen = true;
     }},
    {"key high-pass on, listening",
     [](RichSettings& s) {
         s.keyListen = true;
         s.keyHighPassHz = 2000.0;
     },
     [](RichSettings& s) {
         s.keyListen = true;
         s.keyHighPassHz = 2000.0;
         s.keyHighPassOn = true;
     }},
    {"key low-pass off, listening",
     [](RichSettings& s) {
         s.keyListen = true;
         s.keyLowPassHz = 200.0;
         s.keyLowPassOn = true;
     },
     [](RichSettings& s) {
         s.keyListen = true;
         s.keyLowPassHz = 200.0;
     }},
    {"bypass (make-up +12 dB)", [](RichSettings& s) { s.makeUpDb = 12.0; },
     [](RichSettings& s) {
         s.makeUpDb = 12.0;
         s.enabled = false;
     }},
};

TEST(Ramps, AChangeInTheMiddleOfANoteMakesNoStepInTheWaveform) {
    const std::vector<float> x = sustainedNote();
    const double noteStep = largestStep(x, 0, x.size());
    const double notePeak = peak(x, 0, x.size());
    for (const Change& c : kChanges) {
        RichSettings before = held(), after = held();
        c.before(before);
        c.after(after);
        const std::vector<float> y = run(before, after, x);
        // The gains on either side, read from the output's level where it has settled.
        const double gainBefore = peak(y, kChangeAt - 4800, kChangeAt) / notePeak;
        const double gainAfter = peak(y, y.size() - 4800, y.size()) / notePeak;
        const double bound = noteStep * std::max(gainBefore, gainAfter) + 1e-4;
        EXPECT_LE(largestStep(y, kChangeAt - 1, y.size()), bound)
            << c.what << ": gains " << gainBefore << " -> " << gainAfter;
        // And the change is made: the settled output is the new setting's.
        const std::vector<float> settled = run(after, after, x);
        EXPECT_NEAR(gainAfter, peak(settled, y.size() - 4800, y.size()) / notePeak, 1e-3) << c.what;
    }
}

// Settings sent again unchanged before every block (as hosts do) give the
// samples of one uninterrupted run: no ramp starts, nothing moves.
TEST(Ramps, TheSameSettingsAgainChangeNothing) {
    RichSettings s = held();
    s.makeUpDb = 6.0;
    s.mixPercent = 50.0;
    s.keyHighPassOn = true;
    s.outputGainSteps = 1;
    const std::vector<float> x = sustainedNote();
    RichProcessor once(s), again(s);
    std::vector<float> a(x.size()), b(x.size());
    once.process(x.data(), a.data(), static_cast<std::int32_t>(x.size()));
    for (std::size_t at = 0; at < x.size(); at += kBlock) {
        EXPECT_TRUE(again.set(s).ok());
        again.process(x.data() + at, b.data() + at, kBlock);
    }
    EXPECT_EQ(a, b);
}

}  // namespace
