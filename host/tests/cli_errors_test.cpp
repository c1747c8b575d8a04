// What the tool does with bad input: a message naming the problem, a
// non-zero exit, no output file (nor a temporary one), an untouched input
// and an untouched older file under the output's name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include <string>
#include <vector>

#include "support/audio_files.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

using namespace hosttest;

namespace {

// Runs the tool as a child process in a fresh scratch directory and judges it from outside, by its
// exit code, its two output streams and what the directory holds afterwards. A table of argument
// lists drives one parameterized test, which fills the directory, records it, runs the tool and
// compares. The remaining tests cover what a table row cannot express: a hard link, a signal sent
// in mid-run, the leftover of a dead process and permission bits. The record has to be taken after
// the directory is filled and before the tool starts, or the comparison means nothing.
constexpr int kRate = 48000;

// The files every case starts with.
void populate(const ScratchDir& dir) {
    // A tenth of a second at kRate. The same samples go into in.wav, slow.wav and fast.wav, so
    // those three differ in the rate they state and not in their audio.
    const std::vector<float> mono = makeTake(4800, 1, kRate);
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, toInt16(mono));
    writeFile(dir / "three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, kRate, toInt16(makeTake(4800, 3, kRate)));
    const std::string wav = readBytes(dir / "in.wav");
    // The row "header cut off" expects "only 30 bytes long", so this length and that message
    // change together.
    writeBytes(dir / "cut.wav", wav.substr(0, 30));  // cut off inside the header
    std::string noRate = wav;
    // The offset holds for a WAV whose format chunk comes first: 12 bytes of RIFF header, 8 of
    // chunk header, 2 of format tag and 2 of channel count make 24. The count constructor is
    // needed because a literal of null characters would be read as an empty string, and replace
    // would then shorten the file by four bytes.
    noRate.replace(24, 4, std::string(4, '\0'));  // the sample rate field
    writeBytes(dir / "norate.wav", noRate);
    writeBytes(dir / "zero.wav", "");
    symlink("/dev/full", (dir / "full.wav").c_str());
    // The two rates fail at different ends: 500 Hz is expected to be refused as input, while
    // 700000 Hz has to pass as input so that the complaint comes from the FLAC output.
    writeFile(dir / "slow.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 500, toInt16(mono));
    writeFile(dir / "fast.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 700000, toInt16(mono));
    // A valid header with no frames after it, unlike zero.wav, which has no bytes at all; the
    // table expects a different message for each.
    writeFile(dir / "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, std::vector<std::int16_t>{});
    writeBytes(dir / "notes.wav", "these are not samples\n");
    // A directory with an audio file's name serves three rows: as the input, as the output and as
    // a batch directory without audio.
    mkdir((dir / "folder.wav").c_str(), 0755);
    // Being a regular file, it also makes old.wav/sub impossible to create, which the row "output
    // directory in the way" relies on.
    writeBytes(dir / "old.wav", "an older file under the output's name");
}

// One run: `what` becomes the test's name, and `message` is a fragment looked for anywhere in the
// error text. In the table, exit code 2 goes with arguments that cannot be used as given, 1 with
// files, directories or libraries that fail.
struct Case {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
};

// A row holds a single fragment, so checking two parts of one message takes two rows, as with
// norate.wav. Names must stay distinct after punctuation and spaces turn into underscores, since
// gtest wants unique test names. Values are picked to hit one rule each: an output gain of 5 is
// off the 6 dB steps, while 186 is 31 times 6 and so can fail only for its size.
const Case kCases[] = {
    // Files.
    {"missing input", {"process", "nothere.wav", "out.wav"}, 1, "cannot open nothere.wav: there is no such file"},
    {"input is a directory", {"process", "folder.wav", "out.wav"}, 1, "folder.wav: it is a directory"},
    // What libsndfile refuses, in the tool's words with its own text after them.
    {"not audio", {"process", "notes.wav", "out.wav"}, 1,
     "notes.wav is not an audio file gatecomp knows: its contents match none of the formats"},
    {"header cut off", {"process", "cut.wav", "out.wav"}, 1,
     "cut.wav is only 30 bytes long, too short for an audio file"},
    {"damaged header", {"process", "norate.wav", "out.wav"}, 1,
     "norate.wav has a damaged or incomplete header, so its format, sample rate or length cannot be told"},
    {"library text as a detail", {"process", "norate.wav", "out.wav"}, 1, "(libsndfile: "},
    {"empty file", {"process", "zero.wav", "out.wav"}, 1, "zero.wav is empty (0 bytes)"},
    {"no samples", {"process", "empty.wav", "out.flac"}, 1, "empty.wav holds no samples"},
    {"three channels", {"process", "three.wav", "out.wav"}, 1, "three.wav has 3 channels"},
    {"sample rate out of range", {"process", "slow.wav", "out.wav"}, 1, "slow.wav: sample rate 500 Hz"},
    {"a rate flac cannot hold", {"process", "fast.wav", "out.flac"}, 1,
     "cannot write out.flac: libsndfile cannot write FLAC (Free Lossless Audio Codec), Signed 16 bit PCM at 700000 Hz "
     "(libsndfile: "},
    {"output is the input", {"process", "in.wav", "in.wav"}, 2, "is the input file"},
    {"output is the input by another name", {"process", "in.wav", "./in.wav"}, 2, "is the input file"},
    {"output is a directory", {"process", "in.wav", "folder.wav"}, 1, "folder.wav: it is a directory"},
    {"output in a missing directory", {"process", "in.wav", "no/such/dir/out.wav"}, 1,
     "cannot write no/such/dir/out.wav: there is no directory no/such/dir"},
    {"output format unknown", {"process", "in.wav", "out.xyz"}, 2, "give it an extension (wav, flac, aiff"},
    {"output is a link to a device", {"process", "in.wav", "full.wav"}, 1,
     "full.wav: it is a link to /dev/full, which is not a regular file"},
    {"output is a device", {"process", "in.wav", "/dev/full", "--format", "wav"}, 1, "/dev/full: it is not a regular file"},
    {"bits for a lossy format", {"process", "in.wav", "out.mp3", "--bits", "16"}, 2, "--bits does not apply"},
    {"float in flac", {"process", "in.wav", "out.flac", "--bits", "float"}, 2, "give --bits 24 or 16"},
    {"unknown format", {"process", "in.wav", "out.wav", "--format", "wma"}, 2, "--format wma: not a format"},
    {"bad bits", {"process", "in.wav", "out.wav", "--bits", "12"}, 2, "--bits 12: give 16, 24, 32"},
    {"plot range without plot", {"process", "in.wav", "out.wav", "--plot-range", "1:2"}, 2, "needs --plot"},
    {"plot range backwards", {"process", "in.wav", "out.wav", "--plot", "p.png", "--plot-range", "5:2"}, 2,
     "END after START"},
    // Batches.
    {"directory without audio", {"process", "folder.wav", "-o", "outdir"}, 1, "folder.wav holds no audio files"},
    {"output directory in the way", {"process", "in.wav", "-o", "old.wav/sub"}, 1,
     "cannot create the output directory old.wav/sub"},
    {"two inputs, one output", {"process", "in.wav", "./in.wav", "-o", "outdir"}, 2, "would both be written to"},
    {"standard input in a batch", {"process", "-", "-o", "outdir"}, 2, "IN OUT form only"},
    {"plot in a batch", {"process", "in.wav", "-o", "outdir", "--plot", "p.png"}, 2, "--plot draws one file"},
    {"jobs 0", {"process", "in.wav", "-o", "outdir", "-j", "0"}, 2, "--jobs 0: must be from 1"},
    {"plot not png", {"process", "in.wav", "out.wav", "--plot", "plot.jpg"}, 2, "name ending in .png"},
    {"plot is the output", {"process", "in.wav", "out.wav", "--plot", "out.wav"}, 2, "--plot out.wav"},
    {"old output kept on failure", {"process", "notes.wav", "old.wav"}, 1, "notes.wav is not an audio file"},
    // Arguments.
    {"no output", {"process", "in.wav"}, 2, "needs an input and an output file"},
    {"three files", {"process", "in.wav", "a.wav", "b.wav"}, 2, "not 3 files; to process several, give an output"},
    {"option given twice", {"process", "in.wav", "out.wav", "--ratio", "4", "--ratio=6"}, 2,
     "--ratio is given twice"},
    {"preset given twice", {"process", "in.wav", "out.wav", "--preset", "bass", "--preset", "bass"}, 2,
     "--preset is given twice"},
    {"flag given twice", {"process", "in.wav", "out.wav", "--quiet", "--quiet"}, 2, "--quiet is given twice"},
    {"short option twice", {"process", "in.wav", "-o", "d", "-o", "e"}, 2, "-o is given twice"},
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
     "--preset djent: no such preset (presets: tight-gate, clean-compressor, bass, leveller, rhythm-gate, library)"},
    {"empty preset name", {"curve", "--preset="}, 2, "--preset '': no such preset"},
    {"bad setting over a preset", {"demo", "--preset", "bass", "--ratio", "0"}, 2, "--ratio 0"},
    {"unknown command", {"frobnicate"}, 2, "unknown command 'frobnicate'"},
    {"curve with a bad setting", {"curve", "--knee", "-3"}, 2, "--knee -3"},
    {"demo with a bad name", {"demo", "take.xyz"}, 2, "extension"},
};

// Carries no state of its own. The plain TESTs further down share its name but do not derive from
// it; the prefix "Cases/" keeps the two suites apart in gtest's report.
class ToolErrors : public testing::TestWithParam<Case> {};

TEST_P(ToolErrors, ReportAndLeaveNothingBehind) {
    const Case& c = GetParam();
    ScratchDir dir;
    populate(dir);
    const auto before = dir.entries();
    // The listing compares names, which would not show a file overwritten in place, so the
    // contents of these two are kept as well.
    const std::string input = readBytes(dir / "in.wav"), old = readBytes(dir / "old.wav");

    const ToolResult r = runTool(c.args, dir.path());
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(std::string("gatecomp: ")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refused run must say everything on the error stream and leave standard output empty.
    EXPECT_TRUE(r.out.empty()) << r.out;
    // This also catches a plot or an output directory created before the refusal, such as p.png or
    // outdir.
    EXPECT_EQ(dir.entries(), before) << "files appeared or vanished";
    EXPECT_EQ(readBytes(dir / "in.wav"), input);
    EXPECT_EQ(readBytes(dir / "old.wav"), old);
}

// gtest accepts only letters, digits and underscores in a test name, so "two inputs, one output"
// becomes "two_inputs__one_output".
INSTANTIATE_TEST_SUITE_P(Cases, ToolErrors, testing::ValuesIn(kCases), [](const testing::TestParamInfo<Case>& info) {
    std::string name = info.param.what;
    for (char& ch : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

// Both names lead to the same inode, and neither is a link that resolving the path would reveal,
// so comparing path names cannot find this case.
TEST(ToolErrors, OutputIsAHardLinkToTheInput) {
    ScratchDir dir;
    populate(dir);
    ASSERT_EQ(link((dir / "in.wav").c_str(), (dir / "alias.wav").c_str()), 0);
    const std::string input = readBytes(dir / "in.wav");
    const ToolResult r = runTool({"process", "in.wav", "alias.wav"}, dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("is the input file"), std::string::npos) << r.err;
    // The two names share their data, so anything written through alias.wav would show up here.
    EXPECT_EQ(readBytes(dir / "in.wav"), input);
}

// True once the process has its output open: a file without a name in
// `dir` (O_TMPFILE), or one named ".out.wav.gatecomp-..." where the file
// system has no such files.
bool writingInto(int pid, const ScratchDir& dir) {
    for (const std::string& name : dir.entries()) {
        if (name.starts_with(".out.wav.gatecomp-")) return true;
    }
    // Linux lists each open descriptor of a process here as a symbolic link to its file.
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    // Descriptors 0 to 2 are the standard streams. Numbers not in use make readlink return -1 and
    // are passed over.
    for (int fd = 3; fd < 64; ++fd) {
        char target[4096];
        // readlink adds no terminating null, so the string below is built from the returned
        // length.
        const ssize_t n = readlink((fds + "/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
        // A nameless file shows up as the directory followed by "/#" and its inode number. The
        // kernel reports the resolved path, so the match needs dir.path() to be free of symbolic
        // links.
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)).starts_with(dir.path() + "/#")) return true;
    }
    return false;
}

// Ctrl-C, or a kill that cannot be caught, in the middle of a run: nothing
// of the output is left.
TEST(ToolErrors, InterruptedOrKilledRunLeavesNothing) {
    ScratchDir dir;
    // 120 seconds at 8000 Hz are 960000 frames, hence as many calls at one frame each.
    writeFile(dir / "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, toInt16(makeTake(8000 * 120, 1, 8000)));
    const auto before = dir.entries();
    // Exit codes follow the shell's 128 plus the signal number: 130 for SIGINT (2) and 137 for
    // SIGKILL (9). After SIGKILL the tool cannot clean up, so an unchanged listing rests on the
    // nameless file, which the kernel drops with its last descriptor.
    for (const auto& [signal, exitCode] : {std::pair{SIGINT, 130}, std::pair{SIGKILL, 128 + SIGKILL}}) {
        // One frame per call makes the run take seconds.
        const int pid = startTool({"process", "long.wav", "out.wav", "--block", "1"}, dir.path());
        bool writing = false;
        // Polls for at most 2000 times 5 ms, about ten seconds, so a run that never opens its
        // output fails the test instead of hanging it.
        for (int i = 0; i < 2000 && !writing; ++i) {
            writing = writingInto(pid, dir);
            if (!writing) usleep(5000);
        }
        // Signalling and waiting come before the ASSERT, which leaves the test at once on failure;
        // the other order could leave the child running.
        kill(pid, signal);
        EXPECT_EQ(waitForTool(pid), exitCode);
        ASSERT_TRUE(writing) << "the run never started writing";
        EXPECT_EQ(dir.entries(), before) << "signal " << signal;
    }
}

// A temporary file that a killed run left where the file system has no
// nameless files: the next run into the directory removes it, and leaves
// those of runs still going.
TEST(ToolErrors, LaterRunRemovesWhatAKilledRunLeft) {
    ScratchDir dir;
    populate(dir);
    // Yields a process number that has just ceased to be in use. The child leaves through _exit so
    // that it runs none of the test program's exit handlers, and it must be waited for, since an
    // unreaped process still counts as existing.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitForTool(gone);
    // The name carries the owner's process number, and take.wav rather than out.wav, so the
    // cleanup has to reach files left for other outputs too.
    const std::string stale = dir / (".take.wav.gatecomp-" + std::to_string(gone) + "-0badf00d");
    // The test's own process stands for a run still going, as it is alive for as long as the tool
    // runs.
    const std::string running = dir / (".take.wav.gatecomp-" + std::to_string(getpid()) + "-0badf00d");
    for (const std::string& path : {stale, running}) {
        writeBytes(path, "half a file");
        // Both files are made ten minutes old, so age cannot tell them apart and only the process
        // number in the name can.
        const timeval old[2] = {{std::time(nullptr) - 600, 0}, {std::time(nullptr) - 600, 0}};
        utimes(path.c_str(), old);
    }
    const ToolResult r = runTool({"process", "in.wav", "out.wav", "--quiet"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(exists(stale));
    EXPECT_TRUE(exists(running));
}

TEST(ToolErrors, UnreadableInput) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    ScratchDir dir;
    populate(dir);
    // Taken away after populate, which itself reads in.wav to build the damaged copies.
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
    // Mode 0555 lets the directory be found and searched but not written, so the failure comes
    // from creating the file and not from a missing directory.
    mkdir((dir / "locked").c_str(), 0555);
    const ToolResult r = runTool({"process", "in.wav", "locked/out.wav"}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write locked/out.wav: Permission denied"), std::string::npos) << r.err;
}

}  // namespace
