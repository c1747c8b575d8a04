// Audio files through libsndfile, read and written through large buffers
// (buffered_file.h): opening an input in any format libsndfile reads (one or
// two channels) and deciding its processing path, and writing an output in
// the format chosen for it (audio_format.h), with integer outputs of the
// Float32 path clipped and, at 16 bits and fewer, dithered (bit_reduction.h).
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <optional>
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
    // channels, no samples, audio that ends before the length its header
    // announces (unless `acceptCut`: then cut() tells).
    explicit InputAudio(const std::string& path, bool acceptCut = false);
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

    // Audio that ends before the length its header announces, taken under
    // `acceptCut`: the seconds found and announced. Known once read to the
    // end.
    struct Cut {
        double found = 0.0;
        double announced = 0.0;
    };
    const std::optional<Cut>& cut() const { return cut_; }
    // The file's bit rate over its length, kbit/s; and the nominal one its
    // Vorbis header gives (0 for none, and for other encodings).
    double averageKbps() const;
    double nominalKbps() const;

    // Interleaved frames; returns the number read (0 at the end). Throws
    // RunError when the file cannot be decoded.
    sf_count_t read(std::int16_t* frames, sf_count_t count);
    sf_count_t read(float* frames, sf_count_t count);

private:
    void checkRead(sf_count_t got, sf_count_t wanted);
    // Whether the last read failed: the decoder's error, or the system's.
    bool readFailed() const;
    void release();

    std::string name_;
    int fd_ = -1;
    std::unique_ptr<BufferedFile> io_;
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    SamplePath samplePath_ = SamplePath::Int16;
    std::string description_;
    sf_count_t framesRead_ = 0;
    bool acceptCut_ = false;
    std::optional<Cut> cut_;
    long long fileBytes_ = 0;  // the audio file's, after any tags in front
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

    // For an MP3, Vorbis or Opus output of an input in one of those: encode
    // at a rate that keeps the input's (MP3: the lowest constant rate at
    // or above the input's average; Opus: the input's average as the
    // target; Vorbis: the lowest quality whose nominal rate reaches the
    // input's). Before the first write.
    void matchRate(const InputAudio& in);
    // What matchRate chose, for the summary; empty for lossless outputs.
    const std::string& rateSetting() const { return rateSetting_; }
    // The written file's bit rate over `seconds`, kbit/s (after finish()).
    double averageKbps(double seconds) const;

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
    int fd_;
    int channels_;
    int format_;
    std::unique_ptr<BufferedFile> io_;
    SNDFILE* file_ = nullptr;
    std::unique_ptr<BitReduction> reduction_;
    std::vector<float> widened_;
    std::vector<std::int32_t> reduced_;
    std::string description_;
    std::string rateSetting_;
    long long bytes_ = 0;  // the finished file's
};

// What is missing of a path that open() found missing (ENOENT): "there is
// no directory takes", "it is a symbolic link to x.wav, which does not
// exist", "there is no such file".
std::string describeMissing(const std::string& path);

}  // namespace gatecomp::cli
