// What the tool does with bad input: a message naming the problem, a
// non-zero exit, no output file (nor a temporary one), an untouched input
// and an untouched older file under the output's name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <string>
#include <vector>

#include "support/audio_files.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

using namespace hosttest;

namespace {

constexpr int kRate = 48000;

// The files every case starts with.
void populate(const ScratchDir& dir) {
    const std::vector<float> mono = makeTake(4800, 1, kRate);
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, toInt16(mono));
    writeFile(dir / "three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, kRate, toInt16(makeTake(4800, 3, kRate)));
    writeFile(dir / "in.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, kRate, toInt16(mono));
    writeFile(dir / "ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, kRate, toInt16(mono));
    writeFile(dir / "slow.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 500, toInt16(mono));
    writeFile(dir / "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, std::vector<std::int16_t>{});
    writeBytes(dir / "notes.wav", "these are not samples\n");
    mkdir((dir / "folder.wav").c_str(), 0755);
    writeBytes(dir / "old.wav", "an older file under the output's name");
}

struct Case {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
};

const Case kCases[] = {
    // Files.
    {"missing input", {"process", "nothere.wav", "out.wav"}, 1, "cannot open nothere.wav: No such file or directory"},
    {"input is a directory", {"process", "folder.wav", "out.wav"}, 1, "folder.wav: it is a directory"},
    {"not audio", {"process", "notes.wav", "out.wav"}, 1, "cannot read notes.wav as a WAV, FLAC or AIFF file"},
    {"unsupported container", {"process", "in.au", "out.wav"}, 1, "gatecomp reads WAV, FLAC and AIFF"},
    {"unsupported encoding", {"process", "ulaw.wav", "out.wav"}, 1, "convert it first"},
    {"no samples", {"process", "empty.wav", "out.flac"}, 1, "empty.wav holds no samples"},
    {"three channels", {"process", "three.wav", "out.wav"}, 1, "three.wav has 3 channels"},
    {"sample rate out of range", {"process", "slow.wav", "out.wav"}, 1, "slow.wav: sample rate 500 Hz"},
    {"output is the input", {"process", "in.wav", "in.wav"}, 2, "is the input file"},
    {"output is the input by another name", {"process", "in.wav", "./in.wav"}, 2, "is the input file"},
    {"output is a directory", {"process", "in.wav", "folder.wav"}, 1, "folder.wav: it is a directory"},
    {"output in a missing directory", {"process", "in.wav", "no/such/dir/out.wav"}, 1, "No such file or directory"},
    {"output format unknown", {"process", "in.wav", "out.mp3"}, 2, "give it the extension .wav, .flac or .aiff"},
    {"plot not png", {"process", "in.wav", "out.wav", "--plot", "plot.jpg"}, 2, "name ending in .png"},
    {"plot is the output", {"process", "in.wav", "out.wav", "--plot", "out.wav"}, 2, "--plot out.wav"},
    {"old output kept on failure", {"process", "notes.wav", "old.wav"}, 1, "cannot read notes.wav"},
    // Arguments.
    {"no output", {"process", "in.wav"}, 2, "needs an input and an output file"},
    {"three files", {"process", "in.wav", "a.wav", "b.wav"}, 2, "not 3 files"},
    {"unknown option", {"process", "in.wav", "out.wav", "--tone", "5"}, 2, "unknown option --tone"},
    {"missing value", {"process", "in.wav", "out.wav", "--ratio"}, 2, "--ratio needs a value"},
    {"ratio below 1", {"process", "in.wav", "out.wav", "--ratio", "0.5"}, 2,
     "--ratio 0.5: the compressor ratio must be between 1"},
    {"ratio not a number", {"process", "in.wav", "out.wav", "--ratio", "four"}, 2, "--ratio four: not a number"},
    {"ratio nan", {"process", "in.wav", "out.wav", "--ratio=nan"}, 2, "--ratio nan: not a number"},
    {"negative attack", {"process", "in.wav", "out.wav", "--attack", "-5"}, 2, "--attack -5: the compressor attack"},
    {"negative gate close", {"process", "in.wav", "out.wav", "--gate-close=-1"}, 2, "--gate-close -1"},
    {"gate floor above 0", {"process", "in.wav", "out.wav", "--gate-floor", "3"}, 2, "--gate-floor 3"},
    {"threshold above 0", {"process", "in.wav", "out.wav", "--threshold", "1"}, 2, "--threshold 1"},
    {"output gain off the steps", {"process", "in.wav", "out.wav", "--output-gain", "5"}, 2, "multiple of 6 dB"},
    {"output gain too large", {"process", "in.wav", "out.wav", "--output-gain", "186"}, 2, "multiple of 6 dB"},
    {"curve size 0", {"process", "in.wav", "out.wav", "--curve-size", "0"}, 2, "--curve-size 0: the curve size"},
    {"curve size absurd", {"process", "in.wav", "out.wav", "--curve-size", "100000000"}, 2, "--curve-size 100000000"},
    {"curve size fraction", {"process", "in.wav", "out.wav", "--curve-size", "1.5"}, 2, "not a whole number"},
    {"block 0", {"process", "in.wav", "out.wav", "--block", "0"}, 2, "--block 0"},
    {"unknown build", {"process", "in.wav", "out.wav", "--build", "4/PENTIUM4"}, 2, "--build 4/PENTIUM4: not a build"},
    {"build and library", {"process", "in.wav", "out.wav", "--build", "3/GENERIC", "--library", "x.so"}, 2,
     "not both"},
    {"library missing", {"process", "in.wav", "out.wav", "--library", "/nonexistent/x.so"}, 1,
     "cannot load /nonexistent/x.so"},
    {"dist missing", {"process", "in.wav", "out.wav", "--dist", "/nonexistent"}, 1, "--dist /nonexistent"},
    {"unknown preset", {"process", "in.wav", "out.wav", "--preset", "djent"}, 2,
     "--preset djent: no such preset (presets: tight-gate, clean-compressor, bass, leveller)"},
    {"empty preset name", {"curve", "--preset="}, 2, "--preset '': no such preset"},
    {"bad setting over a preset", {"demo", "--preset", "bass", "--ratio", "0"}, 2, "--ratio 0"},
    {"unknown command", {"frobnicate"}, 2, "unknown command 'frobnicate'"},
    {"curve with a bad setting", {"curve", "--knee", "-3"}, 2, "--knee -3"},
    {"demo with a bad name", {"demo", "take.ogg"}, 2, "extension"},
};

class ToolErrors : public testing::TestWithParam<Case> {};

TEST_P(ToolErrors, ReportAndLeaveNothingBehind) {
    const Case& c = GetParam();
    ScratchDir dir;
    populate(dir);
    const auto before = dir.entries();
    const std::string input = readBytes(dir / "in.wav"), old = readBytes(dir / "old.wav");

    const ToolResult r = runTool(c.args, dir.path());
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(std::string("gatecomp: ")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(dir.entries(), before) << "files appeared or vanished";
    EXPECT_EQ(readBytes(dir / "in.wav"), input);
    EXPECT_EQ(readBytes(dir / "old.wav"), old);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolErrors, testing::ValuesIn(kCases), [](const testing::TestParamInfo<Case>& info) {
    std::string name = info.param.what;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

TEST(ToolErrors, OutputIsAHardLinkToTheInput) {
    ScratchDir dir;
    populate(dir);
    ASSERT_EQ(link((dir / "in.wav").c_str(), (dir / "alias.wav").c_str()), 0);
    const std::string input = readBytes(dir / "in.wav");
    const ToolResult r = runTool({"process", "in.wav", "alias.wav"}, dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("is the input file"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(dir / "in.wav"), input);
}

// Ctrl-C in the middle of a run: the tool stops at the next block and removes
// what it had written so far.
TEST(ToolErrors, InterruptedRunLeavesNothing) {
    ScratchDir dir;
    writeFile(dir / "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, toInt16(makeTake(8000 * 120, 1, 8000)));
    const auto before = dir.entries();
    // One frame per call makes the run take seconds.
    const int pid = startTool({"process", "long.wav", "out.wav", "--block", "1"}, dir.path());
    bool writing = false;
    for (int i = 0; i < 2000 && !writing; ++i) {
        for (const std::string& name : dir.entries()) writing = writing || name.starts_with(".out.wav.");
        if (!writing) usleep(5000);
    }
    ASSERT_TRUE(writing) << "the run never started writing";
    kill(pid, SIGINT);
    EXPECT_EQ(waitForTool(pid), 130);
    EXPECT_EQ(dir.entries(), before);
}

TEST(ToolErrors, UnreadableInput) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    ScratchDir dir;
    populate(dir);
    chmod((dir / "in.wav").c_str(), 0);
    const ToolResult r = runTool({"process", "in.wav", "out.wav"}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot open in.wav: Permission denied"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(dir / "out.wav"));
}

TEST(ToolErrors, UnwritableDirectory) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes every directory";
    ScratchDir dir;
    populate(dir);
    mkdir((dir / "locked").c_str(), 0555);
    const ToolResult r = runTool({"process", "in.wav", "locked/out.wav"}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write locked/out.wav: Permission denied"), std::string::npos) << r.err;
}

}  // namespace
