// Key listen and the external key on a linked pair, channel by channel: each
// channel of the input and of the key carries a signal of its own (another
// frequency, another level), and each output channel must carry what belongs
// to it: under key listen its own filtered input or key (or, for a
// one-channel key, that key on both); keyed from a two-channel key, its own
// input, gated by the louder key channel. Each output channel is measured at
// the frequency of the signal it should carry as well as in all: a channel
// that plays the other's signal has nothing at that frequency, and a detector
// that hears one key channel only shuts the gate on the other's notes. Every
// case runs through each way a host hands the kit a pair: separate buffers,
// interleaved frames (the tool), separate buffers under lookahead (the delay
// lines and the undelayed key), and the plugin processor (every plugin
// format).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "direct_call.h"
#include "gatecomp/plugin_processor.h"
#include "gatecomp/rich_chain.h"
#include "support/key_response.h"

namespace {

namespace kit = gatecomp::kit;
using hosttest::butterworthDb;

constexpr double kRate = 48000.0;
constexpr std::int32_t kBlock = 256;
constexpr double kHighPassHz = 500.0;
constexpr double kLowPassHz = 4000.0;

std::size_t at(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

// A sine of `amplitude` from `from` to `to` seconds, silence elsewhere.
std::vector<float> tone(double hz, double amplitude, double seconds, double from = 0.0, double to = 1e9) {
    std::vector<float> x = hosttest::steadySine(hz, amplitude, kRate, at(seconds));
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (i < at(from) || i >= at(to)) x[i] = 0.0f;
    }
    return x;
}

// Both key filters on, as the listen cases set them.
double filteredDb(double hz) {
    return butterworthDb(true, hz, kHighPassHz, kRate) + butterworthDb(false, hz, kLowPassHz, kRate);
}

enum class Source { InputL, InputR, KeyL, KeyR };

// An output channel's level over [from, to) seconds, in all and at `hz`, the
// frequency of `reference`: `db` from that of `reference` over the same
// frames.
struct Check {
    double from, to;
    int channel;
    Source reference;
    double hz, db, toleranceDb;
};

struct Case {
    const char* what;
    bool keyListen, externalKey;
    std::vector<float> in[2];
    std::vector<float> key[2];  // an empty key[1]: a one-channel key
    std::vector<Check> checks;
};

// The gate alone (compression off), opening on a key well above its
// threshold and shutting to its floor without one.
kit::RichSettings gateSettings() {
    kit::RichSettings s;
    s.sampleRate = kRate;
    s.compRatio = 1.0;
    s.gateThresholdDb = -40.0;
    s.gateFloorDb = -70.0;
    s.gateOpenMs = 1.0;
    s.gateCloseMs = 20.0;
    return s;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    // Under key listen 250 Hz is 12.3 dB down (an octave under the
    // high-pass), 2 kHz 0.26 dB (half the low-pass): at 0.4 and 0.025 the
    // left output is 12 dB over the right.
    all.push_back(Case{"key listen: each channel its own filtered input", true, false,
                       {tone(250.0, 0.4, 0.5), tone(2000.0, 0.025, 0.5)},
                       {},
                       {{0.2, 0.5, 0, Source::InputL, 250.0, filteredDb(250.0), 0.05},
                        {0.2, 0.5, 1, Source::InputR, 2000.0, filteredDb(2000.0), 0.05}}});
    all.push_back(Case{"key listen: each channel its own filtered key channel", true, true,
                       {tone(1000.0, 0.3, 0.5), tone(1000.0, 0.3, 0.5)},
                       {tone(250.0, 0.4, 0.5), tone(2000.0, 0.025, 0.5)},
                       {{0.2, 0.5, 0, Source::KeyL, 250.0, filteredDb(250.0), 0.05},
                        {0.2, 0.5, 1, Source::KeyR, 2000.0, filteredDb(2000.0), 0.05}}});
    all.push_back(Case{"key listen: a one-channel key on both channels", true, true,
                       {tone(250.0, 0.4, 0.5), tone(2000.0, 0.025, 0.5)},
                       {tone(1000.0, 0.2, 0.5), {}},
                       {{0.2, 0.5, 0, Source::KeyL, 1000.0, filteredDb(1000.0), 0.05},
                        {0.2, 0.5, 1, Source::KeyL, 1000.0, filteredDb(1000.0), 0.05}}});
    // The left key plays for the first 0.3 s, the right one for the next
    // 0.3 s: the louder of the two keeps the gate open for 0.6 s; each output
    // is its own input, open and then at the floor.
    all.push_back(Case{"external key: the louder key channel gates each channel's own input", false, true,
                       {tone(200.0, 0.2, 1.0), tone(600.0, 0.05, 1.0)},
                       {tone(1000.0, 0.3, 1.0, 0.0, 0.3), tone(1500.0, 0.3, 1.0, 0.3, 0.6)},
                       {{0.1, 0.25, 0, Source::InputL, 200.0, 0.0, 0.05},
                        {0.1, 0.25, 1, Source::InputR, 600.0, 0.0, 0.05},
                        {0.4, 0.55, 0, Source::InputL, 200.0, 0.0, 0.05},
                        {0.4, 0.55, 1, Source::InputR, 600.0, 0.0, 0.05},
                        {0.85, 1.0, 0, Source::InputL, 200.0, -70.0, 0.5},
                        {0.85, 1.0, 1, Source::InputR, 600.0, -70.0, 0.5}}});
    return all;
}

kit::RichSettings settingsOf(const Case& c) {
    kit::RichSettings s = gateSettings();
    s.keyListen = c.keyListen;
    s.externalKey = c.externalKey;
    if (c.keyListen) {
        s.keyHighPassOn = s.keyLowPassOn = true;
        s.keyHighPassHz = kHighPassHz;
        s.keyLowPassHz = kLowPassHz;
    }
    return s;
}

enum class Route { Separate, Interleaved, Lookahead, Plugin };

const char* nameOf(Route r) {
    switch (r) {
        case Route::Separate: return "separate buffers";
        case Route::Interleaved: return "interleaved frames";
        case Route::Lookahead: return "separate buffers, 2 ms lookahead";
        case Route::Plugin: return "plugin processor";
    }
    return "";
}

struct Outputs {
    std::vector<float> out[2];
};

Outputs run(Route route, const Case& c) {
    kit::RichSettings s = settingsOf(c);
    if (route == Route::Lookahead) s.lookaheadMs = 2.0;
    const std::size_t frames = c.in[0].size();
    const bool twoKeys = !c.key[1].empty();
    const float* key[2] = {c.key[0].empty() ? nullptr : c.key[0].data(), twoKeys ? c.key[1].data() : nullptr};
    Outputs o;
    o.out[0].assign(frames, 0.0f);
    o.out[1].assign(frames, 0.0f);
    if (route == Route::Interleaved) {
        const int keyChannels = key[0] ? (twoKeys ? 2 : 1) : 0;
        std::vector<float> in(2 * frames), out(2 * frames), keys(static_cast<std::size_t>(keyChannels) * frames);
        for (std::size_t i = 0; i < frames; ++i) {
            in[2 * i] = c.in[0][i];
            in[2 * i + 1] = c.in[1][i];
            for (int k = 0; k < keyChannels; ++k) keys[static_cast<std::size_t>(keyChannels) * i + k] = c.key[k][i];
        }
        kit::RichProcessor p(s);
        for (std::size_t f = 0; f < frames; f += kBlock) {
            const auto n = static_cast<std::int32_t>(std::min<std::size_t>(kBlock, frames - f));
            p.processInterleaved(2, in.data() + 2 * f, out.data() + 2 * f, n,
                                 keyChannels ? keys.data() + static_cast<std::size_t>(keyChannels) * f : nullptr,
                                 keyChannels);
        }
        for (std::size_t i = 0; i < frames; ++i) {
            o.out[0][i] = out[2 * i];
            o.out[1][i] = out[2 * i + 1];
        }
        return o;
    }
    if (route == Route::Plugin) {
        kit::PluginProcessor p(kit::Channels::LinkedPair, kit::Deliverable::load(hosttest::suitedDeliverablePath()));
        p.activate(kRate);
        for (const kit::Control& control : kit::allPluginControls()) {
            EXPECT_TRUE(p.set(control.field, kit::valueOf(s, control.field))) << control.label;
        }
        for (std::size_t f = 0; f < frames; f += kBlock) {
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(kBlock, frames - f));
            const float* inputs[2] = {c.in[0].data() + f, c.in[1].data() + f};
            float* outputs[2] = {o.out[0].data() + f, o.out[1].data() + f};
            const float* keys[2] = {key[0] ? key[0] + f : nullptr, key[1] ? key[1] + f : nullptr};
            p.run(inputs, outputs, n, keys);
        }
        return o;
    }
    kit::RichProcessor p(s);
    for (std::size_t f = 0; f < frames; f += kBlock) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(kBlock, frames - f));
        p.process(c.in[0].data() + f, c.in[1].data() + f, o.out[0].data() + f, o.out[1].data() + f, n,
                  key[0] ? key[0] + f : nullptr, key[1] ? key[1] + f : nullptr);
    }
    return o;
}

const std::vector<float>& referenceOf(const Case& c, Source source) {
    switch (source) {
        case Source::InputL: return c.in[0];
        case Source::InputR: return c.in[1];
        case Source::KeyL: return c.key[0];
        case Source::KeyR: return c.key[1];
    }
    return c.in[0];
}

TEST(KeyChannels, EachChannelOfAPairHearsAndPlaysItsOwnSignal) {
    for (const Case& c : cases()) {
        for (const Route route : {Route::Separate, Route::Interleaved, Route::Lookahead, Route::Plugin}) {
            const Outputs o = run(route, c);
            for (const Check& check : c.checks) {
                const std::size_t from = at(check.from), frames = at(check.to) - from;
                const std::vector<float>& out = o.out[check.channel];
                const double reference = hosttest::rmsOf(referenceOf(c, check.reference), from, frames);
                const double all = hosttest::rmsOf(out, from, frames) / reference;
                const double atHz = hosttest::toneRmsOf(out, check.hz, kRate, from, frames) / reference;
                EXPECT_NEAR(hosttest::dbOf(all), check.db, check.toleranceDb)
                    << c.what << " (" << nameOf(route) << "): channel " << check.channel << " from " << check.from
                    << " to " << check.to << " s, in all";
                EXPECT_NEAR(hosttest::dbOf(atHz), check.db, check.toleranceDb)
                    << c.what << " (" << nameOf(route) << "): channel " << check.channel << " from " << check.from
                    << " to " << check.to << " s, at " << check.hz << " Hz";
            }
        }
    }
}

}  // namespace
