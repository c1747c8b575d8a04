// Files cut off while they were copied or written: in every container whose
// header states the length of its audio, a file cut at a frame boundary
// (whole frames, blocks or FLAC frames missing, so that what is left decodes
// without an error) and one cut in the middle of a frame are refused, and
// processed with a warning under --accept-cut; the whole file is processed.
// Of encodings of packets of varying size (ALAC, G.72x), what is left is
// what decodes. Files that state no exact length (a FLAC stream without its
// sample count, a WAV header left as a writer to a pipe leaves it, the lossy
// codecs, a container that has no length field) are processed as far as
// they go.
//
// Which formats state an exact length is this test's own table, from the
// containers' layouts; what a cut file holds is measured with libsndfile,
// never with the tool's code.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/audio_files.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

using namespace hosttest;

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 48000;  // one second
constexpr int kCutFrames = 4800;

struct Decoded {
    bool opens = false;
    bool damaged = false;  // the decoder stopped with an error
    int channels = 0;
    sf_count_t announced = 0;  // libsndfile's frame count from the header
    std::vector<float> samples;
    sf_count_t frames() const { return channels > 0 ? static_cast<sf_count_t>(samples.size()) / channels : 0; }
};

// What libsndfile decodes from a file, read to its end in pieces.
Decoded decode(const std::string& path) {
    Decoded d;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return d;
    d.opens = true;
    d.channels = info.channels;
    d.announced = info.frames;
    std::vector<float> piece(4096 * static_cast<std::size_t>(info.channels));
    while (const sf_count_t n = sf_readf_float(f, piece.data(), 4096)) {
        d.samples.insert(d.samples.end(), piece.begin(), piece.begin() + n * info.channels);
    }
    d.damaged = sf_error(f) != SF_ERR_NO_ERROR;
    sf_close(f);
    return d;
}

// Where a format's file can be cut so that whole frames go: the size of the
// file with its last frames (samples, blocks or FLAC frames) missing.
enum class Boundary {
    Samples,   // the sample data ends the file, frames of a fixed size
    Blocks,    // WAV ADPCM, GSM 6.10: the data ends the file in blocks of the header's block align
    Encoded,   // FLAC: at the end of the frame that a file of the first frames alone ends with
};

struct Row {
    const char* what;
    int format;
    int channels;
    bool statesLength;  // the header states the exact length of the audio
    Boundary boundary = Boundary::Samples;
    int bytesPerFrame = 0;  // for Boundary::Samples
    // Changes the whole file's bytes (a header field left unknown).
    void (*patch)(std::string& bytes) = nullptr;
};

// A WAV file's data chunk size and RIFF size as a writer to a pipe leaves
// them (it cannot go back to fill them in). libsndfile's canonical
// 16-bit PCM header puts the data chunk at byte 36.
void streamedWavHeader(std::string& b) {
    ASSERT_EQ(b.substr(36, 4), "data");
    b.replace(4, 4, "\xff\xff\xff\xff");
    b.replace(40, 4, "\xff\xff\xff\xff");
}

// A FLAC stream whose STREAMINFO gives 0 (unknown) for the total samples:
// the 36 bits after the rate, channels and depth.
void flacLengthUnknown(std::string& b) {
    ASSERT_EQ(b.substr(0, 4), "fLaC");
    constexpr std::size_t info = 8;  // after "fLaC" and the block header
    b[info + 13] = static_cast<char>(b[info + 13] & 0xF0);
    for (std::size_t i = 14; i < 18; ++i) b[info + i] = 0;
}

// An AU file's data size as a writer to a pipe leaves it.
void streamedAuHeader(std::string& b) {
    ASSERT_EQ(b.substr(0, 4), ".snd");
    b.replace(8, 4, "\xff\xff\xff\xff");
}

// The sample size field of an AIFF-C file's COMM chunk, which libsndfile
// overrides for float samples (a 32-bit float file of a writer that gives
// another size).
void commSampleSize(std::string& b, unsigned bits) {
    const std::size_t comm = b.find("COMM");
    ASSERT_NE(comm, std::string::npos);
    b[comm + 14] = static_cast<char>(bits >> 8);
    b[comm + 15] = static_cast<char>(bits & 0xFF);
}
void floatSampleSize544(std::string& b) { commSampleSize(b, 544); }
void doubleSampleSize16(std::string& b) { commSampleSize(b, 16); }

// The bytes of a packet of a CAF file's desc chunk, which libsndfile does
// not read for companded samples (a byte a channel whatever it says).
void cafPacketOfOneByte(std::string& b) {
    const std::size_t desc = b.find("desc");
    ASSERT_NE(desc, std::string::npos);
    b.replace(desc + 28, 4, std::string("\0\0\0\1", 4));
}

// An RF64 data chunk's own 32-bit size, which libsndfile leaves for the ds64
// chunk's whatever it says (0xFFFFFFFF as written).
void rf64DataSize(std::string& b, unsigned size) {
    ASSERT_EQ(b.substr(0, 4), "RF64");
    const std::size_t data = b.find("data", 12);
    ASSERT_NE(data, std::string::npos);
    for (int i = 0; i < 4; ++i) b[data + 4 + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
}
void rf64DataSizeSmall(std::string& b) { rf64DataSize(b, 100); }
void rf64DataSizeLarge(std::string& b) { rf64DataSize(b, 0x6F7601FF); }

// An AU header whose data offset lies inside the header itself (0): its
// samples follow the header, as those of libsndfile's own 24-byte header.
void auOffsetInsideHeader(std::string& b) {
    ASSERT_EQ(b.substr(0, 4), ".snd");
    ASSERT_EQ(b.substr(4, 4), std::string("\0\0\0\x18", 4)) << "libsndfile's header is 24 bytes";
    b.replace(4, 4, std::string(4, '\0'));
}

const Row kRows[] = {
    // Containers with a length field for the audio.
    {"WAV, 16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, true, Boundary::Samples, 2},
    {"WAV, 24-bit stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, true, Boundary::Samples, 6},
    {"WAV, float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, true, Boundary::Samples, 4},
    {"WAV, unsigned 8-bit stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, true, Boundary::Samples, 2},
    {"WAV, A-law stereo", SF_FORMAT_WAV | SF_FORMAT_ALAW, 2, true, Boundary::Samples, 2},
    {"WAV, IMA ADPCM", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, true, Boundary::Blocks},
    {"WAV, MS ADPCM", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1, true, Boundary::Blocks},
    {"WAV, IMA ADPCM stereo", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, true, Boundary::Blocks},
    {"WAV, MS ADPCM stereo", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, true, Boundary::Blocks},
    {"WAV, GSM 6.10", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, true, Boundary::Blocks},
    {"WAVE_FORMAT_EXTENSIBLE, 24-bit", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2, true, Boundary::Samples, 6},
    {"RIFX (big-endian WAV), 16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 1, true, Boundary::Samples, 2},
    {"RF64, 16-bit", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1, true, Boundary::Samples, 2},
    {"RF64 with a data chunk size of 100", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1, true, Boundary::Samples, 2,
     rf64DataSizeSmall},
    {"RF64 with a data chunk size of 0x6F7601FF", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1, true, Boundary::Samples, 2,
     rf64DataSizeLarge},
    {"W64, 16-bit", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 1, true, Boundary::Samples, 2},
    {"AIFF, 16-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, true, Boundary::Samples, 2},
    {"AIFF, 24-bit stereo", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, true, Boundary::Samples, 6},
    {"AIFF-C, float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1, true, Boundary::Samples, 4},
    {"AIFF-C, double", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, 1, true, Boundary::Samples, 8},
    {"AIFF-C, u-law stereo", SF_FORMAT_AIFF | SF_FORMAT_ULAW, 2, true, Boundary::Samples, 2},
    {"AIFF-C, float with a COMM sample size of 544", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1, true, Boundary::Samples, 4,
     floatSampleSize544},
    {"AIFF-C, double with a COMM sample size of 16", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, 2, true, Boundary::Samples, 16,
     doubleSampleSize16},
    {"CAF, 16-bit", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1, true, Boundary::Samples, 2},
    {"CAF, float stereo", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 2, true, Boundary::Samples, 8},
    {"CAF, A-law stereo", SF_FORMAT_CAF | SF_FORMAT_ALAW, 2, true, Boundary::Samples, 2},
    {"CAF, A-law stereo with packets of one byte", SF_FORMAT_CAF | SF_FORMAT_ALAW, 2, true, Boundary::Samples, 2,
     cafPacketOfOneByte},
    {"AU, 16-bit", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, true, Boundary::Samples, 2},
    {"AU, 24-bit stereo", SF_FORMAT_AU | SF_FORMAT_PCM_24, 2, true, Boundary::Samples, 6},
    {"AU, float", SF_FORMAT_AU | SF_FORMAT_FLOAT, 1, true, Boundary::Samples, 4},
    {"AU, u-law", SF_FORMAT_AU | SF_FORMAT_ULAW, 1, true, Boundary::Samples, 1},
    {"AU, little-endian 16-bit", SF_FORMAT_AU | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 1, true, Boundary::Samples, 2},
    {"AU with its data offset inside the header", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, true, Boundary::Samples, 2,
     auOffsetInsideHeader},
    {"FLAC, 16-bit", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, true, Boundary::Encoded},
    {"FLAC, 24-bit stereo", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, true, Boundary::Encoded},
    // Headers that leave the length unknown, and containers without one.
    {"WAV with a streamed header", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, false, Boundary::Samples, 2,
     streamedWavHeader},
    {"FLAC without its sample count", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, false, Boundary::Encoded, 0,
     flacLengthUnknown},
    {"AU with a streamed header", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, false, Boundary::Samples, 2, streamedAuHeader},
    {"IRCAM, 16-bit", SF_FORMAT_IRCAM | SF_FORMAT_PCM_16, 1, false, Boundary::Samples, 2},
};

// Bytes of the file of `row` holding the first `frames` frames of `take`.
std::string fileBytes(const ScratchDir& dir, const Row& row, const std::vector<float>& take, int frames) {
    const std::string path = dir / "scratch.bin";
    writeFile(path, row.format, row.channels, kRate,
              std::vector<float>(take.begin(), take.begin() + static_cast<std::ptrdiff_t>(frames) * row.channels));
    std::string bytes = readBytes(path);
    std::remove(path.c_str());
    if (row.patch) row.patch(bytes);
    return bytes;
}

// The length of the whole file cut at a frame boundary, about kCutFrames
// before its end.
std::size_t boundaryCut(const ScratchDir& dir, const Row& row, const std::vector<float>& take,
                        const std::string& whole) {
    switch (row.boundary) {
        case Boundary::Samples: return whole.size() - static_cast<std::size_t>(kCutFrames) * row.bytesPerFrame;
        case Boundary::Blocks: {
            // The block align of the fmt chunk, which libsndfile writes first.
            const auto align = static_cast<std::size_t>(static_cast<unsigned char>(whole[32]) |
                                                        static_cast<unsigned char>(whole[33]) << 8);
            return whole.size() - 4 * align;
        }
        case Boundary::Encoded:
            // A file of the first frames alone ends where a FLAC frame of
            // the whole file ends, for a length of whole FLAC frames (a
            // multiple of the block sizes libFLAC uses).
            return fileBytes(dir, row, take, 8 * 4096).size();
    }
    return 0;
}

// The two numbers of "ends after X s of the Y s its header announces".
std::optional<std::pair<double, double>> statedTimes(const std::string& err) {
    const std::size_t at = err.find("ends after ");
    if (at == std::string::npos) return std::nullopt;
    double found = 0, announced = 0;
    if (std::sscanf(err.c_str() + at, "ends after %lf s of the %lf s its header announces", &found, &announced) != 2) {
        return std::nullopt;
    }
    return std::pair{found, announced};
}

class CutFilesByFormat : public testing::TestWithParam<Row> {};

TEST_P(CutFilesByFormat, RefusedWhereTheHeaderStatesTheLength) {
    const Row& row = GetParam();
    ScratchDir dir;
    const std::vector<float> take = makeTake(kFrames, row.channels, kRate);
    const std::string whole = fileBytes(dir, row, take, kFrames);
    const std::size_t boundary = boundaryCut(dir, row, take, whole);
    ASSERT_LT(boundary, whole.size());
    writeBytes(dir / "whole.in", whole);
    const Decoded full = decode(dir / "whole.in");
    ASSERT_TRUE(full.opens);
    ASSERT_GE(full.frames(), kFrames);

    // The whole file.
    const ToolResult r = runTool({"process", "whole.in", "out.wav", "--bits", "24", "--quiet"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(decode(dir / "out.wav").frames(), full.frames());

    const struct {
        const char* where;
        std::size_t size;
    } cuts[] = {{"at a frame boundary", boundary}, {"in the middle of a frame", boundary - 3}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.where);
        writeBytes(dir / "cut.in", whole.substr(0, cut.size));
        // What is left, as libsndfile sees it: frames that decode, frames
        // that end in an error, or a file it does not open (a CAF data chunk
        // past the end of the file), where the frames left are counted from
        // the bytes cut off.
        const Decoded held = decode(dir / "cut.in");
        sf_count_t heldFrames = held.frames();
        if (!held.opens) {
            ASSERT_EQ(row.boundary, Boundary::Samples);
            heldFrames = kFrames - kCutFrames - (&cut == &cuts[0] ? 0 : 1);
        } else if (&cut == &cuts[0]) {
            // The fixture: what is left is the start of the take, whole.
            ASSERT_FALSE(held.damaged) << "the cut is not at a frame boundary";
            ASSERT_LE(held.samples.size(), full.samples.size());
            const std::vector<float> start(full.samples.begin(),
                                           full.samples.begin() + static_cast<std::ptrdiff_t>(held.samples.size()));
            ASSERT_EQ(held.samples, start) << "the cut is not at a frame boundary";
        }
        ASSERT_GT(heldFrames, 0);
        ASSERT_LT(heldFrames, full.frames());
        const double heldSeconds = static_cast<double>(heldFrames) / kRate;
        const double wholeSeconds = static_cast<double>(full.frames()) / kRate;

        const ToolResult plain = runTool({"process", "cut.in", "out.wav", "--bits", "24", "--quiet"}, dir.path());
        const ToolResult accepted =
            runTool({"process", "cut.in", "accepted.wav", "--bits", "24", "--accept-cut", "--quiet"}, dir.path());
        if (held.damaged) {
            // A frame that does not decode: refused, also under --accept-cut.
            for (const ToolResult* r : {&plain, &accepted}) {
                EXPECT_EQ(r->exitCode, 1) << r->err;
                EXPECT_NE(r->err.find("cut.in is damaged "), std::string::npos) << r->err;
            }
        } else if (row.statesLength) {
            EXPECT_EQ(plain.exitCode, 1) << "a cut file was processed: " << plain.err;
            EXPECT_NE(plain.err.find("cut.in ends after "), std::string::npos) << plain.err;
            if (held.opens) {
                ASSERT_EQ(accepted.exitCode, 0) << accepted.err;
                EXPECT_NE(accepted.err.find("warning: cut.in ends after "), std::string::npos) << accepted.err;
                EXPECT_EQ(decode(dir / "accepted.wav").frames(), heldFrames);
            } else {
                // What libsndfile cannot open, the tool cannot process.
                EXPECT_EQ(accepted.exitCode, 1) << accepted.err;
            }
            for (const std::string* err : {&plain.err, &accepted.err}) {
                const auto times = statedTimes(*err);
                ASSERT_TRUE(times) << *err;
                // To the hundredth the message gives: what is left, and
                // what the whole file holds.
                EXPECT_NEAR(times->first, heldSeconds, 0.006) << *err;
                EXPECT_NEAR(times->second, wholeSeconds, 0.006) << *err;
            }
        } else {
            for (const ToolResult* r : {&plain, &accepted}) {
                EXPECT_EQ(r->exitCode, 0) << r->err;
                EXPECT_EQ(r->err.find("ends after"), std::string::npos) << r->err;
            }
            EXPECT_EQ(decode(dir / "out.wav").frames(), heldFrames);
        }
    }
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

// ---- Lengths at rates no audio has ------------------------------------------

// A damaged header may give a sample rate of any value, which libsndfile
// takes as it comes or refuses: the lengths of a file cut short are told in
// frames, whole numbers of a few digits, never in seconds of such a rate.
struct RateCase {
    const char* what;
    int format;
    double rate;  // the header's
};

// The rate of an AIFF COMM chunk, an 80-bit extended float, big-endian; of
// a CAF desc chunk, a big-endian double.
void setRate(std::string& b, double rate) {
    if (b.substr(0, 4) == "caff") {
        const std::size_t desc = b.find("desc");
        ASSERT_NE(desc, std::string::npos);
        const auto bits = std::bit_cast<std::uint64_t>(rate);
        for (int i = 0; i < 8; ++i) b[desc + 12 + i] = static_cast<char>(bits >> (56 - 8 * i));
        return;
    }
    const std::size_t comm = b.find("COMM");
    ASSERT_NE(comm, std::string::npos);
    int exponent = 0;
    const double mantissa = std::frexp(rate, &exponent);  // rate = mantissa 2^exponent, 0.5 <= mantissa < 1
    const auto biased = static_cast<std::uint16_t>(exponent - 1 + 16383);
    const auto fraction = static_cast<std::uint64_t>(std::ldexp(mantissa, 64));
    b[comm + 16] = static_cast<char>(biased >> 8);
    b[comm + 17] = static_cast<char>(biased & 0xFF);
    for (int i = 0; i < 8; ++i) b[comm + 18 + i] = static_cast<char>(fraction >> (56 - 8 * i));
}

const RateCase kRates[] = {
    // libsndfile reads these AIFF rates as 1, 1, 800000000 and 67108864 Hz.
    {"AIFF_at_1e_300_Hz", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1e-300},
    {"AIFF_at_half_a_Hz", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0.5},
    {"AIFF_at_3e9_Hz", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 3e9},
    {"AIFF_at_1e300_Hz", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1e300},
    // A cut CAF file libsndfile refuses: the lengths come from the header.
    {"CAF_at_1e_300_Hz", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1e-300},
    {"CAF_at_1e300_Hz", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1e300},
    {"CAF_at_minus_48000_Hz", SF_FORMAT_CAF | SF_FORMAT_PCM_16, -48000.0},
};

class CutFilesAtRates : public testing::TestWithParam<RateCase> {};

TEST_P(CutFilesAtRates, TellTheirLengthsInFrames) {
    const RateCase& c = GetParam();
    ScratchDir dir;
    writeFile(dir / "whole.in", c.format, 1, kRate, makeTake(kFrames, 1, kRate));
    std::string bytes = readBytes(dir / "whole.in");
    setRate(bytes, c.rate);
    // 16-bit mono: the last kCutFrames frames of the data, which ends the file.
    writeBytes(dir / "cut.in", bytes.substr(0, bytes.size() - 2 * kCutFrames));
    const ToolResult r = runTool({"process", "cut.in", "out.wav", "--quiet"}, dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string said = "cut.in ends after " + std::to_string(kFrames - kCutFrames) + " frames of the " +
                             std::to_string(kFrames) + " frames its header announces: ";
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
}

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.what; }

// ---- Encodings of packets of varying size ------------------------------------

// ALAC packets and G.72x samples have no fixed size in bytes, so what a cut
// file holds is not told by the bytes left: it is what libsndfile decodes
// (an ALAC packet table may count packets that are not there), and the
// whole length is the packet table's where the file has one.
struct PacketCase {
    const char* what;
    int format;
    int channels;
    int frames;    // of the whole file
    int cutBytes;  // off its end: inside the last ALAC packet, which libsndfile must still open
};

const PacketCase kPackets[] = {
    {"CAF_ALAC_16_bit", SF_FORMAT_CAF | SF_FORMAT_ALAC_16, 1, kFrames, 40},
    {"CAF_ALAC_24_bit_stereo", SF_FORMAT_CAF | SF_FORMAT_ALAC_24, 2, kFrames, 3},
    {"AU_G721", SF_FORMAT_AU | SF_FORMAT_G721_32, 1, kFrames, 1001},
    {"WAV_G721", SF_FORMAT_WAV | SF_FORMAT_G721_32, 1, kFrames, 1001},
};

class CutFilesOfPackets : public testing::TestWithParam<PacketCase> {};

TEST_P(CutFilesOfPackets, TellWhatDecodes) {
    const PacketCase& c = GetParam();
    ScratchDir dir;
    writeFile(dir / "whole.in", c.format, c.channels, kRate, makeTake(c.frames, c.channels, kRate));
    const std::string bytes = readBytes(dir / "whole.in");
    writeBytes(dir / "cut.in", bytes.substr(0, bytes.size() - static_cast<std::size_t>(c.cutBytes)));
    const Decoded whole = decode(dir / "whole.in"), held = decode(dir / "cut.in");
    ASSERT_EQ(whole.frames(), c.frames);
    ASSERT_TRUE(held.opens) << "the fixture: libsndfile opens the cut file";
    ASSERT_LT(held.frames(), whole.frames());

    const ToolResult plain = runTool({"process", "cut.in", "out.wav", "--quiet"}, dir.path());
    const ToolResult accepted = runTool({"process", "cut.in", "accepted.wav", "--accept-cut", "--quiet"}, dir.path());
    EXPECT_EQ(plain.exitCode, 1) << plain.err;
    for (const std::string* err : {&plain.err, &accepted.err}) {
        const auto times = statedTimes(*err);
        ASSERT_TRUE(times) << *err;
        EXPECT_NEAR(times->first, static_cast<double>(held.frames()) / kRate, 0.006) << *err;
        EXPECT_NEAR(times->second, static_cast<double>(whole.frames()) / kRate, 0.006) << *err;
    }
    ASSERT_EQ(accepted.exitCode, 0) << accepted.err;
    EXPECT_EQ(decode(dir / "accepted.wav").frames(), held.frames());
}

// A cut ALAC file whose packet table counts a packet that libsndfile counts
// as 4096 frames, of which none decodes (the file fuzzer's finding): it holds
// nothing, and --accept-cut has nothing to take.
TEST(CutFilesOfPackets, NothingLeftIsNoCutToAccept) {
    ScratchDir dir;
    const std::string seed = std::string(GATECOMP_TEST_FILE_SEEDS) + "/caf-alac-packet-past-the-end-cut.caf";
    writeBytes(dir / "cut.in", readBytes(seed));
    const Decoded held = decode(dir / "cut.in");
    ASSERT_TRUE(held.opens);
    ASSERT_GT(held.announced, 0) << "the fixture: libsndfile announces frames";
    ASSERT_EQ(held.frames(), 0) << "the fixture: nothing decodes";
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "--accept-cut" : "plain");
        std::vector<std::string> args{"process", "cut.in", "out.wav", "--quiet"};
        if (accept) args.push_back("--accept-cut");
        const ToolResult r = runTool(args, dir.path());
        EXPECT_EQ(r.exitCode, 1) << r.err;
        const auto times = statedTimes(r.err);
        ASSERT_TRUE(times) << r.err;
        EXPECT_EQ(times->first, 0.0) << r.err;
        EXPECT_EQ(r.err.find("--accept-cut"), std::string::npos) << "offers to process nothing: " << r.err;
    }
}

void PrintTo(const PacketCase& c, std::ostream* os) { *os << c.what; }

INSTANTIATE_TEST_SUITE_P(Packets, CutFilesOfPackets, testing::ValuesIn(kPackets),
                         [](const auto& info) { return std::string(info.param.what); });

INSTANTIATE_TEST_SUITE_P(Rates, CutFilesAtRates, testing::ValuesIn(kRates),
                         [](const auto& info) { return std::string(info.param.what); });

INSTANTIATE_TEST_SUITE_P(Formats, CutFilesByFormat, testing::ValuesIn(kRows), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

}  // namespace
