// The plugin processor on its own: what it makes of blocks equals direct calls
// of the same deliverable with the parameters the settings give, however the
// blocks are cut and whenever a control changes; settings given between
// activation and the first frame set the starting state; unconnected buffers;
// a build compiled in; its controls ignore NaN and keep to their ranges;
// presets, the sample rate and the meters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "direct_call.h"
#include "gatecomp/plugin_processor.h"

namespace kit = gatecomp::kit;
using kit::SettingsField;

namespace {

constexpr int kFrames = 6000;

// A plucked note dying into hiss, on each channel a little differently.
std::vector<float> take(int channel) {
    std::vector<float> s(kFrames);
    unsigned noise = 12345u + static_cast<unsigned>(channel);
    for (int i = 0; i < kFrames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = i / 48000.0;
        s[i] = static_cast<float>(0.8 * std::exp(-30.0 * t) * std::sin(2 * 3.14159265 * (110.0 + 40 * channel) * t) +
                                  (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.003);
    }
    return s;
}

kit::PluginProcessor makeProcessor(kit::Channels channels) {
    return kit::PluginProcessor(channels, kit::Deliverable::load(hosttest::suitedDeliverablePath()));
}

// The richer chain's steps all neutral, so that the processor's output is the
// deliverable's (a fresh processor's gate has hysteresis and its own
// detector).
void toLibraryChain(kit::PluginProcessor& p) { p.applyPreset(*kit::findPreset("library")); }

// The reference: the deliverable called directly, block after block, with the
// parameters of each block's settings and one state block throughout.
struct Reference {
    explicit Reference(int channels)
        : channels(channels), deliverable(kit::Deliverable::load(hosttest::suitedDeliverablePath())) {}

    void run(const kit::Settings& s, std::vector<std::vector<float>>& io, int from, int frames) {
        const kit::Setup setup = kit::makeSetup(s);
        if (!started) state = kit::initialState(setup.params);
        started = true;
        const float* curve = setup.curve.data();
        ChannelBuffer buffers[2]{};
        for (int c = 0; c < channels; ++c) buffers[c] = {io[c].data() + from, 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
        std::int32_t out = 0;
        (channels == 1 ? deliverable.mono() : deliverable.stereo())(buffers, channels, frames, buffers, channels, &out,
                                                                    &setup.params, &state, &curve);
    }

    int channels;
    kit::Deliverable deliverable;
    GateCompState state{};
    bool started = false;
};

struct Signals {
    explicit Signals(int channels) {
        for (int c = 0; c < channels; ++c) in.push_back(take(c));
        out.assign(in.size(), std::vector<float>(kFrames, 0.0f));
    }
    std::vector<std::vector<float>> in, out;
    void run(kit::PluginProcessor& p, int from, int frames) {
        const float* inputs[2] = {in[0].data() + from, in.size() > 1 ? in[1].data() + from : nullptr};
        float* outputs[2] = {out[0].data() + from, out.size() > 1 ? out[1].data() + from : nullptr};
        p.run(inputs, outputs, static_cast<std::uint32_t>(frames));
    }
};

class ProcessorChannels : public testing::TestWithParam<int> {};

// Blocks of odd sizes, a control changed before some of them, and a preset:
// the same samples as direct calls with the same settings block by block.
TEST_P(ProcessorChannels, EqualsDirectCallsBlockByBlock) {
    const int channels = GetParam();
    kit::PluginProcessor p = makeProcessor(channels == 1 ? kit::Channels::Mono : kit::Channels::LinkedPair);
    p.activate(48000.0);
    toLibraryChain(p);
    Reference reference(channels);
    Signals signals(channels);
    std::vector<std::vector<float>> expected = signals.in;
    kit::Settings s;
    const int blocks[] = {1, 333, 64, 4096, 7, 1499};
    int from = 0, block = 0;
    for (int frames : blocks) {
        if (block == 2) {
            p.set(SettingsField::CompRatio, 8.0);
            s.compRatio = 8.0;
            p.setControl(kit::indexOf(SettingsField::GateThreshold), -35.0f);
            s.gateThresholdDb = -35.0;
        }
        if (block == 4) {
            // The preset's gate takes the richer chain's defaults; back to
            // the library's gate.
            p.applyPreset(*kit::findPreset("tight-gate"));
            p.set(SettingsField::GateHysteresis, 0.0);
            p.set(SettingsField::GateDetector, 0.0);
            s = kit::findPreset("tight-gate")->settings;
        }
        signals.run(p, from, frames);
        reference.run(s, expected, from, frames);
        from += frames;
        ++block;
    }
    ASSERT_EQ(from, kFrames);
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < kFrames; ++i) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(signals.out[c][i]), std::bit_cast<std::uint32_t>(expected[c][i]))
                << "channel " << c << " frame " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MonoAndPair, ProcessorChannels, testing::Values(1, 2));

// Interleaves channel buffers for the direct reference.
std::vector<float> interleave(const std::vector<std::vector<float>>& channels) {
    std::vector<float> frames;
    for (int i = 0; i < kFrames; ++i) {
        for (const auto& c : channels) frames.push_back(c[i]);
    }
    return frames;
}

// Settings whose starting state differs from the defaults' (the closed gate
// starts at its floor gain), on the library's chain.
kit::RichSettings firstBlockSettings() {
    kit::Settings s;
    s.gateFloorDb = -20.0;
    s.gateThresholdDb = -30.0;
    s.compRatio = 3.0;
    return kit::neutralRichSettings(s);
}

// Every plugin control, the richer chain's included.
void setAll(kit::PluginProcessor& p, const kit::RichSettings& s) {
    for (const kit::Control& c : kit::allPluginControls()) p.set(c.field, kit::valueOf(s, c.field));
}

struct FirstBlockCase {
    const char* what;
    bool emptyBlockFirst;  // a block of 0 frames (with the settings) before the first frame
    bool reset;            // reset() after a first run, then the settings
};

const FirstBlockCase kFirstBlockCases[] = {
    {"settings after activate()", false, false},
    {"settings with an empty first block", true, false},
    {"settings after reset()", false, true},
};

// A host that passes the settings after activating, before the first frame,
// gets what the tool makes of them from the start, not the state of the
// defaults it was activated with.
TEST(PluginProcessor, SettingsBeforeTheFirstFrameSetTheStartingState) {
    const kit::RichSettings s = firstBlockSettings();
    for (const FirstBlockCase& c : kFirstBlockCases) {
        kit::PluginProcessor p = makeProcessor(kit::Channels::Mono);
        p.activate(48000.0);
        Signals signals(1);
        if (c.reset) {
            signals.run(p, 0, kFrames);
            p.reset();
        }
        const float* none[1] = {signals.in[0].data()};
        float* sink[1] = {signals.out[0].data()};
        setAll(p, s);
        if (c.emptyBlockFirst) p.run(none, sink, 0);
        signals.run(p, 0, kFrames);
        EXPECT_EQ(signals.out[0], hosttest::processDirectly(hosttest::suitedDeliverablePath(), s, 1, signals.in[0]))
            << c.what;
    }
}

// Once a frame has run, a change keeps the running state: the output differs
// from a fresh start with the new settings only through that state.
TEST(PluginProcessor, SettingsAfterTheFirstFrameKeepTheState) {
    const kit::RichSettings s = firstBlockSettings();
    kit::PluginProcessor p = makeProcessor(kit::Channels::Mono);
    p.activate(48000.0);
    toLibraryChain(p);
    Signals signals(1);
    signals.run(p, 0, 1);
    setAll(p, s);
    signals.run(p, 1, kFrames - 1);
    Reference reference(1);
    std::vector<std::vector<float>> expected = signals.in;
    reference.run(kit::Settings{}, expected, 0, 1);
    reference.run(s, expected, 1, kFrames - 1);
    EXPECT_EQ(signals.out[0], expected[0]);
}

// An unconnected input reads as silence; with an unconnected output the other
// channel of a pair still runs as connected; blocks longer than the
// processor's scratch storage.
TEST(PluginProcessor, UnconnectedBuffers) {
    const std::vector<float> silence(kFrames, 0.0f);
    Signals connected(2);
    connected.in[0] = silence;
    kit::PluginProcessor reference = makeProcessor(kit::Channels::LinkedPair);
    connected.run(reference, 0, kFrames);

    Signals signals(2);
    kit::PluginProcessor p = makeProcessor(kit::Channels::LinkedPair);
    const float* inputs[2] = {nullptr, signals.in[1].data()};
    float* outputs[2] = {signals.out[0].data(), signals.out[1].data()};
    p.run(inputs, outputs, kFrames);
    EXPECT_EQ(signals.out, connected.out);

    Signals again(2);
    again.in[0] = silence;
    kit::PluginProcessor q = makeProcessor(kit::Channels::LinkedPair);
    const float* in2[2] = {again.in[0].data(), again.in[1].data()};
    float* out2[2] = {nullptr, again.out[1].data()};
    q.run(in2, out2, kFrames);
    EXPECT_EQ(again.out[1], connected.out[1]);
    EXPECT_EQ(q.meters().inputPeakDb, reference.meters().inputPeakDb);
}

// A build compiled into the program runs as the same build loaded.
TEST(PluginProcessor, CompiledInEntryPoints) {
    const kit::Deliverable loaded = kit::Deliverable::load(hosttest::suitedDeliverablePath());
    kit::PluginProcessor p(kit::Channels::LinkedPair, kit::EntryPoints{loaded.mono(), loaded.stereo()});
    EXPECT_EQ(p.deliverable(), nullptr);
    p.activate(48000.0);
    Signals signals(2);
    signals.run(p, 0, kFrames);
    const kit::Settings s;
    const std::vector<float> expected =
        hosttest::processDirectly(hosttest::suitedDeliverablePath(), s, 2, interleave(signals.in));
    EXPECT_EQ(interleave(signals.out), expected);
    EXPECT_THROW(kit::PluginProcessor(kit::Channels::Mono, kit::EntryPoints{loaded.mono(), nullptr}), kit::LoadError);
}

struct ControlCase {
    const char* what;
    SettingsField field;
    double value;
    double holds;  // the value the control then holds
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const ControlCase kControlCases[] = {
    {"in range", SettingsField::CompKnee, 12.5, 12.5},
    {"NaN ignored", SettingsField::CompRatio, kNaN, kit::defaultOf(SettingsField::CompRatio)},
    {"above the range", SettingsField::CompRatio, 1000.0, 100.0},
    {"below the range", SettingsField::GateFloor, -500.0, -140.0},
    {"time of 0 to the shortest", SettingsField::DetectorAttack, 0.0, kit::kShortestMs},
    {"infinite time to the longest", SettingsField::GateClose, std::numeric_limits<double>::infinity(), 10000.0},
    {"integer rounded", SettingsField::OutputGainSteps, 2.6, 3.0},
    {"integer limited", SettingsField::OutputGainSteps, 99.0, 30.0},
};

TEST(PluginProcessor, ControlsIgnoreNaNAndKeepToTheirRanges) {
    for (const ControlCase& c : kControlCases) {
        kit::PluginProcessor p = makeProcessor(kit::Channels::Mono);
        EXPECT_TRUE(p.set(c.field, c.value)) << c.what;
        EXPECT_EQ(kit::valueOf(p.settings(), c.field), c.holds) << c.what;
        EXPECT_EQ(p.control(kit::indexOf(c.field)), c.holds) << c.what;
    }
}

TEST(PluginProcessor, OnlyPluginControlsCanBeSet) {
    kit::PluginProcessor p = makeProcessor(kit::Channels::Mono);
    EXPECT_FALSE(p.set(SettingsField::SampleRate, 96000.0));
    EXPECT_FALSE(p.set(SettingsField::CurveSize, 16.0));
    EXPECT_FALSE(p.setControl(kit::kAllPluginControlCount, 1.0));
    EXPECT_EQ(p.settings().sampleRate, kit::defaultOf(SettingsField::SampleRate));
    EXPECT_EQ(p.settings().curveSize, kit::defaultOf(SettingsField::CurveSize));
}

// A preset that sets richer values of its own (rhythm-gate: hysteresis,
// hold, the key high-pass), applied over richer controls moved away from
// their defaults: every richer control holds the preset's value, written out
// here by hand (the rest at their documented defaults), every library control
// the preset's, and the blocks after it are the kit's richer chain with
// those values.
TEST(PluginProcessor, PresetSetsEveryPluginControl) {
    // clang-format off
    const std::pair<SettingsField, double> rhythmGate[] = {
        {SettingsField::GateHysteresis, 6.0},   {SettingsField::GateHold, 15.0},
        {SettingsField::KeyHighPassOn, 1.0},    {SettingsField::KeyHighPass, 150.0},
        {SettingsField::KeyLowPassOn, 0.0},     {SettingsField::KeyLowPass, 5000.0},
        {SettingsField::KeyListen, 0.0},        {SettingsField::ExternalKey, 0.0},
        {SettingsField::MakeUp, 0.0},           {SettingsField::Mix, 100.0},
        {SettingsField::Enabled, 1.0},          {SettingsField::GateDetector, 1.0},
        {SettingsField::Lookahead, 0.0}};
    const std::pair<SettingsField, double> elsewhere[] = {
        {SettingsField::GateHysteresis, 1.0},   {SettingsField::GateHold, 400.0},
        {SettingsField::KeyHighPassOn, 0.0},    {SettingsField::KeyHighPass, 900.0},
        {SettingsField::KeyLowPassOn, 1.0},     {SettingsField::KeyLowPass, 1200.0},
        {SettingsField::KeyListen, 1.0},        {SettingsField::ExternalKey, 1.0},
        {SettingsField::MakeUp, -9.0},          {SettingsField::Mix, 30.0},
        {SettingsField::Enabled, 0.0},          {SettingsField::GateDetector, 0.0},
        {SettingsField::Lookahead, 4.0}};
    // clang-format on
    kit::PluginProcessor p = makeProcessor(kit::Channels::Mono);
    p.activate(48000.0);
    for (const auto& [field, value] : elsewhere) EXPECT_TRUE(p.set(field, value)) << kit::nameOf(field);
    const kit::Preset& preset = *kit::findPreset("rhythm-gate");
    p.applyPreset(preset);
    kit::RichSettings want;
    static_cast<kit::Settings&>(want) = preset.settings;
    want.sampleRate = 48000.0;
    for (const auto& [field, value] : rhythmGate) {
        EXPECT_EQ(p.control(kit::indexOf(field)), value) << kit::nameOf(field);
        kit::setValue(want, field, value);
    }
    for (const kit::Control& c : kit::pluginControls()) {
        EXPECT_EQ(p.control(kit::indexOf(c.field)), kit::valueOf(preset.settings, c.field)) << c.symbol;
    }
    EXPECT_EQ(p.latencyFrames(), 0u);
    Signals signals(1);
    signals.run(p, 0, kFrames);
    kit::RichProcessor reference(want);
    std::vector<float> expected = signals.in[0];
    reference.process(expected.data(), expected.data(), kFrames);
    EXPECT_EQ(signals.out[0], expected);
}

// The richer controls, set one block in, and a side-chain key: the samples
// of the kit's richer chain with the same settings from that block on; the
// key low-pass above half a low host rate is held below it.
TEST(PluginProcessor, RicherControlsRunTheRicherChain) {
    for (const kit::Channels channels : {kit::Channels::Mono, kit::Channels::LinkedPair}) {
        const int count = channels == kit::Channels::Mono ? 1 : 2;
        kit::PluginProcessor p = makeProcessor(channels);
        ASSERT_TRUE(p.hasRicherChain());
        p.activate(48000.0);
        kit::RichSettings s;
        kit::RichProcessor reference(s);
        Signals signals(count);
        std::vector<std::vector<float>> expected = signals.in;
        const std::vector<float> key = take(5);
        const float* keys[2] = {key.data(), nullptr};
        const auto runBoth = [&](int from, int frames) {
            const float* inputs[2] = {signals.in[0].data() + from, count > 1 ? signals.in[1].data() + from : nullptr};
            float* outputs[2] = {signals.out[0].data() + from, count > 1 ? signals.out[1].data() + from : nullptr};
            const float* blockKeys[2] = {keys[0] + from, nullptr};
            p.run(inputs, outputs, static_cast<std::uint32_t>(frames), blockKeys);
            if (count == 1) {
                reference.process(expected[0].data() + from, expected[0].data() + from, frames, key.data() + from);
            } else {
                reference.process(expected[0].data() + from, expected[1].data() + from, expected[0].data() + from,
                                  expected[1].data() + from, frames, key.data() + from);
            }
        };
        runBoth(0, 500);
        const std::pair<SettingsField, double> controls[] = {
            {SettingsField::GateHysteresis, 6.0}, {SettingsField::GateHold, 30.0}, {SettingsField::KeyHighPassOn, 1.0},
            {SettingsField::KeyHighPass, 180.0},  {SettingsField::MakeUp, 4.5},    {SettingsField::Mix, 70.0},
            {SettingsField::ExternalKey, 1.0}};
        for (const auto& [field, value] : controls) {
            EXPECT_TRUE(p.set(field, value)) << kit::nameOf(field);
            kit::setValue(s, field, value);
        }
        ASSERT_TRUE(reference.set(s).ok());
        runBoth(500, kFrames - 500);
        for (int c = 0; c < count; ++c) EXPECT_EQ(signals.out[c], expected[c]) << "channel " << c;
    }

    kit::PluginProcessor low = makeProcessor(kit::Channels::Mono);
    low.activate(8000.0);
    EXPECT_TRUE(low.set(SettingsField::KeyLowPassOn, 1.0));
    EXPECT_TRUE(low.set(SettingsField::KeyLowPass, 20000.0));
    Signals signals(1);
    signals.run(low, 0, 256);
    kit::RichSettings s;
    s.sampleRate = 8000.0;
    s.keyLowPassOn = true;
    s.keyLowPassHz = 0.45 * 8000.0;
    kit::RichProcessor reference(s);
    std::vector<float> expected = signals.in[0];
    reference.process(expected.data(), expected.data(), 256);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 256, signals.out[0].begin()));
}

TEST(PluginProcessor, ActivateTakesTheSampleRateOrRefusesIt) {
    kit::PluginProcessor p = makeProcessor(kit::Channels::Mono);
    p.activate(44100.0);
    EXPECT_EQ(p.settings().sampleRate, 44100.0);
    EXPECT_THROW(p.activate(100.0), kit::SettingsError);
    EXPECT_EQ(p.settings().sampleRate, 44100.0);

    // At 44.1 kHz the samples are those of direct calls at 44.1 kHz.
    toLibraryChain(p);
    Signals signals(1);
    signals.run(p, 0, kFrames);
    kit::Settings s;
    s.sampleRate = 44100.0;
    EXPECT_EQ(signals.out[0], hosttest::processDirectly(hosttest::suitedDeliverablePath(), s, 1, signals.in[0]));
}

TEST(PluginProcessor, MetersShowTheLastBlockWithFrames) {
    kit::PluginProcessor p = makeProcessor(kit::Channels::Mono);
    const kit::MeterLevels cleared = p.meters();
    EXPECT_EQ(cleared.inputPeakDb, static_cast<float>(kit::kMeterFloorDb));
    EXPECT_EQ(cleared.envelopePeakDb, static_cast<float>(kit::kMeterFloorDb));
    EXPECT_EQ(cleared.gainDb, 0.0f);
    EXPECT_EQ(cleared.gateLevelDb, static_cast<float>(kit::kMeterFloorDb));

    std::vector<float> half(512, 0.5f), out(512);
    const float* in[1] = {half.data()};
    float* outs[1] = {out.data()};
    p.run(in, outs, 512);
    const kit::MeterLevels loud = p.meters();
    EXPECT_NEAR(loud.inputPeakDb, -6.0206, 1e-3);
    EXPECT_LT(loud.envelopePeakDb, loud.inputPeakDb + 1e-3f);
    EXPECT_GT(loud.envelopePeakDb, -7.0f);
    EXPECT_LT(loud.gainDb, 0.0f);  // compressed
    EXPECT_NEAR(loud.gateLevelDb, -6.0206, 1e-3);  // the gate hears the steady level

    p.run(in, outs, 0);  // a block without frames leaves them
    EXPECT_EQ(p.meters().inputPeakDb, loud.inputPeakDb);

    std::vector<float> silence(512, 0.0f);
    in[0] = silence.data();
    p.run(in, outs, 512);  // cleared after each block: silence shows the floor
    EXPECT_EQ(p.meters().inputPeakDb, static_cast<float>(kit::kMeterFloorDb));

    p.reset();
    EXPECT_EQ(p.meters().gainDb, 0.0f);
    EXPECT_EQ(p.meters().gateLevelDb, static_cast<float>(kit::kMeterFloorDb));
}

}  // namespace
