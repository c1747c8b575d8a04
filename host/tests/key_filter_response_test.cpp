// The key filters' response where it tells a right filter from a wrong one:
// at the corner, an octave either side and far out, at three sample rates,
// each filter alone and both at once. Key listen plays what the detector
// hears, so a steady sine through the kit's RichProcessor with key listen on
// comes out at the filters' magnitude; once it has settled, its level over
// whole periods is compared with the Butterworth response worked out in
// key_response.h, one channel and both channels of a linked pair (whose
// filters run side by side in one register).
//
// The tolerance, 0.05 dB: the measurement itself is good to about 0.001 dB
// (whole periods, float samples, a transient decayed by more than 20 time
// constants), and the smallest faults that matter move the response by more:
// a Q 1 % off moves the corner's -3.01 dB by 0.09 dB, a corner 1 % off moves
// the response there by 0.09 dB (6 dB per octave at the corner), a first-order
// section or a Q of 1 by 3 dB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>

#include "gatecomp/rich_chain.h"
#include "support/key_response.h"

namespace {

using namespace gatecomp::kit;
using hosttest::butterworthDb;

constexpr double kToleranceDb = 0.05;
constexpr double kSettleSeconds = 0.25;
constexpr double kMeasureSeconds = 0.25;
constexpr std::int32_t kBlock = 256;

// One setting of the filters (a corner of 0: that filter off) and the tones
// it is measured at: the corner, an octave either side, far out on the stop
// side and, where there is one, far out in the pass band.
struct FilterCase {
    const char* what;
    double highPassHz, lowPassHz;
    std::vector<double> tonesHz;
};

// clang-format off
const std::vector<FilterCase> kCases = {
    {"high-pass at its default corner", 100.0, 0.0,   {100.0, 50.0, 200.0, 12.5, 1600.0}},
    {"high-pass at its lowest corner",   20.0, 0.0,   {20.0, 10.0, 40.0, 320.0}},
    {"high-pass at 1 kHz",             1000.0, 0.0,   {1000.0, 500.0, 2000.0, 125.0, 16000.0}},
    {"high-pass at its highest corner", 5000.0, 0.0,  {5000.0, 2500.0, 10000.0, 625.0}},
    {"low-pass at its default corner",    0.0, 5000.0, {5000.0, 2500.0, 10000.0, 20000.0, 312.5}},
    {"low-pass at its lowest corner",     0.0, 200.0,  {200.0, 100.0, 400.0, 3200.0, 25.0}},
    {"low-pass at 1 kHz",                 0.0, 1000.0, {1000.0, 500.0, 2000.0, 8000.0, 62.5}},
    {"low-pass at its highest corner",    0.0, 20000.0, {20000.0, 10000.0, 40000.0, 1250.0}},
    {"both, a band of 500 Hz to 2 kHz",  500.0, 2000.0, {500.0, 2000.0, 1000.0, 250.0, 4000.0, 62.5, 16000.0}},
};
// clang-format on

constexpr double kRates[] = {44100.0, 48000.0, 96000.0};

// What the filters do to a tone, in dB.
double expectedDb(const FilterCase& c, double hz, double rate) {
    double db = 0.0;
    if (c.highPassHz > 0.0) db += butterworthDb(true, hz, c.highPassHz, rate);
    if (c.lowPassHz > 0.0) db += butterworthDb(false, hz, c.lowPassHz, rate);
    return db;
}

RichSettings listening(const FilterCase& c, double rate) {
    RichSettings s;
    s.sampleRate = rate;
    s.keyListen = true;
    s.keyHighPassOn = c.highPassHz > 0.0;
    if (s.keyHighPassOn) s.keyHighPassHz = c.highPassHz;
    s.keyLowPassOn = c.lowPassHz > 0.0;
    if (s.keyLowPassOn) s.keyLowPassHz = c.lowPassHz;
    return s;
}

// Whether a setting and a tone fit the rate: the corners below half the rate
// (the kit refuses others), the tone clear of it.
bool fits(const FilterCase& c, double hz, double rate) {
    return c.highPassHz < rate / 2.0 && c.lowPassHz < rate / 2.0 && hz < 0.45 * rate;
}

TEST(KeyFilterResponse, ButterworthAtTheCornerAnOctaveEitherSideAndFarOut) {
    for (const double rate : kRates) {
        for (const FilterCase& c : kCases) {
            for (const double hz : c.tonesHz) {
                if (!fits(c, hz, rate)) continue;
                std::ostringstream where;
                where << c.what << ", a tone of " << hz << " Hz at " << rate << " Hz";
                const std::size_t settle = static_cast<std::size_t>(kSettleSeconds * rate);
                const std::size_t window = hosttest::wholePeriods(hz, rate, kMeasureSeconds);
                const std::size_t frames = settle + window;
                // Channel 0 at 0.5, channel 1 of the pair at 0.2: each channel
                // is measured against its own input.
                const std::vector<float> in0 = hosttest::steadySine(hz, 0.5, rate, frames);
                const std::vector<float> in1 = hosttest::steadySine(hz, 0.2, rate, frames);
                std::vector<float> mono(frames), out0(frames), out1(frames);
                RichProcessor one(listening(c, rate));
                RichProcessor pair(listening(c, rate));
                for (std::size_t at = 0; at < frames; at += kBlock) {
                    const auto n = static_cast<std::int32_t>(std::min<std::size_t>(kBlock, frames - at));
                    one.process(in0.data() + at, mono.data() + at, n);
                    pair.process(in0.data() + at, in1.data() + at, out0.data() + at, out1.data() + at, n);
                }
                const double want = expectedDb(c, hz, rate);
                const double in0Rms = hosttest::rmsOf(in0, settle, window);
                const double in1Rms = hosttest::rmsOf(in1, settle, window);
                EXPECT_NEAR(hosttest::dbOf(hosttest::rmsOf(mono, settle, window) / in0Rms), want, kToleranceDb)
                    << where.str() << ", one channel";
                EXPECT_NEAR(hosttest::dbOf(hosttest::rmsOf(out0, settle, window) / in0Rms), want, kToleranceDb)
                    << where.str() << ", pair channel 0";
                EXPECT_NEAR(hosttest::dbOf(hosttest::rmsOf(out1, settle, window) / in1Rms), want, kToleranceDb)
                    << where.str() << ", pair channel 1";
            }
        }
    }
}

}  // namespace
