// gatecomp process end to end: small generated files (16-bit and float, mono
// and stereo, WAV, FLAC and AIFF) through the tool, compared bit for bit with
// a direct call of the same deliverable on the same samples and settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "direct_call.h"
#include "gatecomp/host_kit.h"
#include "gatecomp/presets.h"
#include "gatecomp/rich_chain.h"
#include "support/audio_files.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

namespace kit = gatecomp::kit;
using namespace hosttest;

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 22050;  // half a second

// This is the sample type the input file is written with. Int16 also selects the 16-bit
// comparison, while Float and Pcm24 input both go through the float path.
enum class Encoding { Int16, Float, Pcm24 };

struct Case {
    const char* name;
    const char* inName;
    int inFormat;
    Encoding encoding;
    int channels;
    const char* outName;
    int expectedOutFormat;
    // The same list goes to the tool and to settingsOf, which understands only kAllSettings as a
    // block and "--output-gain". A new case with another option that changes the sound needs
    // settingsOf extended, or the direct call runs with different settings.
    std::vector<std::string> options;
    // The deliverable the options select (null target: the suited one).
    int line;
    const char* target;
};

// Settings other than the defaults, set through every settings option.
const std::vector<std::string> kAllSettings = {
    "--threshold", "-30", "--ratio", "8", "--knee", "0", "--attack", "1", "--release", "300",
    "--detector-attack", "0.00001", "--detector-release", "30", "--gate-threshold", "-45", "--gate-floor", "-90",
    "--gate-open", "0.00001", "--gate-close", "20", "--curve-size", "256"};

kit::Settings settingsOf(const std::vector<std::string>& options) {
    kit::Settings s;
    // The block is recognised only at the front of the list, so a case must put kAllSettings
    // before its other options. The size check comes first because std::equal would read past the
    // end of a shorter list.
    if (options.size() >= kAllSettings.size() && std::equal(kAllSettings.begin(), kAllSettings.end(), options.begin())) {
        s.compThresholdDb = -30;
        s.compRatio = 8;
        s.compKneeDb = 0;
        s.compAttackMs = 1;
        s.compReleaseMs = 300;
        // The command line spells this value 0.00001; the comparison relies on that text and the
        // constant meaning the same time.
        s.detectorAttackMs = kit::kShortestMs;
        s.detectorReleaseMs = 30;
        s.gateThresholdDb = -45;
        s.gateFloorDb = -90;
        s.gateOpenMs = kit::kShortestMs;
        s.gateCloseMs = 20;
        s.curveSize = 256;
    }
    // Writing the bound as i + 1 keeps it correct for an empty list, where size() - 1 would wrap
    // around to a huge number.
    for (std::size_t i = 0; i + 1 < options.size(); ++i) {
        // The option is in dB and the field in steps of 6 dB, so "6" becomes 6 / 6 = 1.
        if (options[i] == "--output-gain") s.outputGainSteps = std::stoi(options[i + 1]) / 6;
    }
    // No option gives the rate: the tool takes it from the input file, so the direct call has to
    // be told the rate the file was written with.
    s.sampleRate = kRate;
    return s;
}

// The first list is taken by value, so appending leaves shared constants such as kAllSettings
// unchanged. Its entries stay in front, where settingsOf looks for them.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// On the build the kit picks, the tool runs the richer chain: its library
// chain gives the deliverable's output (with --build the tool takes that
// chain by itself).
const std::vector<std::string> kLibraryChain = {"--preset", "library"};

// The rows vary container, sample type, channels, block size and build. Without "--bits" the
// output keeps the input's sample type, except that float input to FLAC, which stores integers
// only, becomes 24-bit. Builds are written both as "2/GENERIC" and as "line1/pentium4", so both
// spellings are exercised.
const Case kCases[] = {
    {"wav16_mono_suited", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Encoding::Int16, 1, "out.wav",
     SF_FORMAT_WAV | SF_FORMAT_PCM_16, kLibraryChain, 0, nullptr},
    {"wav16_stereo_x87_block1", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Encoding::Int16, 2, "out.wav",
     SF_FORMAT_WAV | SF_FORMAT_PCM_16, {"--build", "2/GENERIC", "--block", "1"}, 2, "GENERIC"},
    {"flac16_stereo_output_gain", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, Encoding::Int16, 2, "out.flac",
     SF_FORMAT_FLAC | SF_FORMAT_PCM_16, {"--output-gain", "6", "--build", "line1/pentium4", "--wrap-16-bit"}, 1,
     "PENTIUM4"},
    {"float_wav_mono_all_settings", "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, Encoding::Float, 1, "out.wav",
     SF_FORMAT_WAV | SF_FORMAT_FLOAT, with(kAllSettings, {"--build", "3/PENTIUM4"}), 3, "PENTIUM4"},
    {"float_aiff_stereo_x87sse_block4096", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, Encoding::Float, 2,
     "out.aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, {"--block", "4096", "--build", "1/PENTIUM3"}, 1, "PENTIUM3"},
    {"pcm24_wav_stereo_keeps_24_bits", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, Encoding::Pcm24, 2, "out.wav",
     SF_FORMAT_WAV | SF_FORMAT_PCM_24, kLibraryChain, 0, nullptr},
    {"pcm24_wav_stereo_to_float_wav", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, Encoding::Pcm24, 2, "out.wav",
     SF_FORMAT_WAV | SF_FORMAT_FLOAT, with({"--bits", "float"}, kLibraryChain), 0, nullptr},
    {"float_aiff_stereo_to_w64_by_format", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, Encoding::Float, 2, "out.w64",
     SF_FORMAT_W64 | SF_FORMAT_FLOAT, with({"--format", "w64"}, kLibraryChain), 0, nullptr},
    {"wav16_mono_to_caf", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Encoding::Int16, 1, "out.caf",
     SF_FORMAT_CAF | SF_FORMAT_PCM_16, kLibraryChain, 0, nullptr},
    {"float_wav_mono_to_flac24", "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, Encoding::Float, 1, "out.flac",
     SF_FORMAT_FLAC | SF_FORMAT_PCM_24, {"--build", "3/GENERIC"}, 3, "GENERIC"},
};

class ProcessEndToEnd : public testing::TestWithParam<Case> {};

TEST_P(ProcessEndToEnd, MatchesADirectCallOfTheSameDeliverable) {
    const Case& c = GetParam();
    ScratchDir dir;
    const std::vector<float> take = makeTake(kFrames, c.channels, kRate);
    // 16-bit files are written from 16-bit samples. The other two are written from floats, which a
    // 24-bit file rounds as it stores them.
    if (c.encoding == Encoding::Int16) {
        writeFile(dir / c.inName, c.inFormat, c.channels, kRate, toInt16(take));
    } else {
        writeFile(dir / c.inName, c.inFormat, c.channels, kRate, take);
    }
    // Taken before the run, to show afterwards that the tool left its input untouched.
    const std::string inBytes = readBytes(dir / c.inName);

    const ToolResult r = runTool(with({"process", c.inName, c.outName, "--quiet"}, c.options), dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const FileInfo info = infoOf(dir / c.outName);
    EXPECT_EQ(info.format, c.expectedOutFormat);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.sampleRate, kRate);
    EXPECT_EQ(readBytes(dir / c.inName), inBytes) << "the input changed";
    // The exact set of names also catches a temporary file left behind after a successful run.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{c.inName, c.outName}));

    const std::string deliverable = c.target ? deliverablePath(c.line, c.target) : suitedDeliverablePath();
    const kit::Settings settings = settingsOf(c.options);
    // Input type decides first, then the output's: float input written to 24-bit FLAC takes the
    // second branch, 24-bit input written as float the third. In each, the direct call is fed from
    // the file read back rather than from the generated take, so it starts from the same stored,
    // possibly rounded, samples as the tool.
    if (c.encoding == Encoding::Int16) {
        const std::vector<std::int16_t> expected =
            processDirectly(deliverable, settings, c.channels, readInt16(dir / c.inName));
        EXPECT_EQ(readInt16(dir / c.outName), expected);
    } else if ((c.expectedOutFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24) {
        // Float results stored as 24-bit integers: equal to the direct call's
        // results rounded to 24 bits (and clipped to full scale).
        const std::vector<float> expected =
            processDirectly(deliverable, settings, c.channels, readFloat(dir / c.inName));
        const std::vector<float> got = readFloat(dir / c.outName);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // One 24-bit step is 1 / 2^23, so rounding to the nearest is off by at most half of
            // that, about 6e-8; the 1e-12 leaves room for the arithmetic of the comparison.
            ASSERT_NEAR(got[i], std::clamp(expected[i], -1.0f, 1.0f), 0.5 / (1 << 23) + 1e-12) << "sample " << i;
        }
    } else {
        const std::vector<float> expected =
            processDirectly(deliverable, settings, c.channels, readFloat(dir / c.inName));
        const std::vector<float> got = readFloat(dir / c.outName);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Comparing the bits tells -0 from +0, which == does not. The assertion stops at the
            // first difference instead of printing thousands.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(expected[i]))
                << "sample " << i;
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// which binds the name field of every row.
INSTANTIATE_TEST_SUITE_P(Files, ProcessEndToEnd, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The same file through a deliverable given by path, and overwriting an
// existing output.
TEST(ProcessEndToEnd, LibraryByPathAndOverwrite) {
    ScratchDir dir;
    const std::vector<std::int16_t> take = toInt16(makeTake(kFrames, 1, kRate));
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, take);
    // The old content is not audio, so reading the result back works only if the tool replaced the
    // file completely.
    writeBytes(dir / "out.wav", "an older file");
    const std::string library = deliverablePath(2, "ATHLON4");
    // Run without "--quiet", because the report it prints is searched below for the deliverable's
    // name.
    const ToolResult r = runTool({"process", "in.wav", "out.wav", "--library", library}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("deliverable    line2/ATHLON4"), std::string::npos) << r.out;
    kit::Settings s;
    s.sampleRate = kRate;
    // The take can be passed directly here: 16-bit samples come back from a 16-bit WAV unchanged.
    EXPECT_EQ(readInt16(dir / "out.wav"), processDirectly(library, s, 1, take));
}

// Every preset, with an option given after it overriding one of its values
// and the other values the preset's.
TEST(ProcessEndToEnd, PresetsWithAnOverride) {
    ScratchDir dir;
    const std::vector<std::int16_t> take = toInt16(makeTake(kFrames, 1, kRate));
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, take);
    const std::string library = deliverablePath(3, "PENTIUM4");
    for (const kit::Preset& preset : kit::allPresets()) {
        const std::string name(preset.name);
        // Presets that use the richer chain's own steps cannot be matched by a bare deliverable,
        // so they are compared with the kit's processor; the others go on to the library
        // comparison below.
        if (!kit::extraStepsNeutral(preset.settings, false)) {
            // The richer chain runs the build the kit picks: against the
            // kit's RichProcessor, block by block as the tool calls it.
            const ToolResult r = runTool(
                {"process", "in.wav", "out.wav", "--preset", name, "--gate-close", "7", "--quiet"}, dir.path());
            ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
            kit::RichSettings s = preset.settings;
            // The changes are made on a copy before the processor is built, since it takes its
            // settings at construction.
            s.gateCloseMs = 7;
            s.sampleRate = kRate;
            kit::RichProcessor rich(s);
            std::vector<std::int16_t> expected(take.size());
            // One processor serves all blocks, so its state carries over from block to block. With
            // 22050 mono samples there are 86 full blocks (22016 samples) and a last one of 34.
            for (std::size_t at = 0; at < take.size(); at += 256) {
                const auto n = static_cast<std::int32_t>(std::min<std::size_t>(256, take.size() - at));
                rich.process(take.data() + at, expected.data() + at, n);
            }
            EXPECT_EQ(readInt16(dir / "out.wav"), expected) << name;
            continue;
        }
        const ToolResult r = runTool(
            {"process", "in.wav", "out.wav", "--preset", name, "--gate-close", "7", "--library", library, "--quiet"},
            dir.path());
        ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
        // This keeps only the library's own settings. Nothing audible is lost, because this point
        // is reached only when the preset's extra steps are neutral.
        kit::Settings s = preset.settings;
        s.gateCloseMs = 7;
        s.sampleRate = kRate;
        EXPECT_EQ(readInt16(dir / "out.wav"), processDirectly(library, s, 1, take)) << name;
    }
}

}  // namespace
