// gatecomp process on real file work: batches with -o DIR and -j, standard
// input and output, outputs through symbolic links, the formats beyond WAV,
// FLAC and AIFF, and bit-depth reduction (clipped, dithered at 16 bits).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "direct_call.h"
#include "gatecomp/host_kit.h"
#include "support/audio_files.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

namespace kit = gatecomp::kit;
using namespace hosttest;

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 9600;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The library's default settings, which the tool's runs below take with
// --preset library, so that their output is the deliverable's.
kit::Settings defaults() {
    kit::Settings s;
    s.sampleRate = kRate;
    return s;
}

std::vector<std::int16_t> take16(unsigned seed = 7) { return toInt16(makeTake(kFrames, 1, kRate, seed)); }

void writeTake16(const std::string& path, unsigned seed = 7) {
    writeFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, take16(seed));
}

// A directory of takes with one that is not audio among them: the good ones
// are written under their relative paths, the bad one is named, the exit
// status says that one failed.
TEST(Batch, GoesOnPastAFileThatFails) {
    ScratchDir dir;
    mkdir((dir / "takes").c_str(), 0755);
    mkdir((dir / "takes/day2").c_str(), 0755);
    writeTake16(dir / "takes/a.wav", 1);
    writeTake16(dir / "takes/day2/b.wav", 2);
    writeFile(dir / "takes/day2/c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, kRate, take16(3));
    writeBytes(dir / "takes/broken.wav", "RIFF and nothing else");
    writeBytes(dir / "takes/notes.txt", "not looked at");
    writeTake16(dir / "single.wav", 4);

    const ToolResult r = runTool(
        {"process", "takes", "single.wav", "-o", "out", "-j", "3", "--preset", "library", "--quiet"}, dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "gatecomp: takes/broken.wav")) << r.err;
    EXPECT_TRUE(contains(r.err, "1 of 5 inputs failed: takes/broken.wav")) << r.err;
    EXPECT_FALSE(exists(dir / "out/broken.wav"));
    EXPECT_FALSE(exists(dir / "out/notes.txt"));
    const std::string deliverable = suitedDeliverablePath();
    EXPECT_EQ(readInt16(dir / "out/a.wav"), processDirectly(deliverable, defaults(), 1, take16(1)));
    EXPECT_EQ(readInt16(dir / "out/day2/b.wav"), processDirectly(deliverable, defaults(), 1, take16(2)));
    EXPECT_EQ(infoOf(dir / "out/day2/c.flac").format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(readInt16(dir / "out/day2/c.flac"), processDirectly(deliverable, defaults(), 1, take16(3)));
    EXPECT_EQ(readInt16(dir / "out/single.wav"), processDirectly(deliverable, defaults(), 1, take16(4)));

    // Again into the same directory with another format: the earlier outputs
    // inside the input directory are not taken as inputs.
    const ToolResult again =
        runTool({"process", ".", "-o", "flac", "--format", "flac", "--no-progress"}, dir.path());
    EXPECT_EQ(again.exitCode, 1) << again.err;
    EXPECT_TRUE(exists(dir / "flac/takes/day2/b.flac"));
    EXPECT_TRUE(exists(dir / "flac/out/a.flac"));
    EXPECT_FALSE(exists(dir / "flac/flac"));
    EXPECT_TRUE(contains(again.out, "takes/a.wav -> flac/takes/a.flac")) << again.out;
}

// Standard input to standard output, in a format that needs to seek (WAV
// header sizes, FLAC's summary), and a reader that stops early.
TEST(Pipes, StandardInputToStandardOutput) {
    ScratchDir dir;
    writeTake16(dir / "in.wav");
    const ToolResult r =
        runShell("cat in.wav | \"$1\" process - - --format flac --preset library > out.flac", dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "standard input -> standard output")) << r.err;  // the summary, on stderr
    EXPECT_EQ(infoOf(dir / "out.flac").format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(readInt16(dir / "out.flac"), processDirectly(suitedDeliverablePath(), defaults(), 1, take16()));

    // The input's format when none is given.
    const ToolResult same = runShell("\"$1\" process - - --preset library --quiet < in.wav > same.wav", dir.path());
    ASSERT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(readInt16(dir / "same.wav"), readInt16(dir / "out.flac"));

    // The reader takes a few bytes and goes: an error, no hang.
    writeFile(dir / "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, toInt16(makeTake(kRate * 20, 1, kRate)));
    const ToolResult closed = runShell("\"$1\" process long.wav - --quiet | head -c 10 > /dev/null; exit 0", dir.path());
    EXPECT_TRUE(contains(closed.err, "standard output was closed before all of the audio was written")) << closed.err;
}

// A WAV file behind ID3v2 tags, as some programs write them: the tool reads
// the WAV file behind the tags, whole, from a file as from a pipe. (It once
// read the samples short by the tags' length.)
TEST(Tags, WavBehindId3Tags) {
    // A tag header: "ID3", version, revision, flags, size of the rest as
    // four 7-bit bytes; then that many bytes (here padding).
    const auto tag = [](char version, char flags, int rest) {
        std::string t = std::string("ID3") + version + '\0' + flags;
        for (int shift = 21; shift >= 0; shift -= 7) t += static_cast<char>((rest >> shift) & 0x7F);
        return t + std::string(static_cast<std::size_t>(rest), '\0') + (flags & 0x10 ? std::string(10, 'F') : "");
    };
    struct Case {
        const char* what;
        std::string tags;
    } cases[] = {
        {"one ID3v2.3 tag", tag(3, 0, 65)},
        {"a tag of 300 bytes and a second one", tag(4, 0, 300) + tag(3, 0, 7)},
        {"an ID3v2.4 tag with a footer", tag(4, 0x10, 20)},
        // A damaged size: the top bit of a size byte set. libsndfile counts
        // each byte's low 7 bits, and so does the tool.
        {"a tag whose size has a byte's top bit set", [&] {
             std::string t = tag(4, 0, 35);
             t[7] = static_cast<char>(0x80);
             return t;
         }()},
        {"a tag of revision 0xFF", [&] {
             std::string t = tag(3, 0, 35);
             t[4] = static_cast<char>(0xFF);
             return t;
         }()},
    };
    ScratchDir dir;
    writeTake16(dir / "plain.wav");
    const std::vector<std::int16_t> expected = processDirectly(suitedDeliverablePath(), defaults(), 1, take16());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(dir / "tagged.wav", c.tags + readBytes(dir / "plain.wav"));
        const ToolResult file =
            runTool({"process", "tagged.wav", "out.wav", "--preset", "library", "--quiet"}, dir.path());
        ASSERT_EQ(file.exitCode, 0) << file.err;
        EXPECT_EQ(readInt16(dir / "out.wav"), expected);
        const ToolResult pipe =
            runShell("cat tagged.wav | \"$1\" process - piped.wav --preset library --quiet", dir.path());
        ASSERT_EQ(pipe.exitCode, 0) << pipe.err;
        EXPECT_EQ(readInt16(dir / "piped.wav"), expected);
        // The same cut short: the WAV header behind the tags is read for
        // its length.
        const std::string whole = c.tags + readBytes(dir / "plain.wav");
        writeBytes(dir / "cut.wav", whole.substr(0, whole.size() - 1000));
        const ToolResult cut = runTool({"process", "cut.wav", "cut-out.wav", "--quiet"}, dir.path());
        EXPECT_EQ(cut.exitCode, 1) << "a cut file was processed: " << cut.err;
        EXPECT_NE(cut.err.find("cut.wav ends after "), std::string::npos) << cut.err;
    }
}

// An output name that is a symbolic link: the file it points to is replaced,
// the link stays; a link that leads nowhere yet creates the file.
TEST(OutputLinks, WriteThroughToTheTarget) {
    ScratchDir dir;
    writeTake16(dir / "in.wav");
    mkdir((dir / "store").c_str(), 0755);
    writeBytes(dir / "store/take.wav", "the old take");
    ASSERT_EQ(symlink("store/take.wav", (dir / "link.wav").c_str()), 0);
    ASSERT_EQ(symlink("store/new.wav", (dir / "dangling.wav").c_str()), 0);
    for (const char* name : {"link.wav", "dangling.wav"}) {
        const ToolResult r = runTool({"process", "in.wav", name, "--preset", "library", "--quiet"}, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        struct stat st {};
        ASSERT_EQ(lstat((dir / name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name << " is no longer a link";
    }
    const auto expected = processDirectly(suitedDeliverablePath(), defaults(), 1, take16());
    EXPECT_EQ(readInt16(dir / "store/take.wav"), expected);
    EXPECT_EQ(readInt16(dir / "store/new.wav"), expected);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"in.wav", "store", "link.wav", "dangling.wav"}));
}

// MP3, Ogg Vorbis and Opus in and out; a lossy input keeps its format.
TEST(Formats, LossyFormatsReadAndWritten) {
    ScratchDir dir;
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kRate, makeTake(kRate, 2, kRate));
    const struct {
        const char* name;
        int format;
    } outputs[] = {{"out.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
                   {"out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                   {"out.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS}};
    for (const auto& o : outputs) {
        const ToolResult r = runTool({"process", "in.wav", o.name, "--quiet"}, dir.path());
        ASSERT_EQ(r.exitCode, 0) << o.name << ": " << r.err;
        EXPECT_EQ(infoOf(dir / o.name).format, o.format) << o.name;
        // And back in: the output keeps the input's format; --format flac
        // gives 24-bit FLAC.
        const std::string again = std::string("again-") + o.name;
        const ToolResult back = runTool({"process", o.name, again, "--quiet"}, dir.path());
        ASSERT_EQ(back.exitCode, 0) << again << ": " << back.err;
        EXPECT_EQ(infoOf(dir / again).format, o.format) << again;
    }
    const ToolResult flac = runTool({"process", "out.ogg", "-", "--format", "flac", "--quiet"}, dir.path());
    ASSERT_EQ(flac.exitCode, 0) << flac.err;
    writeBytes(dir / "from-ogg.flac", flac.out);
    EXPECT_EQ(infoOf(dir / "from-ogg.flac").format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
}

// Float results into 16 bits: clipped at full scale (never wrapped) and
// counted; TPDF dither by default, plain rounding with --no-dither.
TEST(BitReduction, ClipsCountsAndDithers) {
    ScratchDir dir;
    std::vector<float> loud(kFrames);
    for (int i = 0; i < kFrames; ++i) loud[i] = 0.9f * static_cast<float>(std::sin(i * 0.05));
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kRate, loud);
    kit::Settings s = defaults();
    s.outputGainSteps = 2;  // +12 dB: far past full scale
    const std::vector<float> expected = processDirectly(suitedDeliverablePath(), s, 1, loud);

    for (const bool dither : {true, false}) {
        std::vector<std::string> args{"process",       "in.wav", "out.wav",  "--bits", "16",
                                      "--output-gain", "12",     "--preset", "library"};
        if (!dither) args.push_back("--no-dither");
        const ToolResult r = runTool(args, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(contains(r.out, dither ? "(TPDF dither)" : "(rounded, no dither)")) << r.out;
        const std::vector<std::int16_t> got = readInt16(dir / "out.wav");
        ASSERT_EQ(got.size(), expected.size());
        long clipped = 0, differ = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const double exact = expected[i] * 32768.0;
            if (exact >= 32767.5 || exact < -32768.5) {
                ++clipped;
                EXPECT_EQ(got[i], exact > 0 ? 32767 : -32768) << "sample " << i << " wrapped";
            } else {
                EXPECT_LE(std::fabs(got[i] - exact), dither ? 1.5 : 0.5) << "sample " << i;
                differ += got[i] != static_cast<std::int16_t>(std::floor(exact + 0.5));
            }
        }
        ASSERT_GT(clipped, 0);
        EXPECT_TRUE(contains(r.err, std::to_string(clipped) + " samples above full scale were clipped")) << r.err;
        if (dither) EXPECT_GT(differ, 0) << "no dither";
        else EXPECT_EQ(differ, 0);
    }
}

}  // namespace
