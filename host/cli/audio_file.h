// Audio files through libsndfile, read and written through large buffers
// (buffered_file.h): opening an input in any format libsndfile reads (one or
// two channels) and deciding its processing path, and writing an output in
// the format chosen for it (audio_format.h), with integer outputs of the
// Float32 path clipped and, at 16 bits and fewer, dithered (bit_reduction.h).
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio_format.h"
#include "bit_reduction.h"
#include "buffered_file.h"

namespace gatecomp::cli {

class InputAudio {
public:
    // `path` "-" reads standard input. Throws RunError naming the problem:
    // missing or unreadable file, not audio, a damaged header, more than two
    // channels, no samples.
    explicit InputAudio(const std::string& path);
    InputAudio(const InputAudio&) = delete;
    InputAudio& operator=(const InputAudio&) = delete;
    ~InputAudio();

    // The name for messages ("standard input" for "-").
    const std::string& name() const { return name_; }
    int channels() const { return info_.channels; }
    int sampleRate() const { return info_.samplerate; }
    sf_count_t frames() const { return info_.frames; }
    int format() const { return info_.format; }
    SamplePath samplePath() const { return samplePath_; }
    // "WAV (Microsoft), Signed 16 bit PCM".
    const std::string& description() const { return description_; }

    // Interleaved frames; returns the number read (0 at the end). Throws
    // RunError when the file cannot be decoded.
    sf_count_t read(std::int16_t* frames, sf_count_t count);
    sf_count_t read(float* frames, sf_count_t count);

private:
    void checkRead(sf_count_t got, sf_count_t wanted);
    void release();

    std::string name_;
    int fd_ = -1;
    std::unique_ptr<BufferedFile> io_;
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    SamplePath samplePath_ = SamplePath::Int16;
    std::string description_;
    sf_count_t framesRead_ = 0;
};

class OutputAudio {
public:
    // Writes `format` into the open file descriptor `fd` (which it does not
    // close); `name` is used in messages. `dither` false turns the 16-bit
    // dither off. Throws RunError when libsndfile cannot write this
    // combination.
    OutputAudio(int fd, const std::string& name, int format, SamplePath path, int channels, int sampleRate,
                bool dither);
    OutputAudio(const OutputAudio&) = delete;
    OutputAudio& operator=(const OutputAudio&) = delete;
    ~OutputAudio();

    void write(const std::int16_t* frames, sf_count_t count);
    void write(const float* frames, sf_count_t count);
    // Completes the file (header sizes) and writes out the buffer; throws
    // RunError on failure.
    void finish();

    // Samples the tool clipped to full scale while reducing the bit depth.
    std::int64_t clipped() const { return reduction_ ? reduction_->clipped() : 0; }
    // True when the tool reduces the samples to fewer bits.
    bool reducesBits() const { return reduction_ != nullptr; }
    bool dithers() const { return reduction_ && reduction_->dithers(); }
    int format() const { return format_; }
    const std::string& description() const { return description_; }

private:
    void checkWrite(sf_count_t written, sf_count_t wanted);
    template <class Sample>
    void reduce(const Sample* frames, sf_count_t count);

    std::string name_;
    int channels_;
    int format_;
    std::unique_ptr<BufferedFile> io_;
    SNDFILE* file_ = nullptr;
    std::unique_ptr<BitReduction> reduction_;
    std::vector<float> widened_;
    std::vector<std::int32_t> reduced_;
    std::string description_;
};

}  // namespace gatecomp::cli
