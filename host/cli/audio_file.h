// Audio files through libsndfile: opening an input (WAV, FLAC or AIFF, one or
// two channels) and deciding its processing path, and writing an output in
// the container its file name asks for.
//
// Paths: integer samples of up to 16 bits go through the library's Int16 path
// and are written as 16-bit PCM; float, double, 24- and 32-bit samples go
// through the Float32 path and are written as 32-bit float (as 24-bit PCM,
// limited to full scale, where the container is FLAC, which has no float).
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

namespace gatecomp::cli {

enum class SamplePath { Int16, Float32 };

const char* nameOf(SamplePath path);

class InputAudio {
public:
    // Throws RunError naming the problem: missing or unreadable file, not a
    // WAV, FLAC or AIFF file, an encoding without a path, more than two
    // channels, no samples.
    explicit InputAudio(const std::string& path);
    InputAudio(const InputAudio&) = delete;
    InputAudio& operator=(const InputAudio&) = delete;
    ~InputAudio();

    const std::string& path() const { return path_; }
    int channels() const { return info_.channels; }
    int sampleRate() const { return info_.samplerate; }
    sf_count_t frames() const { return info_.frames; }
    SamplePath samplePath() const { return samplePath_; }
    // "WAV, 16-bit PCM".
    const std::string& description() const { return description_; }

    // Interleaved frames; returns the number read (0 at the end). Throws
    // RunError when the file cannot be decoded.
    sf_count_t read(std::int16_t* frames, sf_count_t count);
    sf_count_t read(float* frames, sf_count_t count);

private:
    void checkRead(sf_count_t got, sf_count_t wanted);

    std::string path_;
    int fd_ = -1;
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    SamplePath samplePath_ = SamplePath::Int16;
    std::string description_;
};

// The container a file name asks for by its extension (.wav, .flac, .aif,
// .aiff, .aifc); throws UsageError for any other.
int containerOf(const std::string& path);

class OutputAudio {
public:
    // Writes into the open file descriptor `fd` (which it does not close);
    // `name` is used in messages. Throws RunError when libsndfile cannot write
    // this combination.
    OutputAudio(int fd, const std::string& name, int container, SamplePath path, int channels, int sampleRate);
    OutputAudio(const OutputAudio&) = delete;
    OutputAudio& operator=(const OutputAudio&) = delete;
    ~OutputAudio();

    void write(const std::int16_t* frames, sf_count_t count);
    void write(const float* frames, sf_count_t count);
    // Completes the file (header sizes); throws RunError on failure.
    void finish();

    // True when float samples are stored as integers, limited to full scale.
    bool limitsToFullScale() const { return limits_; }
    const std::string& description() const { return description_; }

private:
    void checkWrite(sf_count_t written, sf_count_t wanted);

    std::string name_;
    SNDFILE* file_ = nullptr;
    bool limits_ = false;
    std::string description_;
};

}  // namespace gatecomp::cli
