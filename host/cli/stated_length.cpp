#include "stated_length.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "leading_tag.h"

namespace gatecomp::cli {

namespace {

constexpr int kMostChunks = 4096;

// The frames of a block of a block-coded WAV encoding, as libsndfile takes
// them from the "fmt " chunk (it refuses a header whose count of samples per
// block does not fit the block's size); 0 for others.
long long blockFrames(unsigned long long tag, unsigned long long channels, unsigned long long align,
                      std::optional<unsigned long long> perBlock) {
    if (!perBlock || channels == 0 || channels > 2) return 0;
    const long long c = static_cast<long long>(channels), a = static_cast<long long>(align),
                    given = static_cast<long long>(*perBlock);
    long long expected = 0;
    if (tag == 0x11 && a > 4 * c) expected = 2 * (a - 4 * c) / c + 1;  // IMA ADPCM
    if (tag == 0x02 && a > 6 * c) expected = 2 * (a - 6 * c) / c;      // MS ADPCM
    if (tag == 0x31 && c == 1 && a == 65) expected = 320;              // GSM 6.10
    return expected > 0 && given == expected ? expected : 0;
}

// WAV-style "fmt " contents at `at`: the rate, and the units of the data:
// frames of PCM, float and companded samples, blocks of ADPCM and GSM 6.10.
// The bytes of a frame are the channels times the bytes of a sample, as
// libsndfile reads them, whatever the block alignment field says.
void readWaveFormat(const HeaderBytes& h, long long at, bool little, StatedData& d) {
    const auto tag = h.number(at, 2, little), channels = h.number(at + 2, 2, little),
               rate = h.number(at + 4, 4, little), align = h.number(at + 12, 2, little),
               bits = h.number(at + 14, 2, little), extra = h.number(at + 16, 2, little);
    if (!tag || !channels || !rate || !align || !bits) return;
    d.sampleRate = static_cast<double>(*rate);
    const bool fixed = *tag == 1 || *tag == 3 || *tag == 6 || *tag == 7 || *tag == 0xFFFE;
    const unsigned long long bytes = *tag == 6 || *tag == 7 ? 1 : (*bits + 7) / 8;
    if (fixed) {
        const bool known = *channels > 0 && *channels <= 1024 && bytes > 0 && bytes <= 8;
        d.unitBytes = known ? static_cast<int>(*channels * bytes) : 0;
        d.unitFrames = 1;
        return;
    }
    const auto perBlock = extra && *extra >= 2 ? h.number(at + 18, 2, little) : std::nullopt;
    const long long frames = blockFrames(*tag, *channels, *align, perBlock);
    d.unitBytes = frames > 0 ? static_cast<int>(*align) : 0;
    d.unitFrames = static_cast<int>(frames);
    d.partialUnitCounts = *tag != 0x02;
}

std::optional<StatedData> finish(const HeaderBytes& h, StatedData d, long long dataStart) {
    d.present = std::clamp(h.size() - dataStart, 0LL, d.announced);
    return d;
}

// RIFF, RIFX, RF64 and BW64 (WAV).
std::optional<StatedData> riffData(const HeaderBytes& h, bool little, bool sized64) {
    StatedData d;
    std::optional<unsigned long long> ds64Data;
    long long at = 12;
    for (int i = 0; i < kMostChunks; ++i) {
        const auto size = h.number(at + 4, 4, little);
        if (!size) return std::nullopt;
        if (h.tagIs(at, "ds64")) ds64Data = h.number(at + 16, 8, true);
        if (h.tagIs(at, "fmt ")) readWaveFormat(h, at + 8, little, d);
        if (h.tagIs(at, "data")) {
            // libsndfile takes an RF64 file's length from its ds64 chunk,
            // whatever the data chunk's own 32-bit size says.
            unsigned long long bytes = *size;
            if (sized64 && ds64Data) bytes = *ds64Data;
            // Writers to a pipe, which cannot go back to the header, leave
            // these in place of the length.
            if (bytes == 0 || bytes == 0xFFFFFFFFull || bytes == 0x7FFFF000ull || bytes > (1ull << 62)) return std::nullopt;
            d.announced = static_cast<long long>(bytes);
            return finish(h, d, at + 8);
        }
        // libsndfile reads the frame count of a fact chunk, 4 bytes, however
        // small its size.
        const unsigned long long bytes = h.tagIs(at, "fact") ? std::max(*size, 4ull) : *size;
        at += 8 + static_cast<long long>(bytes) + static_cast<long long>(bytes & 1);
    }
    return std::nullopt;
}

// Sony Wave64: chunks named by GUIDs (whose first four bytes are the tag),
// sizes of 64 bits counting the 24-byte chunk header, aligned to 8 bytes.
std::optional<StatedData> wave64Data(const HeaderBytes& h) {
    StatedData d;
    long long at = 40;
    for (int i = 0; i < kMostChunks; ++i) {
        const auto size = h.number(at + 16, 8, true);
        if (!size || *size < 24 || *size > (1ull << 62)) return std::nullopt;
        if (h.tagIs(at, "fmt ")) readWaveFormat(h, at + 24, true, d);
        if (h.tagIs(at, "data")) {
            d.announced = static_cast<long long>(*size) - 24;
            return finish(h, d, at + 24);
        }
        at += (static_cast<long long>(*size) + 7) & ~7LL;
    }
    return std::nullopt;
}

// Bits of a sample as libsndfile reads an AIFF-C encoding: the COMM
// chunk's sample size for PCM, a size of its own for float and companded
// samples (whatever the COMM chunk says); 0 for the compressed encodings.
unsigned long long aiffcSampleBits(const HeaderBytes& h, long long at, unsigned long long commBits) {
    for (const char* pcm : {"NONE", "twos", "sowt", "in24", "in32", "42n1", "23ni", "raw "}) {
        if (h.tagIs(at, pcm)) return commBits;
    }
    if (h.tagIs(at, "fl32") || h.tagIs(at, "FL32")) return 32;
    if (h.tagIs(at, "fl64") || h.tagIs(at, "FL64")) return 64;
    for (const char* companded : {"ulaw", "ULAW", "alaw", "ALAW"}) {
        if (h.tagIs(at, companded)) return 8;
    }
    return 0;
}

// AIFF and AIFF-C: the SSND chunk, after its offset and block size fields.
std::optional<StatedData> aiffData(const HeaderBytes& h) {
    StatedData d;
    long long at = 12;
    for (int i = 0; i < kMostChunks; ++i) {
        const auto size = h.number(at + 4, 4, false);
        if (!size) return std::nullopt;
        if (h.tagIs(at, "COMM")) {
            const auto channels = h.number(at + 8, 2, false), commBits = h.number(at + 14, 2, false);
            if (channels && commBits) {
                // libsndfile reads an encoding where the chunk has room for
                // one, in AIFF and AIFF-C alike.
                const unsigned long long bits = *size >= 22 ? aiffcSampleBits(h, at + 26, *commBits) : *commBits;
                const unsigned long long bytes = (bits + 7) / 8;
                const bool known = *channels > 0 && *channels <= 1024 && bytes > 0 && bytes <= 8;
                d.unitBytes = known ? static_cast<int>(*channels * bytes) : 0;
                d.unitFrames = 1;
            }
            unsigned char ext[10];
            if (h.get(at + 16, ext, sizeof ext)) {
                // The 80-bit extended float of the sample rate.
                const int exponent = ((ext[0] & 0x7F) << 8 | ext[1]) - 16383 - 63;
                unsigned long long mantissa = 0;
                for (int k = 2; k < 10; ++k) mantissa = (mantissa << 8) | ext[k];
                d.sampleRate = std::ldexp(static_cast<double>(mantissa), exponent);
            }
        }
        if (h.tagIs(at, "SSND")) {
            const auto offset = h.number(at + 8, 4, false);
            if (!offset || *size < 8 + *offset) return std::nullopt;
            d.announced = static_cast<long long>(*size - 8 - *offset);
            return finish(h, d, at + 16 + static_cast<long long>(*offset));
        }
        at += 8 + static_cast<long long>(*size) + static_cast<long long>(*size & 1);
    }
    return std::nullopt;
}

// Core Audio Format: 64-bit chunk sizes; a data chunk of size -1 runs to
// the end of the file and announces nothing.
std::optional<StatedData> cafData(const HeaderBytes& h) {
    StatedData d;
    long long at = 8;
    for (int i = 0; i < kMostChunks; ++i) {
        const auto size = h.number(at + 4, 8, false);
        if (!size) return std::nullopt;
        if (h.tagIs(at, "desc")) {
            // The bytes of a frame as libsndfile reads them: those of a
            // packet of one frame of PCM or float samples (it refuses other
            // sizes), a byte a channel of companded samples (whatever size
            // the packet is given).
            const auto rate = h.number(at + 12, 8, false), bytes = h.number(at + 28, 4, false),
                       frames = h.number(at + 32, 4, false), channels = h.number(at + 36, 4, false);
            if (rate) d.sampleRate = std::bit_cast<double>(*rate);
            std::optional<unsigned long long> frameBytes;
            if (h.tagIs(at + 20, "lpcm") && frames && *frames == 1) frameBytes = bytes;
            if (h.tagIs(at + 20, "alaw") || h.tagIs(at + 20, "ulaw")) frameBytes = channels;
            if (frameBytes && *frameBytes > 0 && *frameBytes <= 8192) {
                d.unitBytes = static_cast<int>(*frameBytes);
                d.unitFrames = 1;
            }
            // Its 32 bytes of fields, and what a larger size adds as
            // libsndfile skips it: by the size's low 32 bits.
            const auto extra = static_cast<std::int32_t>(static_cast<std::uint32_t>(*size - 32));
            at += 12 + 32 + static_cast<long long>(std::max<std::int32_t>(extra, 0));
            continue;
        }
        if (*size > (1ull << 62)) return std::nullopt;
        if (h.tagIs(at, "pakt") && *size >= 24) {
            // The packet table of an encoding of packets of varying size
            // (ALAC): after its count of packets, the frames they decode to.
            const auto valid = h.number(at + 20, 8, false);
            if (valid && *valid <= (1ull << 62)) d.countedFrames = static_cast<long long>(*valid);
        }
        if (h.tagIs(at, "data")) {
            if (*size < 4) return std::nullopt;
            d.announced = static_cast<long long>(*size) - 4;  // after the edit count
            return finish(h, d, at + 16);
        }
        at += 12 + static_cast<long long>(*size);
    }
    return std::nullopt;
}

// Sun/NeXT AU: a header of six 32-bit fields (the magic, the data's offset
// and size, the encoding, the rate and the channels), big-endian (".snd") or
// little-endian ("dns."). libsndfile reads the offset and size as signed:
// a size of -1 (0xFFFFFFFF, as a writer to a pipe leaves it) leaves the
// length unknown, and other negative ones leave no data.
std::optional<StatedData> auData(const HeaderBytes& h, bool little) {
    const auto offset = h.number(4, 4, little), size = h.number(8, 4, little), encoding = h.number(12, 4, little),
               rate = h.number(16, 4, little), channels = h.number(20, 4, little);
    if (!offset || !size || !encoding || !rate || !channels || *offset > 0x7FFFFFFFull || *size == 0 ||
        *size > 0x7FFFFFFFull) {
        return std::nullopt;
    }
    StatedData d;
    d.sampleRate = static_cast<double>(*rate);
    unsigned long long bytes = 0;  // of a sample
    switch (*encoding) {
        case 1:    // u-law
        case 2:    // 8-bit PCM
        case 27:   // A-law
            bytes = 1;
            break;
        case 3: bytes = 2; break;
        case 4: bytes = 3; break;
        case 5:    // 32-bit PCM
        case 6:    // float
            bytes = 4;
            break;
        case 7: bytes = 8; break;  // double
        default: break;            // G.721, G.723: no fixed frame size
    }
    if (bytes > 0 && *channels > 0 && *channels <= 1024) {
        d.unitBytes = static_cast<int>(*channels * bytes);
        d.unitFrames = 1;
    }
    d.announced = static_cast<long long>(*size);
    // libsndfile reads the samples of an offset inside the header from the
    // header's end (it counts its frames from the offset).
    return finish(h, d, std::max<long long>(static_cast<long long>(*offset), 24));
}

}  // namespace

std::optional<StatedData> statedData(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return std::nullopt;
    const long long origin = leadingTagBytes(fd);
    const HeaderBytes h(fd, origin, static_cast<long long>(st.st_size) - origin);
    if (h.tagIs(0, "RIFF") && h.tagIs(8, "WAVE")) return riffData(h, true, false);
    if (h.tagIs(0, "RIFX") && h.tagIs(8, "WAVE")) return riffData(h, false, false);
    if ((h.tagIs(0, "RF64") || h.tagIs(0, "BW64")) && h.tagIs(8, "WAVE")) return riffData(h, true, true);
    if (h.tagIs(0, "riff") && h.tagIs(24, "wave")) return wave64Data(h);
    if (h.tagIs(0, "FORM") && (h.tagIs(8, "AIFF") || h.tagIs(8, "AIFC"))) return aiffData(h);
    if (h.tagIs(0, "caff")) return cafData(h);
    if (h.tagIs(0, ".snd")) return auData(h, false);
    if (h.tagIs(0, "dns.")) return auData(h, true);
    return std::nullopt;
}

}  // namespace gatecomp::cli
