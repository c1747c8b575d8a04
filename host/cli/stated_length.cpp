#include "stated_length.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "leading_tag.h"

namespace gatecomp::cli {

namespace {

constexpr int kMostChunks = 4096;

// WAV-style "fmt " contents at `at`: the rate, and the bytes of a frame for
// PCM, float and companded samples.
// The bytes of a frame are the channels times the bytes of a sample, as
// libsndfile reads them, whatever the block alignment field says.
void readWaveFormat(const HeaderBytes& h, long long at, bool little, StatedData& d) {
    const auto tag = h.number(at, 2, little), channels = h.number(at + 2, 2, little),
               rate = h.number(at + 4, 4, little), bits = h.number(at + 14, 2, little);
    if (!tag || !channels || !rate || !bits) return;
    d.sampleRate = static_cast<double>(*rate);
    const bool fixed = *tag == 1 || *tag == 3 || *tag == 6 || *tag == 7 || *tag == 0xFFFE;
    const unsigned long long bytes = *tag == 6 || *tag == 7 ? 1 : (*bits + 7) / 8;
    d.bytesPerFrame = fixed && *channels > 0 && *channels <= 1024 && bytes <= 8 ? static_cast<int>(*channels * bytes) : 0;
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
            unsigned long long bytes = *size;
            if (sized64 && bytes == 0xFFFFFFFFull && ds64Data) bytes = *ds64Data;
            // Writers to a pipe, which cannot go back to the header, leave
            // these in place of the length.
            if (bytes == 0 || bytes == 0xFFFFFFFFull || bytes == 0x7FFFF000ull || bytes > (1ull << 62)) return std::nullopt;
            d.announced = static_cast<long long>(bytes);
            return finish(h, d, at + 8);
        }
        at += 8 + static_cast<long long>(*size) + static_cast<long long>(*size & 1);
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

// AIFF and AIFF-C: the SSND chunk, after its offset and block size fields.
std::optional<StatedData> aiffData(const HeaderBytes& h) {
    StatedData d;
    long long at = 12;
    for (int i = 0; i < kMostChunks; ++i) {
        const auto size = h.number(at + 4, 4, false);
        if (!size) return std::nullopt;
        if (h.tagIs(at, "COMM")) {
            const auto channels = h.number(at + 8, 2, false), bits = h.number(at + 14, 2, false);
            const bool compressed = *size >= 22 && !h.tagIs(at + 26, "NONE") && !h.tagIs(at + 26, "twos") &&
                                    !h.tagIs(at + 26, "sowt") && !h.tagIs(at + 26, "fl32") &&
                                    !h.tagIs(at + 26, "FL32") && !h.tagIs(at + 26, "fl64") &&
                                    !h.tagIs(at + 26, "in24") && !h.tagIs(at + 26, "in32");
            if (channels && bits && !compressed) d.bytesPerFrame = static_cast<int>(*channels * ((*bits + 7) / 8));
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
        if (!size || *size > (1ull << 62)) return std::nullopt;
        if (h.tagIs(at, "desc")) {
            const auto rate = h.number(at + 12, 8, false), bytes = h.number(at + 28, 4, false),
                       frames = h.number(at + 32, 4, false);
            if (rate) d.sampleRate = std::bit_cast<double>(*rate);
            if (bytes && frames && *frames == 1) d.bytesPerFrame = static_cast<int>(*bytes);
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
    return std::nullopt;
}

}  // namespace gatecomp::cli
