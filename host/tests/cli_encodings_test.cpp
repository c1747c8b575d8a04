// gatecomp process over each sample encoding it reads: the path the samples
// take (integers of up to 16 bits and the companded encodings the library's
// Int16 path, deeper integers and floats its Float32 path), the encoding
// written, and the samples, against a direct call of the deliverable on the
// decoded input of that path: exact where the output holds the path's
// samples, within half a step where it holds fewer bits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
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
constexpr int kFrames = 12000;

enum class Path { Int16, Float32 };

struct Case {
    const char* name;
    const char* inName;
    int inFormat;
    int channels;
    Path path;
    const char* outName;
    int outFormat;  // 0: refused
    std::vector<std::string> options;
    const char* refusal = "";
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr int kWav = SF_FORMAT_WAV, kAiff = SF_FORMAT_AIFF, kFlac = SF_FORMAT_FLAC;

const Case kCases[] = {
    {"wav_unsigned_8", "in.wav", kWav | SF_FORMAT_PCM_U8, 1, Path::Int16, "out.wav", kWav | SF_FORMAT_PCM_U8,
     {"--no-dither"}},
    {"wav_16", "in.wav", kWav | SF_FORMAT_PCM_16, 2, Path::Int16, "out.wav", kWav | SF_FORMAT_PCM_16, {}},
    {"wav_24", "in.wav", kWav | SF_FORMAT_PCM_24, 1, Path::Float32, "out.wav", kWav | SF_FORMAT_PCM_24, {}},
    {"wav_32", "in.wav", kWav | SF_FORMAT_PCM_32, 2, Path::Float32, "out.wav", kWav | SF_FORMAT_PCM_32, {}},
    {"wav_float", "in.wav", kWav | SF_FORMAT_FLOAT, 1, Path::Float32, "out.wav", kWav | SF_FORMAT_FLOAT, {}},
    {"wav_double", "in.wav", kWav | SF_FORMAT_DOUBLE, 2, Path::Float32, "out.wav", kWav | SF_FORMAT_DOUBLE,
     {}},
    {"wav_a_law", "in.wav", kWav | SF_FORMAT_ALAW, 1, Path::Int16, "out.wav", kWav | SF_FORMAT_ALAW, {}},
    {"wav_u_law", "in.wav", kWav | SF_FORMAT_ULAW, 2, Path::Int16, "out.wav", kWav | SF_FORMAT_ULAW, {}},
    {"aiff_16_big_endian", "in.aiff", kAiff | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 2, Path::Int16, "out.aiff",
     kAiff | SF_FORMAT_PCM_16, {}},
    {"aiff_24_big_endian", "in.aiff", kAiff | SF_FORMAT_PCM_24 | SF_ENDIAN_BIG, 1, Path::Float32, "out.aiff",
     kAiff | SF_FORMAT_PCM_24, {}},
    {"flac_8", "in.flac", kFlac | SF_FORMAT_PCM_S8, 1, Path::Int16, "out.flac", kFlac | SF_FORMAT_PCM_S8,
     {"--no-dither"}},
    {"flac_16", "in.flac", kFlac | SF_FORMAT_PCM_16, 2, Path::Int16, "out.flac", kFlac | SF_FORMAT_PCM_16, {}},
    {"flac_24", "in.flac", kFlac | SF_FORMAT_PCM_24, 2, Path::Float32, "out.flac", kFlac | SF_FORMAT_PCM_24, {}},
    // Into a container that cannot hold the input's encoding: the nearest
    // one of the same depth; refused where an asked depth does not fit.
    {"a_law_into_flac", "in.wav", kWav | SF_FORMAT_ALAW, 1, Path::Int16, "out.flac", kFlac | SF_FORMAT_PCM_16, {}},
    {"wav_32_into_flac", "in.wav", kWav | SF_FORMAT_PCM_32, 1, Path::Float32, "out.flac", kFlac | SF_FORMAT_PCM_24,
     {}},
    {"double_into_flac", "in.wav", kWav | SF_FORMAT_DOUBLE, 1, Path::Float32, "out.flac", kFlac | SF_FORMAT_PCM_24,
     {}},
    {"flac_refuses_32_bits", "in.wav", kWav | SF_FORMAT_PCM_32, 1, Path::Float32, "out.flac", 0, {"--bits", "32"},
     "(give another --bits)"},
};

kit::Settings defaults() {
    kit::Settings s;
    s.sampleRate = kRate;
    return s;
}

// Every sample of a file as a 32-bit integer (full scale 2^31).
std::vector<std::int32_t> readInt32(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<std::int32_t> out(static_cast<std::size_t>(info.frames) * info.channels);
    sf_readf_int(f, out.data(), info.frames);
    sf_close(f);
    return out;
}

int integerBits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_S8: return 8;
        case SF_FORMAT_PCM_16: return 16;
        case SF_FORMAT_PCM_24: return 24;
        case SF_FORMAT_PCM_32: return 32;
        default: return 0;
    }
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Encodings : public testing::TestWithParam<Case> {};

TEST_P(Encodings, TakeTheirPathAndKeepTheirEncoding) {
    const Case& c = GetParam();
    ScratchDir dir;
    writeFile(dir / c.inName, c.inFormat, c.channels, kRate, makeTake(kFrames, c.channels, kRate));
    // The library's chain, whose output is the direct call's.
    std::vector<std::string> args{"process", c.inName, c.outName, "--preset", "library", "--no-progress"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolResult r = runTool(args, dir.path());
    if (c.outFormat == 0) {
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(contains(r.err, c.refusal)) << r.err;
        EXPECT_FALSE(exists(dir / c.outName));
        return;
    }
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const char* path = c.path == Path::Int16 ? "Int16" : "Float32";
    EXPECT_TRUE(contains(r.out, std::string("processed as   ") + path + " samples")) << r.out;
    EXPECT_EQ(infoOf(dir / c.outName).format, c.outFormat);

    // The direct call's result, full scale at 2^31.
    const std::string deliverable = suitedDeliverablePath();
    const int bits = integerBits(c.outFormat);
    std::vector<double> expected;
    if (c.path == Path::Int16) {
        std::vector<std::int16_t> e = processDirectly(deliverable, defaults(), c.channels, readInt16(dir / c.inName));
        if (bits == 0) {
            // Companded: the same samples through the same encoding.
            writeFile(dir / "expected.wav", c.outFormat, c.channels, kRate, e);
            e = readInt16(dir / "expected.wav");
        }
        for (const std::int16_t s : e) expected.push_back(s * 65536.0);
    } else {
        const std::vector<float> e = processDirectly(deliverable, defaults(), c.channels, readFloat(dir / c.inName));
        if (bits == 0) {
            // Float samples: the direct call's, bit for bit.
            const std::vector<float> got = readFloat(dir / c.outName);
            ASSERT_EQ(got.size(), e.size());
            for (std::size_t i = 0; i < e.size(); ++i) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(e[i])) << "sample " << i;
            }
            return;
        }
        for (const float s : e) expected.push_back(s * 2147483648.0);
    }
    // Exact where the output holds the path's 16-bit samples, else within
    // half a step of the output's depth.
    const bool exact = c.path == Path::Int16 && (bits == 0 || bits == 16);
    const double tolerance = exact ? 0.0 : std::ldexp(0.5, 32 - bits);
    const std::vector<std::int32_t> got = readInt32(dir / c.outName);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_LE(std::fabs(got[i] - expected[i]), tolerance)
            << "sample " << i << ": " << got[i] << ", the direct call " << expected[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Encodings, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
