// The length of the sample data that a container's header announces, read
// from the header itself: libsndfile takes a data chunk that runs past the
// end of the file for as long as the file is, without an error, so a cut
// file is told from a whole one here. WAV (RIFF, RIFX, RF64, BW64), W64,
// AIFF and AIFF-C, CAF.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <optional>

namespace gatecomp::cli {

// Bytes of an open file's header, `origin` bytes in (past a leading tag),
// read where they are without moving the file's position.
class HeaderBytes {
public:
    HeaderBytes(int fd, long long origin, long long size) : fd_(fd), origin_(origin), size_(size) {}
    long long size() const { return size_; }
    bool get(long long at, unsigned char* to, std::size_t n) const {
        return at >= 0 && at + static_cast<long long>(n) <= size_ &&
               pread(fd_, to, n, static_cast<off_t>(origin_ + at)) == static_cast<ssize_t>(n);
    }
    // Unsigned integers of `n` bytes, little- or big-endian; nullopt past the end.
    std::optional<unsigned long long> number(long long at, int n, bool little) const {
        unsigned char b[8];
        if (!get(at, b, static_cast<std::size_t>(n))) return std::nullopt;
        unsigned long long v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | b[little ? n - 1 - i : i];
        return v;
    }
    bool tagIs(long long at, const char* tag) const {
        unsigned char b[4];
        return get(at, b, 4) && std::memcmp(b, tag, 4) == 0;
    }

private:
    int fd_;
    long long origin_, size_;
};

// The sample data a file's header announces, and how much of it the file
// holds.
struct StatedData {
    long long announced = 0;  // bytes of sample data the header gives
    long long present = 0;    // of those, the bytes the file holds
    int bytesPerFrame = 0;    // 0 where frames have no fixed size (ADPCM, ALAC) or it is not known
    double sampleRate = 0.0;  // from the header; 0 where it was not read

    bool cut() const {
        if (present >= announced) return false;
        if (bytesPerFrame > 0) return present / bytesPerFrame < announced / bytesPerFrame;
        return announced - present > 1;  // more than the byte that pads a chunk to an even length
    }
    // Seconds of audio the header announces, from the `found` seconds the
    // file holds where frames have no fixed size; negative when unknown.
    double announcedSeconds(double found) const {
        if (bytesPerFrame > 0 && sampleRate > 0.0) return static_cast<double>(announced / bytesPerFrame) / sampleRate;
        return present > 0 ? found * static_cast<double>(announced) / static_cast<double>(present) : -1.0;
    }
    double presentSeconds() const {
        return bytesPerFrame > 0 && sampleRate > 0.0 ? static_cast<double>(present / bytesPerFrame) / sampleRate : -1.0;
    }
};

// What the header of the file open as `fd` announces, in the containers
// that state the length of their sample data; nullopt for others, and where
// the header gives no length.
std::optional<StatedData> statedData(int fd);

}  // namespace gatecomp::cli
