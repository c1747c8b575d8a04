// gatecomp process tells the truth about files: a lossy input keeps its
// quality where a lossy output is asked for and is written without a further
// loss otherwise; audio shorter than its header announces is refused (or,
// under --accept-cut, processed with a warning); a key shorter than the
// input is named; the messages name what is missing, which setting raised
// the level or which encoder refused; float WAV files carry the plain float
// header.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/audio_files.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

using namespace hosttest;

namespace {

constexpr int kRate = 44100;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool haveProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

long long sizeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// A file's bit rate over its length, kbit/s.
double kbpsOf(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return 0.0;
    sf_close(f);
    return static_cast<double>(sizeOf(path)) * 8.0 / 1000.0 / (static_cast<double>(info.frames) / info.samplerate);
}

// ---- Lossy inputs -----------------------------------------------------------

struct LossyCase {
    const char* name;
    const char* input;
    const char* encode;  // ffmpeg's options
    const char* output;
    const char* summary;  // in the "written as" line
    double leastShareOfInputRate;  // of the output's bit rate; 0: not checked
};

const LossyCase kLossy[] = {
    {"mp3_keeps_its_constant_rate", "in.mp3", "-c:a libmp3lame -b:a 192k", "out.mp3", "192 kbit/s constant", 0.97},
    {"opus_aims_at_its_rate", "in.opus", "-c:a libopus -b:a 128k", "out.opus", "aiming at", 0.8},
    {"vorbis_takes_a_quality_of_its_nominal_rate", "in.ogg", "-c:a libvorbis -b:a 160k", "out.ogg",
     "quality 5 (nominally 160 kbit/s), for the input's 160 kbit/s nominal", 0.0},
};

class LossyInputs : public testing::TestWithParam<LossyCase> {};

TEST_P(LossyInputs, KeepTheirRateInALossyOutput) {
    if (!haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed (tools/install-deps.sh installs it)";
    const LossyCase& c = GetParam();
    ScratchDir dir;
    writeFile(dir / "take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate, toInt16(makeTake(kRate * 4, 2, kRate)));
    const ToolResult made = runShell(std::string("ffmpeg -loglevel error -y -i take.wav ") + c.encode + " " + c.input,
                                     dir.path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const ToolResult r = runTool({"process", c.input, c.output, "--no-progress"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, c.summary)) << r.out;
    EXPECT_TRUE(contains(r.out, "kbit/s on average")) << r.out;
    if (c.leastShareOfInputRate > 0.0) {
        EXPECT_GE(kbpsOf(dir / c.output), c.leastShareOfInputRate * kbpsOf(dir / c.input)) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, LossyInputs, testing::ValuesIn(kLossy),
                         [](const testing::TestParamInfo<LossyCase>& info) { return std::string(info.param.name); });

TEST(LossyInputs, GiveLosslessFlacWhereNoFormatIsAsked) {
    if (!haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed (tools/install-deps.sh installs it)";
    ScratchDir dir;
    writeFile(dir / "take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, toInt16(makeTake(kRate, 1, kRate)));
    ASSERT_EQ(runShell("mkdir takes && ffmpeg -loglevel error -y -i take.wav -c:a libmp3lame -b:a 128k takes/a.mp3 "
                       "&& ffmpeg -loglevel error -y -i take.wav -c:a libvorbis takes/b.ogg",
                       dir.path())
                  .exitCode,
              0);
    // A batch, and standard output without --format.
    const ToolResult batch = runTool({"process", "takes", "-o", "out", "--no-progress"}, dir.path());
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    for (const char* name : {"out/a.flac", "out/b.flac"}) {
        EXPECT_EQ(infoOf(dir / name).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24) << name;
    }
    EXPECT_TRUE(contains(batch.out, "(without a further loss)")) << batch.out;
    const ToolResult piped = runShell("\"$1\" process takes/a.mp3 - --quiet > piped", dir.path());
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(infoOf(dir / "piped").format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
}

// ---- Audio shorter than its header announces ---------------------------------

struct CutCase {
    const char* name;
    const char* file;
    int format;
    bool opens = true;  // libsndfile opens it cut (it refuses a CAF file whose data chunk runs past the end)
};

const CutCase kCut[] = {
    {"wav", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},     {"aiff", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    {"w64", "in.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16},     {"rf64", "in.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
    {"caf", "in.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, false},     {"wav_float", "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
};

class CutFiles : public testing::TestWithParam<CutCase> {};

// 2 s announced, the data cut after 0.5 s of it (whole frames: a mono
// 16-bit frame is 2 bytes, a float one 4).
TEST_P(CutFiles, AreRefusedWithBothDurationsOrTakenUnderAcceptCut) {
    const CutCase& c = GetParam();
    ScratchDir dir;
    writeFile(dir / c.file, c.format, 1, kRate, makeTake(2 * kRate, 1, kRate));
    const bool isFloat = (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
    const std::string whole = readBytes(dir / c.file);
    const std::size_t dataBytes = static_cast<std::size_t>(2 * kRate) * (isFloat ? 4 : 2);
    const std::size_t header = whole.size() - dataBytes;  // libsndfile writes nothing after the data
    writeBytes(dir / c.file, whole.substr(0, header + dataBytes / 4));

    const ToolResult refused = runTool({"process", c.file, "out.wav", "--no-progress"}, dir.path());
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_TRUE(contains(refused.err, std::string(c.file) + " ends after 0.50 s of the 2.00 s its header announces"))
        << refused.err;
    EXPECT_EQ(contains(refused.err, "--accept-cut"), c.opens) << refused.err;
    EXPECT_FALSE(exists(dir / "out.wav"));
    if (!c.opens) return;

    const ToolResult taken = runTool({"process", c.file, "out.wav", "--no-progress", "--accept-cut"}, dir.path());
    ASSERT_EQ(taken.exitCode, 0) << taken.err;
    EXPECT_TRUE(contains(taken.err, "warning: " + std::string(c.file) +
                                        " ends after 0.50 s of the 2.00 s its header announces"))
        << taken.err;
    EXPECT_EQ(readFloat(dir / "out.wav").size(), static_cast<std::size_t>(kRate / 2));
}

INSTANTIATE_TEST_SUITE_P(Files, CutFiles, testing::ValuesIn(kCut),
                         [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// Programs writing a WAV file to a pipe cannot go back to fill in its
// length: such a file states none, and is whole.
TEST(CutFiles, AStreamedWavWithoutALengthIsWhole) {
    ScratchDir dir;
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, toInt16(makeTake(kRate, 1, kRate)));
    for (const std::string& placeholder : {std::string("\xFF\xFF\xFF\xFF", 4), std::string("\x00\xF0\xFF\x7F", 4)}) {
        std::string bytes = readBytes(dir / "in.wav");
        const std::size_t data = bytes.find("data");
        ASSERT_NE(data, std::string::npos);
        bytes.replace(data + 4, 4, placeholder);
        bytes.replace(4, 4, placeholder);
        writeBytes(dir / "streamed.wav", bytes);
        const ToolResult r = runTool({"process", "streamed.wav", "out.wav", "--quiet"}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
}

// A FLAC stream cut inside its frames: the point named is where the
// decoder stopped, not the start of the tool's chunk (of 65536 frames) in
// which it stopped.
TEST(CutFiles, DamagedFlacNamesWhereTheDecoderStopped) {
    ScratchDir dir;
    writeFile(dir / "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, kRate, toInt16(makeTake(kRate, 1, kRate)));
    const std::string whole = readBytes(dir / "in.flac");
    writeBytes(dir / "cut.flac", whole.substr(0, whole.size() / 2));
    SF_INFO info{};
    SNDFILE* f = sf_open((dir / "cut.flac").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> piece(4096);
    sf_count_t decoded = 0;
    while (const sf_count_t n = sf_readf_float(f, piece.data(), 4096)) decoded += n;
    sf_close(f);
    ASSERT_GT(decoded, kRate / 4);
    char at[32];
    std::snprintf(at, sizeof at, "%.2f s", static_cast<double>(decoded) / kRate);
    const ToolResult r = runTool({"process", "cut.flac", "out.flac", "--quiet"}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    // libsndfile's pieces end at the frames of the stream, the tool's do not:
    // the point may differ by up to one FLAC frame (4096 samples).
    const std::size_t damaged = r.err.find("is damaged ");
    ASSERT_NE(damaged, std::string::npos) << r.err;
    const double seconds = std::atof(r.err.c_str() + damaged + 11);
    EXPECT_NEAR(seconds, static_cast<double>(decoded) / kRate, 4096.0 / kRate + 0.01) << r.err << " against " << at;
}

// ---- The key ---------------------------------------------------------------

TEST(ShortKey, IsNamedWithBothDurationsOrRefused) {
    ScratchDir dir;
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, kRate, makeTake(3 * kRate, 1, kRate));
    writeFile(dir / "key.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, kRate, makeTake(kRate, 1, kRate));
    const ToolResult padded = runTool({"process", "in.wav", "out.wav", "--key", "key.wav", "--quiet"}, dir.path());
    ASSERT_EQ(padded.exitCode, 0) << padded.err;
    EXPECT_TRUE(contains(padded.err, "--key key.wav: it lasts 1.00 s, the input in.wav 3.00 s: the detector hears "
                                     "silence for the last 2.00 s"))
        << padded.err;
    const ToolResult refused = runTool(
        {"process", "in.wav", "out2.wav", "--key", "key.wav", "--key-pad", "refuse", "--quiet"}, dir.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(contains(refused.err, "it lasts 1.00 s, the input in.wav 3.00 s (--key-pad refuse)")) << refused.err;
    EXPECT_FALSE(exists(dir / "out2.wav"));
    // A key as long as the input: nothing to say.
    const ToolResult whole = runTool({"process", "in.wav", "out3.wav", "--key", "in.wav", "--quiet"}, dir.path());
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_EQ(whole.err, "");
}

// ---- Messages ----------------------------------------------------------------

struct MessageCase {
    const char* name;
    const char* prepare;  // shell commands in the directory, beside in.wav (16-bit, loud)
    std::vector<std::string> args;
    int exitCode;
    const char* says;
};

const MessageCase kMessages[] = {
    {"directory_as_output", "mkdir adir", {"process", "in.wav", "adir"}, 2,
     "adir is a directory: to write the output into it, give -o adir"},
    {"input_in_a_missing_directory", "", {"process", "takes/in.wav", "out.wav"}, 1,
     "cannot open takes/in.wav: there is no directory takes"},
    {"input_a_dangling_link", "ln -s gone.wav link.wav", {"process", "link.wav", "out.wav"}, 1,
     "cannot open link.wav: it is a symbolic link to gone.wav, which does not exist"},
    {"output_in_a_missing_directory", "", {"process", "in.wav", "done/out.wav"}, 1,
     "cannot write done/out.wav: there is no directory done"},
    {"output_a_link_into_a_missing_directory", "ln -s gone/out.wav link.wav", {"process", "in.wav", "link.wav"}, 1,
     "cannot write link.wav: it is a symbolic link to ./gone/out.wav, and there is no directory ./gone"},
    {"clipped_by_make_up", "", {"process", "in.wav", "out.wav", "--make-up", "12"}, 0,
     "were clipped (the library's 16-bit path would wrap them around; --wrap-16-bit keeps its exact output); "
     "lower --make-up\n"},
    {"clipped_by_output_gain", "", {"process", "in.wav", "out.wav", "--output-gain", "12"}, 0,
     "; lower --output-gain\n"},
    {"clipped_by_both", "", {"process", "in.wav", "out.wav", "--output-gain", "6", "--make-up", "12"}, 0,
     "; lower --make-up or --output-gain\n"},
};

class Messages : public testing::TestWithParam<MessageCase> {};

TEST_P(Messages, NameWhatIsWrong) {
    const MessageCase& c = GetParam();
    ScratchDir dir;
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, toInt16(makeTake(kRate, 1, kRate)));
    if (*c.prepare) {
        ASSERT_EQ(runShell(c.prepare, dir.path()).exitCode, 0);
    }
    std::vector<std::string> args = c.args;
    args.push_back("--quiet");
    const ToolResult r = runTool(args, dir.path());
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_TRUE(contains(r.err, c.says)) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, Messages, testing::ValuesIn(kMessages),
                         [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// An encoder that refuses the rate only when the first samples reach it
// (libFLAC's streamable rates above 65535 Hz are multiples of 10): named in
// the tool's words, with libsndfile's only as the detail, and nothing left.
TEST(OutputMessages, AnEncoderRefusingTheRateAtTheFirstWriteIsNamed) {
    constexpr int rate = 413504;
    ScratchDir dir;
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, rate, makeTake(rate / 10, 1, rate));
    const ToolResult r = runTool({"process", "in.wav", "out.flac", "--quiet"}, dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "cannot write out.flac: libsndfile cannot write FLAC")) << r.err;
    EXPECT_TRUE(contains(r.err, " at 413504 Hz (libsndfile: ")) << r.err;
    EXPECT_FALSE(exists(dir / "out.flac"));
}

// ---- Float WAV headers ---------------------------------------------------------

TEST(FloatWav, OfOneOrTwoChannelsCarriesThePlainFloatHeader) {
    ScratchDir dir;
    for (const int channels : {1, 2}) {
        writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, channels, kRate, makeTake(kRate / 4, channels, kRate));
        const ToolResult r = runTool({"process", "in.wav", "out.wav", "--bits", "float", "--quiet"}, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(infoOf(dir / "out.wav").format, SF_FORMAT_WAV | SF_FORMAT_FLOAT) << channels << " channels";
        const std::string bytes = readBytes(dir / "out.wav");
        // The "fmt " chunk: 16 bytes, format tag 3 (IEEE float).
        const std::size_t fmt = bytes.find("fmt ");
        ASSERT_NE(fmt, std::string::npos);
        EXPECT_EQ(bytes.substr(fmt + 4, 6), std::string("\x10\0\0\0\x03\0", 6)) << channels << " channels";
    }
}

}  // namespace
