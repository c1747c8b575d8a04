/*
 * Moves interleaved frames between libsndfile and the caller, with a BufferedFile between the
 * library and the file descriptor. The input side checks the file, its format and its channel
 * count on construction, then tests each read for errors and for an end that comes too early. The
 * output side decides on construction whether samples need their bit depth reduced, and each write
 * follows that decision. An output is complete only once finish() has returned, because closing
 * still writes and the buffer is flushed after that. Both sides share one lock around opening,
 * where libsndfile's error state is global.
 */
#include "audio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "cli_error.h"
#include "sndfile_messages.h"
#include "standard_streams.h"

namespace gatecomp::cli {

namespace {

// libsndfile keeps the error of a failed open in one global for all
// threads: opens of a batch's files take turns, so that each reads its own.
std::mutex openLock;

}  // namespace

InputAudio::InputAudio(const std::string& path) : name_(path == kStandardStream ? "standard input" : path) {
    if (path == kStandardStream) {
        fd_ = spoolStandardInput();
    } else {
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw RunError("cannot open " + path + ": " + std::strerror(errno));
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // st starts out zeroed, so after a failed fstat this is false and the message falls back
        // to "not a regular file".
        const bool directory = S_ISDIR(st.st_mode);
        // A constructor that throws gets no destructor call, so the descriptor has to be closed
        // here.
        release();
        throw RunError("cannot read " + name_ + ": " + (directory ? "it is a directory" : "not a regular file"));
    }
    io_ = std::make_unique<BufferedFile>(fd_);
    // Held past the open itself until code and detail are copied; another thread's open could
    // otherwise replace the error first.
    std::unique_lock<std::mutex> opening(openLock);
    file_ = io_->open(SFM_READ, &info_);
    if (!file_) {
        const int code = sf_error(nullptr);
        const std::string detail = sf_strerror(nullptr);
        opening.unlock();
        release();
        throw RunError(openFailure(name_, code, detail, static_cast<long long>(st.st_size)));
    }
    opening.unlock();
    // Set only after a successful open, as libsndfile fills in info_.format then.
    description_ = describeFormat(info_.format);
    samplePath_ = pathOf(info_.format & SF_FORMAT_SUBMASK);
    // Only the members are set up so far: release what the constructor holds
    // before throwing.
    auto fail = [&](const std::string& message) {
        release();
        throw RunError(message);
    };
    if (info_.frames <= 0) fail(noSamples(name_));
    if (info_.channels < 1 || info_.channels > 2) {
        fail(name_ + " has " + std::to_string(info_.channels) +
             " channels; gatecomp processes one channel or a linked pair (two)");
    }
}

// Goes from the outside in: sf_close may still use io_, and io_ works on fd_, so each must outlive
// the one before. The members are reset, which makes a second call harmless, as well as one made
// while the constructor is only partly done.
void InputAudio::release() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    io_.reset();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

InputAudio::~InputAudio() { release(); }

// Tells the reasons for a short read apart: a decoding or I/O error, data ending before the
// announced length, or the normal end. A full read passes without a look at the error state.
void InputAudio::checkRead(sf_count_t got, sf_count_t wanted) {
    if (got < wanted && (sf_error(file_) != SF_ERR_NO_ERROR || io_->error() != 0)) {
        // The system's error comes first, since a failed read underneath may show up in libsndfile
        // only as a less telling decoding error.
        const std::string detail = io_->error() != 0 ? std::strerror(io_->error()) : sf_strerror(file_);
        throw RunError(readFailure(name_, static_cast<double>(framesRead_) / info_.samplerate, detail));
    }
    // Counted after the error check, so the message gives the time reached by earlier reads: 96000
    // frames at 48000 Hz is 2 seconds.
    framesRead_ += got;
    if (got < wanted) {
        // The end of the data: a file cut off after its header (a FLAC stream
        // without its frames, an Ogg stream without its audio pages) decodes
        // to less than it announces, or to nothing, without an error.
        const bool exact = announcesExactLength(info_.format) && info_.frames != SF_COUNT_MAX;
        // With 48000 frames announced and 24000 decoded at 48000 Hz, this reports an end at 0.5 of
        // 1 second. Lossy formats and a length of SF_COUNT_MAX are exempt, as their count is no
        // promise.
        if (exact && framesRead_ < info_.frames) {
            throw RunError(earlyEnd(name_, static_cast<double>(framesRead_) / info_.samplerate,
                                    static_cast<double>(info_.frames) / info_.samplerate));
        }
        if (framesRead_ == 0) throw RunError(noSamples(name_));
    }
}

sf_count_t InputAudio::read(std::int16_t* frames, sf_count_t count) {
    const sf_count_t got = sf_readf_short(file_, frames, count);
    checkRead(got, count);
    return got;
}

sf_count_t InputAudio::read(float* frames, sf_count_t count) {
    const sf_count_t got = sf_readf_float(file_, frames, count);
    checkRead(got, count);
    return got;
}

OutputAudio::OutputAudio(int fd, const std::string& name, int format, SamplePath path, int channels,
                         int sampleRate, bool dither)
    : name_(name), channels_(channels), format_(format), io_(std::make_unique<BufferedFile>(fd)) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    description_ = describeFormat(format);
    const std::string cannot = "cannot write " + name + ": libsndfile cannot write " + description_ + " at " +
                               std::to_string(sampleRate) + " Hz";
    if (!sf_format_check(&info)) throw RunError(cannot);
    {
        // Some limits (FLAC's highest sample rate) only show when the file is
        // opened.
        const std::lock_guard<std::mutex> opening(openLock);
        file_ = io_->open(SFM_WRITE, &info);
        if (!file_) throw RunError(cannot + " (libsndfile: " + sf_strerror(nullptr) + ")");
    }
    const int bits = integerBits(format & SF_FORMAT_SUBMASK);
    // Float32 samples are reduced for every plain integer output, even 32 bits, so that clipping
    // happens and is counted here. Int16 samples are reduced only below 16 bits: 8-bit output
    // needs it, while 16 and 24 bits take the samples as they are through libsndfile.
    const int pathBits = path == SamplePath::Int16 ? 16 : 32;
    if (bits > 0 && (bits < pathBits || path == SamplePath::Float32)) {
        reduction_ = std::make_unique<BitReduction>(bits, dither);
    } else if (bits == 0 && (format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT &&
               (format & SF_FORMAT_SUBMASK) != SF_FORMAT_DOUBLE) {
        // Float samples beyond full scale into a companded or ADPCM encoding:
        // libsndfile limits them rather than let them wrap.
        sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
}

// After finish() file_ is null and nothing is closed twice. On any other way out the file is
// closed, but a failure at that point goes unreported.
OutputAudio::~OutputAudio() {
    if (file_) sf_close(file_);
}

void OutputAudio::checkWrite(sf_count_t written, sf_count_t wanted) {
    if (written != wanted) {
        const std::string reason = io_->error() != 0 ? std::strerror(io_->error()) : sf_strerror(file_);
        throw RunError("cannot write " + name_ + ": " + reason);
    }
}

// Brings both sample types to float for the one converter, then writes 32-bit integers. The
// scratch vectors are members so that blocks of the same size reuse their storage.
template <class Sample>
void OutputAudio::reduce(const Sample* frames, sf_count_t count) {
    const std::size_t samples = static_cast<std::size_t>(count) * static_cast<std::size_t>(channels_);
    reduced_.resize(samples);
    if constexpr (std::is_same_v<Sample, float>) {
        reduction_->convert(frames, reduced_.data(), samples);
    } else {
        widened_.resize(samples);
        // Maps -32768 to exactly -1.0 and 32767 to just under 1.0; dividing by a power of two
        // loses nothing in a float.
        for (std::size_t i = 0; i < samples; ++i) widened_[i] = static_cast<float>(frames[i]) * (1.0f / 32768.0f);
        reduction_->convert(widened_.data(), reduced_.data(), samples);
    }
    checkWrite(sf_writef_int(file_, reduced_.data(), count), count);
}

void OutputAudio::write(const std::int16_t* frames, sf_count_t count) {
    if (reduction_) return reduce(frames, count);
    checkWrite(sf_writef_short(file_, frames, count), count);
}

void OutputAudio::write(const float* frames, sf_count_t count) {
    if (reduction_) return reduce(frames, count);
    checkWrite(sf_writef_float(file_, frames, count), count);
}

// Call it once, after the last write. The order matters: sf_close completes the header through
// io_, and only then can the flush carry everything to the descriptor.
void OutputAudio::finish() {
    SNDFILE* file = file_;
    // Cleared before anything can throw, so the destructor does not close the same handle again.
    file_ = nullptr;
    const int error = sf_close(file);
    const bool flushed = io_->flush();
    // Checked ahead of the library's code because the system's reason says more; the handle is
    // gone by now, so only io_ and the returned number can be asked.
    if (!flushed) throw RunError("cannot write " + name_ + ": " + std::strerror(io_->error()));
    if (error != 0) throw RunError("cannot write " + name_ + ": " + sf_error_number(error));
}

}  // namespace gatecomp::cli
