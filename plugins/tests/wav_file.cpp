/*
 * Reads and writes WAV files of 32-bit float samples, held interleaved in an Audio. The reader
 * loads the whole file, walks its chunks up to the first data chunk and throws on what it cannot
 * use; the writer builds the complete file in memory and stores it in one write. Header fields go
 * through little-endian helpers, while sample bytes are copied as they stand.
 */
#include "wav_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace gatecomp::plugintest {

namespace {

std::uint32_t u32(const unsigned char* p) {
    // The cast keeps a top byte of 128 or more out of an int's sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

}  // namespace

Audio readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error(path + ": not a WAV file");
    Audio audio;
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const std::size_t size = u32(chunk + 4);
        if (at + 8 + size > bytes.size()) throw std::runtime_error(path + ": truncated chunk");
        const unsigned char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            std::uint16_t format = u16(body);
            // The tag occupies bytes 24 and 25, hence the minimum of 26.
            if (format == 0xfffe && size >= 26) format = u16(body + 24);  // extensible: the sub-format's tag
            if (format != 3 || u16(body + 14) != 32) throw std::runtime_error(path + ": not 32-bit float samples");
            audio.channels = u16(body + 2);
            audio.sampleRate = static_cast<int>(u32(body + 4));
            // Zero channels count as no format, so the data chunk is then refused.
            haveFormat = audio.channels > 0;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) throw std::runtime_error(path + ": data before format");
            // Bytes short of a whole sample are dropped: 10 bytes give 2 samples.
            audio.samples.resize(size / sizeof(float));
            std::memcpy(audio.samples.data(), body, audio.samples.size() * sizeof(float));
            return audio;
        }
        // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error(path + ": no samples");
}

void writeWav(const std::string& path, const Audio& audio) {
    const auto dataBytes = static_cast<std::uint32_t>(audio.samples.size() * sizeof(float));
    std::string out = "RIFF";
    // The 36 is 4 for "WAVE", 24 for the format chunk and 8 for the data chunk's header.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 3);
    put16(out, static_cast<std::uint16_t>(audio.channels));
    put32(out, static_cast<std::uint32_t>(audio.sampleRate));
    put32(out, static_cast<std::uint32_t>(audio.sampleRate * audio.channels * 4));
    put16(out, static_cast<std::uint16_t>(audio.channels * 4));
    put16(out, 32);
    out += "data";
    put32(out, dataBytes);
    out.append(reinterpret_cast<const char*>(audio.samples.data()), dataBytes);
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace gatecomp::plugintest
