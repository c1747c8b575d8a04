// The richer chain's steps on small signals that show what each is for:
// hysteresis against chatter, hold, open and close times, the key filter and
// key listen, an external key, the bypass crossfade, the output stage and
// 16-bit clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "direct_call.h"
#include "gatecomp/rich_chain.h"

namespace {

using namespace gatecomp::kit;

constexpr double kRate = 48000.0;

std::int32_t frames(double seconds) { return static_cast<std::int32_t>(std::lround(seconds * kRate)); }

// A sine of `amplitude` from frame `from` to frame `to` (exclusive), added.
void addTone(std::vector<float>& x, double hz, double amplitude, std::int32_t from, std::int32_t to) {
    for (std::int32_t i = from; i < to && i < static_cast<std::int32_t>(x.size()); ++i) {
        x[static_cast<std::size_t>(i)] += static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / kRate));
    }
}

// Settings with the compressor out of the way, so that the gate alone acts.
RichSettings gateOnly() {
    RichSettings s;
    s.sampleRate = kRate;
    s.compRatio = 1.0;
    s.gateThresholdDb = -40.0;
    s.gateFloorDb = -70.0;
    s.gateOpenMs = 1.0;
    s.gateCloseMs = 20.0;
    return s;
}

// The gate state and gain after every block of `block` frames.
struct Trace {
    std::vector<GateState> gate;
    std::vector<float> gain;
    std::vector<float> out;

    // State changes between open (open or holding) and closed (closing or closed).
    int transitions() const {
        int n = 0;
        for (std::size_t i = 1; i < gate.size(); ++i) n += isOpen(gate[i]) != isOpen(gate[i - 1]);
        return n;
    }
    static bool isOpen(GateState g) { return g == GateState::Open || g == GateState::Holding; }
    // The first block at or after `from` in the given state; -1 for none.
    std::int32_t first(GateState g, std::size_t from = 0) const {
        for (std::size_t i = from; i < gate.size(); ++i) {
            if (gate[i] == g) return static_cast<std::int32_t>(i);
        }
        return -1;
    }
};

Trace run(RichProcessor& p, const std::vector<float>& in, std::int32_t block = 1,
          const std::vector<float>* key = nullptr) {
    Trace t;
    t.out.resize(in.size());
    for (std::size_t at = 0; at < in.size(); at += static_cast<std::size_t>(block)) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(block), in.size() - at));
        p.process(in.data() + at, t.out.data() + at, n, key ? key->data() + at : nullptr);
        const RichMeters m = p.meters();
        t.gate.push_back(m.gate);
        t.gain.push_back(m.gateGain);
    }
    return t;
}

// A tone that hovers at the threshold (the envelope ripples across it twice
// a cycle), then falls 12 dB below it, then hovers again: a gate on the
// shared envelope without hysteresis chatters; with 6 dB it changes state
// once per crossing of the band (open, closed, open), and so does the
// default gate (3 dB on the peak detector).
TEST(RichChain, HysteresisStopsChatterAtTheThreshold) {
    std::vector<float> in(static_cast<std::size_t>(frames(0.9)), 0.0f);
    const double atThreshold = std::pow(10.0, -40.0 / 20.0) * 1.05;
    addTone(in, 110.0, atThreshold, 0, frames(0.3));
    addTone(in, 110.0, atThreshold / 4.0, frames(0.3), frames(0.6));
    addTone(in, 110.0, atThreshold, frames(0.6), frames(0.9));

    RichSettings s = gateOnly();
    s.detectorReleaseMs = 10.0;
    RichProcessor byDefault(s);
    EXPECT_EQ(run(byDefault, in).transitions(), 3);

    s.gateDetector = GateDetector::Shared;
    s.gateHysteresisDb = 0.0;
    RichProcessor plain(s);
    EXPECT_GT(run(plain, in).transitions(), 20);

    s.gateHysteresisDb = 6.0;
    RichProcessor withHysteresis(s);
    EXPECT_EQ(run(withHysteresis, in).transitions(), 3);
}

// A burst, then silence: the gate holds for the hold time after the level
// falls below the close level, then starts closing, within one block.
TEST(RichChain, HoldKeepsTheGateOpenForTheHoldTime) {
    constexpr std::int32_t kBlock = 32;
    std::vector<float> in(static_cast<std::size_t>(frames(1.0)), 0.0f);
    addTone(in, 440.0, 0.3, 0, frames(0.2));
    RichSettings s = gateOnly();
    s.gateHoldMs = 250.0;
    RichProcessor p(s);
    const Trace t = run(p, in, kBlock);
    const std::int32_t holding = t.first(GateState::Holding);
    const std::int32_t closing = t.first(GateState::Closing);
    ASSERT_GE(holding, 0);
    ASSERT_GT(closing, holding);
    EXPECT_NEAR((closing - holding) * kBlock, frames(0.25), kBlock);
    // Fully open until the hold ends.
    EXPECT_GT(t.gain[static_cast<std::size_t>(closing - 1)], 0.9999f);
}

// Open and close times are the times to open fully and to reach the floor,
// both within 1 dB, to within 10 %.
TEST(RichChain, OpenAndCloseTimesAreTimesToWithinOneDecibel) {
    struct Case {
        double openMs, closeMs, floorDb;
    };
    for (const Case c : {Case{5.0, 60.0, -70.0}, Case{2.0, 300.0, -90.0}, Case{20.0, 15.0, -40.0}}) {
        std::vector<float> in(static_cast<std::size_t>(frames(1.2)), 0.0f);
        addTone(in, 440.0, 0.3, frames(0.1), frames(0.4));
        RichSettings s = gateOnly();
        s.detectorAttackMs = kShortestMs;
        s.detectorReleaseMs = 1.0;
        s.gateOpenMs = c.openMs;
        s.gateCloseMs = c.closeMs;
        s.gateFloorDb = c.floorDb;
        RichProcessor p(s);
        const Trace t = run(p, in);
        const double openEnough = std::pow(10.0, -1.0 / 20.0);
        const double closedEnough = std::pow(10.0, (c.floorDb + 1.0) / 20.0);

        const std::int32_t opens = t.first(GateState::Open);
        std::int32_t open = opens;
        while (t.gain[static_cast<std::size_t>(open)] < openEnough) ++open;
        EXPECT_NEAR((open - opens) / kRate * 1000.0, c.openMs, 0.1 * c.openMs) << "open " << c.openMs;

        const std::int32_t closes = t.first(GateState::Closing, static_cast<std::size_t>(frames(0.3)));
        std::int32_t closed = closes;
        while (t.gain[static_cast<std::size_t>(closed)] > closedEnough) ++closed;
        EXPECT_NEAR((closed - closes) / kRate * 1000.0, c.closeMs, 0.1 * c.closeMs) << "close " << c.closeMs;
    }
}

// A palm-muted low E well above the threshold with a pick attack at 0.3 s:
// the plain detector opens at the low string, the high-passed one at the
// pick. Key listen then outputs the filtered key: the low E down by the
// Butterworth response at 82 Hz (-43 dB for a 1 kHz corner), the pick through.
TEST(RichChain, HighPassedKeyOpensAtThePickNotAtTheLowString) {
    const double lowE = 82.41;
    std::vector<float> in(static_cast<std::size_t>(frames(0.5)), 0.0f);
    addTone(in, lowE, 0.1, 0, frames(0.5));
    const std::int32_t pick = frames(0.3);
    addTone(in, 5000.0, 0.1, pick, pick + frames(0.005));

    RichSettings s = gateOnly();
    RichProcessor plain(s);
    EXPECT_LT(run(plain, in).first(GateState::Open), frames(0.01));

    s.keyHighPassOn = true;
    s.keyHighPassHz = 1000.0;
    RichProcessor filtered(s);
    const std::int32_t opens = run(filtered, in).first(GateState::Open);
    EXPECT_GE(opens, pick);
    EXPECT_LT(opens, pick + frames(0.002));

    s.keyListen = true;
    RichProcessor listen(s);
    const Trace t = run(listen, in, 256);
    auto rms = [](const std::vector<float>& x, std::int32_t from, std::int32_t to) {
        double sum = 0;
        for (std::int32_t i = from; i < to; ++i) sum += double(x[std::size_t(i)]) * x[std::size_t(i)];
        return std::sqrt(sum / (to - from));
    };
    const double expectedDb = -10.0 * std::log10(1.0 + std::pow(1000.0 / lowE, 4.0));
    const double lowEDb = 20.0 * std::log10(rms(t.out, frames(0.1), frames(0.29)) / rms(in, frames(0.1), frames(0.29)));
    EXPECT_NEAR(lowEDb, expectedDb, 1.0);
    const double pickDb = 20.0 * std::log10(rms(t.out, pick + frames(0.001), pick + frames(0.005)) /
                                            (0.1 / std::numbers::sqrt2));
    EXPECT_NEAR(pickDb, 0.0, 1.0);
}

// Guitar DI at -50 dBFS (below the threshold) gated from an external key
// that plays from 0.1 to 0.2 s and from 0.4 to 0.5 s: the output opens and
// closes with the key, one channel and a linked pair with a one-channel key.
TEST(RichChain, ExternalKeyGatesFromTheSecondInput) {
    std::vector<float> in(static_cast<std::size_t>(frames(0.7)), 0.0f);
    addTone(in, 196.0, std::pow(10.0, -50.0 / 20.0), 0, frames(0.7));
    std::vector<float> key(in.size(), 0.0f);
    addTone(key, 330.0, 0.3, frames(0.1), frames(0.2));
    addTone(key, 330.0, 0.3, frames(0.4), frames(0.5));

    RichSettings s = gateOnly();
    s.detectorReleaseMs = 10.0;
    RichProcessor alone(s);
    EXPECT_EQ(run(alone, in, 64).first(GateState::Open), -1);

    constexpr std::int32_t kBlock = 64;
    s.externalKey = true;
    RichProcessor keyed(s);
    const Trace t = run(keyed, in, kBlock, &key);
    auto blockAt = [](double seconds) { return static_cast<std::size_t>(frames(seconds) / kBlock); };
    for (double at : {0.15, 0.45}) EXPECT_EQ(t.gate[blockAt(at)], GateState::Open) << at;
    for (double at : {0.05, 0.35, 0.65}) EXPECT_EQ(t.gate[blockAt(at)], GateState::Closed) << at;
    EXPECT_GT(t.gain[blockAt(0.15)], 0.9999f);

    // The pair: both channels follow the one key channel.
    RichProcessor pair(s);
    std::vector<float> out0(in.size()), out1(in.size());
    pair.process(in.data(), in.data(), out0.data(), out1.data(), static_cast<std::int32_t>(in.size()), key.data());
    EXPECT_EQ(out0, t.out);
    EXPECT_EQ(out1, t.out);
}

// DC with the gate shut (processed = 0.5 x floor, dry = 0.5): toggling the
// bypass between blocks, even while a crossfade runs, moves the output by at
// most (dry - processed) / crossfade frames per frame; once a crossfade ends
// the output is the input itself (bypassed) or the library's (enabled).
TEST(RichChain, BypassCrossfadesWithoutSteps) {
    constexpr std::int32_t kBlock = 100;
    const std::vector<float> in(static_cast<std::size_t>(frames(0.2)), 0.5f);
    RichSettings s = gateOnly();
    s.gateThresholdDb = 0.0;
    RichProcessor p(s);
    RichProcessor reference(s);
    std::vector<float> out(in.size()), want(in.size());
    const std::int32_t crossfade = frames(kBypassCrossfadeMs / 1000.0);
    for (std::int32_t b = 0; b * kBlock < static_cast<std::int32_t>(in.size()); ++b) {
        if (b == 3 || b == 5 || b == 7) {
            s.enabled = !s.enabled;  // off; back on mid-crossfade; off again
            ASSERT_TRUE(p.set(s).ok());
        }
        if (b == 17) {
            s.enabled = true;
            ASSERT_TRUE(p.set(s).ok());
        }
        const std::size_t at = static_cast<std::size_t>(b * kBlock);
        p.process(in.data() + at, out.data() + at, kBlock);
        reference.process(in.data() + at, want.data() + at, kBlock);
    }
    const double processed = 0.5 * std::pow(10.0, -70.0 / 20.0);
    const double allowed = (0.5 - processed) / crossfade + 1e-6;  // and the float rounding
    double largest = 0.0;
    for (std::size_t i = 1; i < out.size(); ++i) largest = std::max(largest, std::fabs(double(out[i]) - out[i - 1]));
    EXPECT_LE(largest, allowed);
    EXPECT_GT(largest, allowed / 2.0);  // it did cross-fade
    // Off from block 7 on: the input itself once the crossfade is over.
    for (std::int32_t i = 7 * kBlock + crossfade; i < 17 * kBlock; ++i) ASSERT_EQ(out[std::size_t(i)], in[std::size_t(i)]) << i;
    // On again from block 17: the library's output.
    for (std::size_t i = static_cast<std::size_t>(17 * kBlock + crossfade); i < out.size(); ++i) {
        ASSERT_EQ(out[i], want[i]) << i;
    }
}

// Make-up gain and mix: +6 dB scales the processed output; mix 0 is the dry
// input sample for sample, 100 % the processed output, and between them the
// mix's share of the processed output plus the rest of the dry input. The
// processed output is half the input here (make-up -6.02 dB), so that a mix
// that gives the dry input the share meant for the processed one is off by
// a quarter of the input at 25 % and 70 % (at 50 % the two read the same).
TEST(RichChain, MakeUpAndMix) {
    std::vector<float> in(static_cast<std::size_t>(frames(0.1)), 0.0f);
    addTone(in, 440.0, 0.2, 0, frames(0.1));
    const RichSettings s = gateOnly();
    RichProcessor neutral(s);
    const std::vector<float> processed = run(neutral, in, 128).out;

    RichSettings louder = s;
    louder.makeUpDb = 6.0;
    RichProcessor up(louder);
    const std::vector<float> madeUp = run(up, in, 128).out;
    const double up6 = std::pow(10.0, 6.0 / 20.0);
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(madeUp[i], processed[i] * up6, 1e-6) << i;

    RichSettings halved = s;
    halved.makeUpDb = -20.0 * std::log10(2.0);
    RichProcessor down(halved);
    const std::vector<float> wet = run(down, in, 128).out;
    // Once the gate is open (at ratio 1 the compressor does nothing), the
    // processed output is the input at the make-up gain.
    for (std::size_t i = static_cast<std::size_t>(frames(0.01)); i < in.size(); ++i) {
        ASSERT_NEAR(wet[i], 0.5 * in[i], 1e-6) << i;
    }
    for (const double percent : {0.0, 25.0, 50.0, 70.0, 100.0}) {
        RichSettings m = halved;
        m.mixPercent = percent;
        RichProcessor p(m);
        const std::vector<float> mixed = run(p, in, 128).out;
        if (percent == 0.0) {
            EXPECT_EQ(mixed, in) << "mix 0 %: the dry input itself";
        }
        if (percent == 100.0) {
            EXPECT_EQ(mixed, wet) << "mix 100 %: the processed output itself";
        }
        const double share = percent / 100.0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            ASSERT_NEAR(mixed[i], share * wet[i] + (1.0 - share) * in[i], 1e-6) << "mix " << percent << " %, frame " << i;
        }
    }
}

// 16-bit overs: four times a half-scale sine is clipped at full scale and
// counted; with Wrap the samples wrap exactly as the deliverable stores them.
TEST(RichChain, Int16OversClipOrWrapAsTheLibrary) {
    const std::size_t n = 4800;
    std::vector<std::int16_t> in(n);
    for (std::size_t i = 0; i < n; ++i) in[i] = static_cast<std::int16_t>(std::lround(16384 * std::sin(2.0 * std::numbers::pi * 440.0 * double(i) / kRate)));
    RichSettings s = gateOnly();
    s.outputGainSteps = 2;
    s.gateThresholdDb = -140.0;
    s.gateOpenMs = kShortestMs;

    RichProcessor clipping(s);
    std::vector<std::int16_t> out(n);
    clipping.process(in.data(), out.data(), static_cast<std::int32_t>(n));
    // x4 of 3.0517578e-05 x 32767 reaches 32768 from |s| = 8193 on.
    std::uint64_t overs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::abs(in[i]) >= 8193) {
            ++overs;
            ASSERT_EQ(out[i], in[i] > 0 ? 32767 : -32768) << i;
        } else {
            ASSERT_EQ((out[i] >= 0), (in[i] >= 0)) << i;
        }
    }
    EXPECT_GT(overs, n / 4);
    EXPECT_EQ(clipping.meters().clippedSamples, overs);

    s.int16Overs = Int16Overs::Wrap;
    RichProcessor wrapping(s);
    wrapping.process(in.data(), out.data(), static_cast<std::int32_t>(n));
    EXPECT_EQ(out, hosttest::processDirectly(
                       deliverablePath(hosttest::platformDir(), *richBuild(detectCpu())), s, 1, in));
}

}  // namespace
