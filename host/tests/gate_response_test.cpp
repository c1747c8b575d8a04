// The gate as a guitarist sets it by ear, with the shipped defaults: a note
// that stops reaches the floor within the close time (plus the peak
// detector's window) of its end, whatever the floor and the rate; a note
// that starts opens the gate within the open time; a tone hovering at the
// threshold does not make the gate chatter; and the lowest strings' notes do
// not make the peak detector flutter within a cycle. The library chain (the
// "library" preset) is measured beside them: it is what release 1.1 gave by
// default.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "gatecomp/presets.h"
#include "gatecomp/rich_chain.h"

namespace {

using namespace gatecomp::kit;

// The defaults with the compressor out of the way (ratio 1), so that the
// output's gain is the gate's own.
RichSettings defaultsAt(double rate) {
    RichSettings s;
    s.sampleRate = rate;
    s.compRatio = 1.0;
    return s;
}

RichSettings libraryAt(double rate) {
    RichSettings s = findPreset("library")->settings;
    s.sampleRate = rate;
    s.compRatio = 1.0;
    return s;
}

// A sine of `hz` whose amplitude (dBFS) is `db(t)`, phase continuous.
template <class Level>
std::vector<float> tone(double rate, double seconds, double hz, Level db) {
    std::vector<float> x(static_cast<std::size_t>(std::lround(seconds * rate)));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        x[i] = static_cast<float>(std::pow(10.0, db(t) / 20.0) * std::sin(2.0 * std::numbers::pi * hz * t));
    }
    return x;
}

// The gate's gain and its open/closed state after every frame, the signal
// run through in blocks of `block` frames.
struct GateTrace {
    std::vector<float> gain;
    std::vector<bool> open;
};

GateTrace traceGate(const RichSettings& s, const std::vector<float>& x, std::int32_t block = 1) {
    RichProcessor p(s);
    GateTrace t;
    std::vector<float> out(static_cast<std::size_t>(block));
    for (std::size_t at = 0; at < x.size(); at += static_cast<std::size_t>(block)) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(block), x.size() - at));
        p.process(x.data() + at, out.data(), n);
        for (std::int32_t i = 0; i < n; ++i) {
            t.gain.push_back(p.state().gateGain);
            const GateState g = p.meters().gate;
            t.open.push_back(g == GateState::Open || g == GateState::Holding);
        }
    }
    return t;
}

double db(double linear) { return 20.0 * std::log10(linear); }

// Milliseconds from frame `from` to the first frame whose gate gain is at or
// below `level` dB (for a closing gate) or at or above it (opening); -1 if
// it never gets there.
double msUntil(const GateTrace& t, std::size_t from, double level, bool closing, double rate) {
    for (std::size_t i = from; i < t.gain.size(); ++i) {
        const double g = db(t.gain[i]);
        if (closing ? g <= level : g >= level) return 1000.0 * static_cast<double>(i + 1 - from) / rate;
    }
    return -1.0;
}

struct CloseCase {
    double rate;
    double floorDb;
    double closeMs;
    double noteEndS;  // where the note ends: the peak window's phase differs
};

constexpr CloseCase kCloseCases[] = {
    {48000.0, -30.0, 60.0, 1.0},      {48000.0, -60.0, 60.0, 1.0003},   {48000.0, -90.0, 60.0, 1.0051},
    {48000.0, -120.0, 60.0, 1.0111},  {48000.0, -70.0, 20.0, 1.0},      {48000.0, -70.0, 200.0, 1.0072},
    {44100.0, -70.0, 60.0, 1.0},      {44100.0, -120.0, 20.0, 1.0037},  {96000.0, -70.0, 60.0, 1.0},
    {96000.0, -30.0, 200.0, 1.0149},
};

// A 1 kHz note at -12 dBFS that drops to -60 dBFS (below the threshold's
// close level) reaches floor + 1 dB within the close time + 15 ms of the
// drop, and opens again within the open time + 1 ms of the note's return.
TEST(GateResponse, ClosesWithinTheCloseTimeOfTheNotesEndAndOpensOnTheAttack) {
    for (const CloseCase& c : kCloseCases) {
        RichSettings s = defaultsAt(c.rate);
        s.gateFloorDb = c.floorDb;
        s.gateCloseMs = c.closeMs;
        const double back = c.noteEndS + 0.6;
        const std::vector<float> x =
            tone(c.rate, back + 0.2, 1000.0, [&](double t) { return t < c.noteEndS || t >= back ? -12.0 : -60.0; });
        const GateTrace t = traceGate(s, x, 64);
        const auto end = static_cast<std::size_t>(std::lround(c.noteEndS * c.rate));
        const double closed = msUntil(t, end, c.floorDb + 1.0, true, c.rate);
        EXPECT_GT(closed, 0.0) << c.rate << " Hz, floor " << c.floorDb;
        EXPECT_LE(closed, c.closeMs + 15.0) << c.rate << " Hz, floor " << c.floorDb << ", close " << c.closeMs;
        // The close itself takes the set time: the peak window adds at least its half.
        EXPECT_GE(closed, c.closeMs * 0.95 + kGatePeakHalfWindowMs - 1.0) << c.rate << " Hz, floor " << c.floorDb;
        const auto attack = static_cast<std::size_t>(std::lround(back * c.rate));
        const double opened = msUntil(t, attack, -1.0, false, c.rate);
        EXPECT_GT(opened, 0.0);
        EXPECT_LE(opened, s.gateOpenMs + 1.0) << c.rate << " Hz, floor " << c.floorDb;
    }
}

// The library chain decides on the compressor's smooth detector: with its
// 50 ms release the same note takes over 250 ms to reach the floor.
TEST(GateResponse, TheLibraryChainClosesOnlyAfterTheDetectorHasFallen) {
    const RichSettings s = libraryAt(48000.0);
    const std::vector<float> x = tone(48000.0, 1.6, 1000.0, [](double t) { return t < 1.0 ? -12.0 : -60.0; });
    const double closed = msUntil(traceGate(s, x, 64), 48000, s.gateFloorDb + 1.0, true, 48000.0);
    EXPECT_GT(closed, 250.0);
}

// Changes of the gate's state from frame `from` on.
int changes(const GateTrace& t, std::size_t from = 1) {
    int n = 0;
    for (std::size_t i = from; i < t.open.size(); ++i) n += t.open[i] != t.open[i - 1];
    return n;
}

// A 440 Hz tone hovering at the threshold, -50 dBFS +- 1.5 dB, for 10 s:
// the defaults change the gate's state at most twice; the library chain's
// single threshold chatters.
TEST(GateResponse, AToneHoveringAtTheThresholdDoesNotMakeTheDefaultsChatter) {
    struct Case {
        double modulationHz;
        double startDb;  // the level's phase at t = 0
    };
    for (const Case c : {Case{0.7, 0.0}, Case{0.23, -1.5}, Case{3.1, 1.5}}) {
        const auto level = [&](double t) {
            return -50.0 + 1.5 * std::sin(2.0 * std::numbers::pi * c.modulationHz * t + std::asin(c.startDb / 1.5));
        };
        const std::vector<float> x = tone(48000.0, 10.0, 440.0, level);
        EXPECT_LE(changes(traceGate(defaultsAt(48000.0), x)), 2) << c.modulationHz << " Hz";
        EXPECT_GT(changes(traceGate(libraryAt(48000.0), x)), 2) << c.modulationHz << " Hz";
    }
}

// A steady note of the lowest strings just above the threshold, with no
// hysteresis and no hold to help: the peak detector's level does not fall
// below the threshold within a cycle, so the gate stays open.
TEST(GateResponse, LowStringsDoNotMakeThePeakDetectorFlutter) {
    for (const double hz : {82.41, 73.42, 110.0, 146.83}) {
        RichSettings s = defaultsAt(48000.0);
        s.gateHysteresisDb = 0.0;
        const std::vector<float> x = tone(48000.0, 2.0, hz, [](double) { return -49.0; });
        const GateTrace t = traceGate(s, x);
        EXPECT_EQ(changes(t, 960), 0) << hz << " Hz";  // after the first 20 ms, where it opens
        EXPECT_TRUE(t.open.back()) << hz << " Hz";
    }
}

// Each preset's gate does what its description says, on a note at -12 dBFS
// that stops over a noise floor at -90 dBFS: the tight and rhythm gates
// shut between chugs, the clean compressor's gate waits for the end of a
// phrase, the bass gate is soft, the leveller's stays out of the way.
TEST(GateResponse, EachPresetClosesAsItsDescriptionSays) {
    struct Row {
        const char* preset;
        double fromMs, toMs;  // floor + 1 dB this long after the note's end
    };
    const Row rows[] = {
        {"tight-gate", 0.0, 40.0},       {"rhythm-gate", 0.0, 75.0}, {"clean-compressor", 500.0, 1500.0},
        {"bass", 1000.0, 3500.0},        {"leveller", 5000.0, 8000.0}, {"library", 250.0, 320.0},
    };
    const std::vector<float> x = tone(48000.0, 9.0, 1000.0, [](double t) { return t < 1.0 ? -12.0 : -90.0; });
    for (const Row& r : rows) {
        RichSettings s = findPreset(r.preset)->settings;
        s.sampleRate = 48000.0;
        const double closed = msUntil(traceGate(s, x, 64), 48000, s.gateFloorDb + 1.0, true, 48000.0);
        EXPECT_GE(closed, r.fromMs) << r.preset;
        EXPECT_LE(closed, r.toMs) << r.preset;
    }
}

}  // namespace
