// The length of the sample data that a container's header announces, read
// from the header itself: libsndfile takes a data chunk that runs past the
// end of the file for as long as the file is, without an error, so a cut
// file is told from a whole one here. WAV (RIFF, RIFX, RF64, BW64), W64,
// AIFF and AIFF-C, CAF, AU.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <limits>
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
// holds. The data comes in units of a fixed size where the encoding has
// them: a frame of PCM, float or companded samples, or a block of a
// block-coded encoding (IMA and MS ADPCM, GSM 6.10), each of a known number
// of frames.
struct StatedData {
    long long announced = 0;  // bytes of sample data the header gives
    long long present = 0;    // of those, the bytes the file holds
    int unitBytes = 0;        // 0 where units have no fixed size (ALAC, G.72x) or it is not known
    int unitFrames = 0;       // frames in a unit: 1 for a frame, the frames of a block
    // libsndfile decodes a block cut short as a whole one (IMA ADPCM, GSM
    // 6.10); it leaves it out otherwise (MS ADPCM).
    bool partialUnitCounts = false;
    // Where units have no fixed size, the frames the header counts as a
    // whole (a CAF packet table's valid frames); -1 where it gives none.
    long long countedFrames = -1;
    double sampleRate = 0.0;  // from the header; 0 where it was not read

    bool cut() const {
        if (present >= announced) return false;
        if (unitBytes > 0 && unitFrames == 1) return present / unitBytes < announced / unitBytes;
        // A block cut short cannot be decoded as it was written; where units
        // are not known, any byte missing but the one that pads a chunk to
        // an even length.
        return announced - present > 1;
    }
    // The frames in `bytes` of sample data; -1 where units are not known.
    long long framesIn(long long bytes) const {
        if (unitBytes <= 0 || unitFrames <= 0) return -1;
        const long long units = bytes / unitBytes + (partialUnitCounts && bytes % unitBytes != 0 ? 1 : 0);
        return units > std::numeric_limits<long long>::max() / unitFrames ? std::numeric_limits<long long>::max()
                                                                          : units * unitFrames;
    }
    long long announcedFrames() const { return framesIn(announced); }
    long long presentFrames() const { return framesIn(present); }
};

// What the header of the file open as `fd` announces, in the containers
// that state the length of their sample data; nullopt for others, and where
// the header gives no length.
std::optional<StatedData> statedData(int fd);

}  // namespace gatecomp::cli
