// gatecomp process with the richer chain's settings and a key file: the
// tool's output equals the host kit's RichProcessor on the same samples and
// settings, bit for bit; a key file that does not fit the input is refused
// with a message that names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "gatecomp/rich_chain.h"
#include "support/audio_files.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

namespace kit = gatecomp::kit;
using namespace hosttest;

namespace {

// Used both for the files and for the settings of the expected run. The rate.wav fixture below
// differs from it on purpose.
constexpr int kRate = 44100;
constexpr int kFrames = 22050;
constexpr std::int32_t kBlock = 256;  // the tool's default

// The kit's richer chain over interleaved frames in blocks of kBlock; the
// key padded with silence to the input's length.
template <class Sample>
std::vector<Sample> processRich(const kit::RichSettings& s, int channels, const std::vector<Sample>& in,
                                std::vector<Sample> key = {}, int keyChannels = 0) {
    // Made once per call and kept across the blocks, so its state runs on through the whole take
    // as it must in the tool.
    kit::RichProcessor p(s);
    const std::size_t frames = in.size() / static_cast<std::size_t>(channels);
    // The key is a copy, so padding it leaves the caller's samples alone. For 22050 input frames
    // and a key of 11025, it appends 11025 silent frames, and without it the later blocks would
    // read past the key's end.
    if (keyChannels) key.resize(frames * static_cast<std::size_t>(keyChannels), Sample{});
    std::vector<Sample> out(in.size());
    for (std::size_t at = 0; at < frames; at += kBlock) {
        // The last block is shorter when the length is no multiple of 256: for 22050 frames it
        // starts at 22016 and has 34.
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(kBlock, frames - at));
        // The position counts frames, while the buffers hold interleaved samples, so each offset
        // is multiplied by its own channel count. At frame 256 a pair starts at sample 512 and its
        // one-channel key at 256.
        p.processInterleaved(channels, in.data() + at * channels, out.data() + at * channels, n,
                             keyChannels ? key.data() + at * keyChannels : nullptr, keyChannels);
    }
    return out;
}

// Floats are compared by their bits, so 0.0 and -0.0 differ and equal NaN patterns match. The size
// test comes first because std::equal takes the second range to be as long as the first.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](float x, float y) { return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y); });
}

// These options and richSettings() state the same values twice, once for the tool and once for the
// kit. A change to one needs the same change to the other.
const std::vector<std::string> kRichOptions = {"--gate-hysteresis", "6",    "--gate-hold",     "40",
                                               "--key-high-pass",   "150",  "--key-low-pass",  "6000",
                                               "--make-up",         "3.5",  "--mix",           "80"};

kit::RichSettings richSettings() {
    kit::RichSettings s;
    s.sampleRate = kRate;
    s.gateHysteresisDb = 6;
    s.gateHoldMs = 40;
    // The settings hold a switch beside each filter's frequency. On the command line the frequency
    // alone turns the filter on, so both have to be set here.
    s.keyHighPassOn = s.keyLowPassOn = true;
    s.keyHighPassHz = 150;
    s.keyLowPassHz = 6000;
    s.makeUpDb = 3.5;
    s.mixPercent = 80;
    return s;
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Float and 16-bit, mono and a pair: every extra setting through its option.
TEST(ProcessRich, ExtraSettingsMatchTheKitsRichProcessor) {
    for (const int channels : {1, 2}) {
        ScratchDir dir;
        const std::vector<float> take = makeTake(kFrames, channels, kRate);
        writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, channels, kRate, take);
        writeFile(dir / "in16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, kRate, toInt16(take));
        // Left without --quiet so that the summary can be searched for the richer chain. The
        // 16-bit run below needs no summary.
        const ToolResult f = runTool(with({"process", "in.wav", "out.wav"}, kRichOptions), dir.path());
        ASSERT_EQ(f.exitCode, 0) << f.err;
        EXPECT_NE(f.out.find("richer chain"), std::string::npos) << f.out;
        // The expected samples are computed from the file as read back, so both sides start from
        // the stored values.
        EXPECT_TRUE(sameBits(readFloat(dir / "out.wav"), processRich(richSettings(), channels, readFloat(dir / "in.wav"))))
            << channels << " channels, float";
        const ToolResult i = runTool(with({"process", "in16.wav", "out16.wav", "--quiet"}, kRichOptions), dir.path());
        ASSERT_EQ(i.exitCode, 0) << i.err;
        EXPECT_EQ(readInt16(dir / "out16.wav"), processRich(richSettings(), channels, readInt16(dir / "in16.wav")))
            << channels << " channels, 16-bit";
    }
}

// A key shorter than the input (the rest is silence): mono, and a pair keyed
// from one channel and from two; key listen writes the filtered key.
TEST(ProcessRich, KeyFileIsWhatTheDetectorHears) {
    struct KeyCase {
        int channels, keyChannels;
        std::vector<std::string> options;
    };
    const KeyCase cases[] = {{1, 1, {}}, {2, 1, {}}, {2, 2, {}}, {1, 1, {"--key-listen", "--key-high-pass", "200"}}};
    for (const KeyCase& c : cases) {
        ScratchDir dir;
        const std::vector<float> take = makeTake(kFrames, c.channels, kRate);
        // Half the input's length, with a seed of its own so that the key is a different signal
        // from the take.
        const std::vector<float> key = makeTake(kFrames / 2, c.keyChannels, kRate, 11);
        writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, c.channels, kRate, take);
        writeFile(dir / "key.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, c.keyChannels, kRate, key);
        const ToolResult r =
            runTool(with({"process", "in.wav", "out.wav", "--key", "key.wav", "--quiet"}, c.options), dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        kit::RichSettings s;
        s.sampleRate = kRate;
        s.externalKey = true;
        // Any options at all are taken to be those of the key listen row. A new row with other
        // options needs its own translation here.
        if (!c.options.empty()) {
            s.keyListen = s.keyHighPassOn = true;
            s.keyHighPassHz = 200;
        }
        const std::vector<float> expected =
            processRich(s, c.channels, readFloat(dir / "in.wav"), readFloat(dir / "key.wav"), c.keyChannels);
        EXPECT_TRUE(sameBits(readFloat(dir / "out.wav"), expected)) << c.channels << "/" << c.keyChannels;
        // A control run: the same settings without the key must give other samples. Otherwise the
        // check above would also pass for a tool that ignores the key file.
        kit::RichSettings unkeyed = s;
        unkeyed.externalKey = false;
        EXPECT_FALSE(sameBits(expected, processRich(unkeyed, c.channels, readFloat(dir / "in.wav"))))
            << "the key changes nothing: the fixture shows no fault";
    }
}

TEST(ProcessRich, RefusedKeysAndBuilds) {
    ScratchDir dir;
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kRate, makeTake(kFrames, 1, kRate));
    // One frame more than the input, 22051 against 22050, which tests the limit itself.
    writeFile(dir / "long.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kRate, makeTake(kFrames + 1, 1, kRate));
    writeFile(dir / "rate.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, makeTake(kFrames, 1, 48000));
    writeFile(dir / "pair.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kRate, makeTake(kFrames, 2, kRate));
    // The failure messages read args[0] and args[1], so each row needs at least two arguments.
    struct Refusal {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // The exit status is 1 where the key file cannot be used and 2 where the options themselves
    // are refused.
    const Refusal refusals[] = {
        {{"--key", "long.wav"}, 1, "longer than the input"},
        {{"--key", "rate.wav"}, 1, "sample rate is 48000 Hz"},
        {{"--key", "pair.wav"}, 1, "give a one-channel key"},
        {{"--key", "missing.wav"}, 1, "missing.wav"},
        {{"--mix", "50", "--build", "2/GENERIC"}, 2, "leave out --build"},
        {{"--gate-hysteresis", "30"}, 2, "--gate-hysteresis 30: the gate hysteresis must be between 0 and 20 dB"},
        {{"--key-high-pass", "off", "--key-low-pass", "30000"}, 2, "--key-low-pass 30000"},
    };
    for (const Refusal& r : refusals) {
        const ToolResult t = runTool(with({"process", "in.wav", "out.wav"}, r.args), dir.path());
        EXPECT_EQ(t.exitCode, r.exitCode) << r.args[0] << " " << r.args[1] << ": " << t.err;
        EXPECT_NE(t.err.find(r.message), std::string::npos) << t.err;
        // The rows share one directory, so this shows something about a row only as long as no
        // earlier row has left an out.wav.
        EXPECT_FALSE(exists(dir / "out.wav")) << r.args[1];
    }
    // The input serves as its own key, so length, rate and channels fit and the refusal can only
    // come from combining --key with -o.
    const ToolResult batch = runTool({"process", "in.wav", "-o", "outs", "--key", "in.wav"}, dir.path());
    EXPECT_EQ(batch.exitCode, 2) << batch.err;
    EXPECT_NE(batch.err.find("not with -o DIR"), std::string::npos) << batch.err;
}

// A batch runs the richer chain on every file.
TEST(ProcessRich, BatchRunsTheRicherChain) {
    ScratchDir dir;
    writeFile(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kRate, makeTake(kFrames, 1, kRate));
    // A pair beside a mono file, with another seed, so the two jobs differ in channel count and
    // content. Mixing up their state or outputs would show in the comparison.
    writeFile(dir / "b.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kRate, makeTake(kFrames, 2, kRate, 3));
    const ToolResult r = runTool(with({"process", "a.wav", "b.wav", "-o", "outs", "-j", "2", "--quiet"}, kRichOptions),
                                 dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each output is checked against a fresh processor run on its own input, so a file's result
    // must not depend on the other file in the batch.
    for (const auto& [name, channels] : {std::pair{"a.wav", 1}, std::pair{"b.wav", 2}}) {
        EXPECT_TRUE(sameBits(readFloat(dir / (std::string("outs/") + name)), processRich(richSettings(), channels, readFloat(dir / name))))
            << name;
    }
}

}  // namespace
