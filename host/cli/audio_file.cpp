#include "audio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "buffered_file.h"
#include "cli_error.h"
#include "leading_tag.h"
#include "stated_length.h"
#include "sndfile_messages.h"
#include "standard_streams.h"

namespace gatecomp::cli {

namespace {

// libsndfile keeps the error of a failed open in one global for all
// threads: opens of a batch's files take turns, so that each reads its own.
std::mutex openLock;

// What is missing of a path that cannot be opened (ENOENT): the file, a
// directory on its way, or what a symbolic link points to.
std::string missingPart(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    if (fs::is_symlink(fs::symlink_status(p, ec))) {
        const fs::path target = fs::read_symlink(p, ec);
        return "it is a symbolic link to " + target.string() + ", which does not exist";
    }
    for (fs::path dir = p.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        const fs::path up = dir.parent_path();
        if (fs::exists(dir, ec)) {
            if (!fs::is_directory(dir, ec)) return dir.string() + " is not a directory";
            break;
        }
        if (up.empty() || up == dir || fs::exists(up, ec)) return "there is no directory " + dir.string();
    }
    return "there is no such file";
}

// The frames libsndfile decodes from the audio file of `fd`, read to the
// end (or to an error) through a reader of its own, so that the caller's
// stays at the start (libsndfile cannot set a G.72x file back); nullopt
// where it does not open.
std::optional<sf_count_t> decodableFrames(int fd) {
    BufferedFile io(fd);
    SF_INFO info{};
    std::unique_lock<std::mutex> opening(openLock);
    SNDFILE* file = io.open(SFM_READ, &info);
    opening.unlock();
    if (!file) return std::nullopt;
    constexpr sf_count_t kPiece = 4096;
    std::vector<float> piece(static_cast<std::size_t>(kPiece) * static_cast<std::size_t>(std::max(info.channels, 1)));
    sf_count_t frames = 0;
    while (const sf_count_t n = sf_readf_float(file, piece.data(), kPiece)) {
        if (n < 0) break;
        frames += n;
    }
    sf_close(file);
    return frames;
}

// libsndfile may give fewer frames than asked before the end of the data (an
// ALAC packet at a time): a read goes on until it has them all, until
// libsndfile gives none, or until a piece that came short failed (`failed`:
// the decoder's error stands for the last read only), so that only the end
// or damage reads short.
template <class Sample, class Read, class Failed>
sf_count_t readAll(Sample* frames, sf_count_t count, int channels, Read&& read, Failed&& failed) {
    sf_count_t got = 0;
    while (got < count) {
        const sf_count_t n = read(frames + got * channels, count - got);
        if (n <= 0) break;
        got += n;
        if (got < count && failed()) break;
    }
    return got;
}

}  // namespace

std::string describeMissing(const std::string& path) { return missingPart(path); }

InputAudio::InputAudio(const std::string& path, bool acceptCut)
    : name_(path == kStandardStream ? "standard input" : path), acceptCut_(acceptCut) {
    if (path == kStandardStream) {
        fd_ = spoolStandardInput();
    } else {
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0 && errno == ENOENT) throw RunError("cannot open " + path + ": " + missingPart(path));
        if (fd_ < 0) throw RunError("cannot open " + path + ": " + std::strerror(errno));
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool directory = S_ISDIR(st.st_mode);
        release();
        throw RunError("cannot read " + name_ + ": " + (directory ? "it is a directory" : "not a regular file"));
    }
    io_ = std::make_unique<BufferedFile>(fd_);
    std::unique_lock<std::mutex> opening(openLock);
    file_ = io_->open(SFM_READ, &info_);
    const std::optional<StatedData> stated = statedData(fd_);
    if (!file_) {
        const int code = sf_error(nullptr);
        const std::string detail = sf_strerror(nullptr);
        opening.unlock();
        release();
        // libsndfile refuses a CAF file whose data chunk runs past its end.
        if (stated && stated->cut() && stated->presentFrames() >= 0) {
            throw RunError(
                earlyEnd(name_, stated->presentFrames(), stated->announcedFrames(), stated->sampleRate, false));
        }
        throw RunError(openFailure(name_, code, detail, static_cast<long long>(st.st_size)));
    }
    opening.unlock();
    fileBytes_ = static_cast<long long>(st.st_size) - leadingTagBytes(fd_);
    description_ = describeFormat(info_.format);
    samplePath_ = pathOf(info_.format & SF_FORMAT_SUBMASK);
    // Only the members are set up so far: release what the constructor holds
    // before throwing.
    auto fail = [&](const std::string& message) {
        release();
        throw RunError(message);
    };
    // Cut, or read by libsndfile as shorter than its header says (a header
    // it parses otherwise than its chunks lie; of samples of a fixed size,
    // where the header's length is whole frames: a block-coded length may
    // count the byte that pads the data to an even length).
    const long long statedFrames = stated ? stated->announcedFrames() : -1;
    const bool readShort =
        stated && stated->unitFrames == 1 && statedFrames >= 0 && info_.frames >= 0 && info_.frames < statedFrames;
    if (stated && (stated->cut() || readShort) && info_.samplerate > 0) {
        // Of frames of a fixed size, no more than the bytes left hold
        // (libsndfile may count more than it reads: an AU header's offset
        // inside the header).
        long long found = std::max<sf_count_t>(info_.frames, 0);
        if (stated->unitFrames == 1 && stated->presentFrames() >= 0) found = std::min(found, stated->presentFrames());
        long long announced = statedFrames;
        if (announced < 0) {
            // The data has no units of a fixed size (ALAC, G.72x), so the
            // frames left are not told by the bytes left, and libsndfile's
            // count may hold packets that are not there: what it decodes is
            // what the file holds.
            if (const std::optional<sf_count_t> decodable = decodableFrames(fd_)) {
                found = std::min<long long>(*decodable, found);
            }
            // A packet table tells the frames written, where libsndfile
            // reads a packet of it (it announces frames).
            if (info_.frames > 0 && stated->countedFrames > found) {
                announced = stated->countedFrames;
            } else if (stated->present > 0 && found > 0) {
                // Estimated from the share of the announced bytes the file
                // holds (of which libsndfile decodes something).
                const double share = static_cast<double>(stated->announced) / static_cast<double>(stated->present);
                announced = static_cast<long long>(std::min(static_cast<double>(found) * share, 0x1p62));
            }
        }
        if (announced >= 0) {
            if (!acceptCut_ || found == 0) fail(earlyEnd(name_, found, announced, info_.samplerate, found > 0));
            const double rate = info_.samplerate;
            cut_ = Cut{static_cast<double>(found) / rate, static_cast<double>(announced) / rate};
        }
    }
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

double InputAudio::averageKbps() const {
    if (info_.frames <= 0 || info_.frames == SF_COUNT_MAX || info_.samplerate <= 0) return 0.0;
    return static_cast<double>(fileBytes_) * 8.0 / 1000.0 / (static_cast<double>(info_.frames) / info_.samplerate);
}

double InputAudio::nominalKbps() const {
    // The identification header of a Vorbis stream, the first packet on the
    // first Ogg page: its nominal bit rate, 0 where the encoder left it out.
    if ((info_.format & SF_FORMAT_SUBMASK) != SF_FORMAT_VORBIS) return 0.0;
    const long long origin = leadingTagBytes(fd_);
    const HeaderBytes h(fd_, origin, fileBytes_);
    const auto segments = h.number(26, 1, true);
    if (!h.tagIs(0, "OggS") || !segments) return 0.0;
    const long long packet = 27 + static_cast<long long>(*segments);
    unsigned char id[7];
    if (!h.get(packet, id, sizeof id) || std::memcmp(id, "\x01vorbis", 7) != 0) return 0.0;
    const auto nominal = h.number(packet + 20, 4, true);
    if (!nominal || *nominal == 0 || *nominal > 0x7FFFFFFF) return 0.0;
    return static_cast<double>(*nominal) / 1000.0;
}

bool InputAudio::readFailed() const { return sf_error(file_) != SF_ERR_NO_ERROR || io_->error() != 0; }

void InputAudio::checkRead(sf_count_t got, sf_count_t wanted) {
    if (got < wanted && readFailed()) {
        // The frames of this read decoded before the damage count too.
        const std::string detail = io_->error() != 0 ? std::strerror(io_->error()) : sf_strerror(file_);
        throw RunError(readFailure(name_, static_cast<double>(framesRead_ + std::max<sf_count_t>(got, 0)) /
                                               info_.samplerate,
                                   detail));
    }
    framesRead_ += got;
    if (got < wanted) {
        // The end of the data: a file cut off after its header (a FLAC stream
        // without its frames, an Ogg stream without its audio pages) decodes
        // to less than it announces, or to nothing, without an error.
        const bool exact = announcesExactLength(info_.format) && info_.frames != SF_COUNT_MAX;
        if (exact && framesRead_ < info_.frames && !cut_) {
            if (!acceptCut_ || framesRead_ == 0) {
                throw RunError(earlyEnd(name_, framesRead_, info_.frames, info_.samplerate, framesRead_ > 0));
            }
            cut_ = Cut{static_cast<double>(framesRead_) / info_.samplerate,
                       static_cast<double>(info_.frames) / info_.samplerate};
        }
        if (framesRead_ == 0) throw RunError(noSamples(name_));
    }
}

sf_count_t InputAudio::read(std::int16_t* frames, sf_count_t count) {
    const sf_count_t got = readAll(
        frames, count, info_.channels, [&](std::int16_t* to, sf_count_t n) { return sf_readf_short(file_, to, n); },
        [&] { return readFailed(); });
    checkRead(got, count);
    return got;
}

sf_count_t InputAudio::read(float* frames, sf_count_t count) {
    const sf_count_t got = readAll(
        frames, count, info_.channels, [&](float* to, sf_count_t n) { return sf_readf_float(file_, to, n); },
        [&] { return readFailed(); });
    checkRead(got, count);
    return got;
}

OutputAudio::OutputAudio(int fd, const std::string& name, int format, SamplePath path, int channels,
                         int sampleRate, bool dither)
    : name_(name), fd_(fd), channels_(channels), format_(format), io_(std::make_unique<BufferedFile>(fd)) {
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

namespace {

// The bit rates of MPEG Layer III, kbit/s, by the MPEG version the sample
// rate implies.
std::vector<int> mpegRates(int sampleRate) {
    if (sampleRate >= 32000) return {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    if (sampleRate >= 16000) return {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    return {8, 16, 24, 32, 40, 48, 56, 64};
}

// The nominal bit rates of Vorbis qualities 0 to 10, kbit/s, for stereo at
// 44.1 kHz (fewer channels and lower rates take less at each quality).
constexpr int kVorbisNominal[] = {64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 500};

}  // namespace

void OutputAudio::matchRate(const InputAudio& in) {
    const int subtype = format_ & SF_FORMAT_SUBMASK;
    if (!isLossy(format_)) return;
    if (!isLossy(in.format())) {
        rateSetting_ = "libsndfile's default rate";
        return;
    }
    const double inKbps = in.averageKbps();
    char text[160];
    if (subtype == SF_FORMAT_MPEG_LAYER_III) {
        // The lowest bit rate that loses nothing of the input's (a few per
        // cent of its bytes are tags and headers), constant.
        const std::vector<int> rates = mpegRates(in.sampleRate());
        int chosen = rates.back();
        for (const int rate : rates) {
            if (rate >= inKbps * 0.97) {
                chosen = rate;
                break;
            }
        }
        const double top = rates.back(), bottom = rates.front();
        int mode = SF_BITRATE_MODE_CONSTANT;
        sf_command(file_, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        // libsndfile maps the level from the top rate (0) to the bottom (1).
        double level = std::clamp((top - chosen - 0.25) / (top - bottom), 0.0, 1.0);
        sf_command(file_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
        std::snprintf(text, sizeof text, "%d kbit/s constant, for the input's %.0f kbit/s", chosen, inKbps);
    } else if (subtype == SF_FORMAT_OPUS) {
        // libsndfile maps the level to 256 (0) down to 6 kbit/s (1) a channel.
        const double perChannel = std::ceil(inKbps * 1000.0 / channels_) + 1.0;
        double level = std::clamp(1.0 - (perChannel - 6000.0) / 250000.0, 0.0, 1.0);
        sf_command(file_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
        std::snprintf(text, sizeof text, "aiming at %.0f kbit/s, the input's", inKbps);
    } else {
        // Vorbis: the lowest quality whose nominal rate reaches the input's.
        const double nominal = in.nominalKbps();
        const double wanted = nominal > 0.0 ? nominal : inKbps;
        int quality = 10;
        for (int q = 0; q <= 10; ++q) {
            if (kVorbisNominal[q] >= wanted) {
                quality = q;
                break;
            }
        }
        double level = 1.0 - quality / 10.0;
        sf_command(file_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
        std::snprintf(text, sizeof text, "quality %d (nominally %d kbit/s), for the input's %.0f kbit/s %s", quality,
                      kVorbisNominal[quality], wanted, nominal > 0.0 ? "nominal" : "on average");
    }
    rateSetting_ = text;
}

double OutputAudio::averageKbps(double seconds) const {
    return seconds > 0.0 ? static_cast<double>(bytes_) * 8.0 / 1000.0 / seconds : 0.0;
}

void OutputAudio::checkWrite(sf_count_t written, sf_count_t wanted) {
    if (written == wanted) return;
    if (io_->error() != 0) throw RunError("cannot write " + name_ + ": " + std::strerror(io_->error()));
    // The encoder refused: some limits (FLAC's sample rates) only show when
    // libsndfile sets it up, at the first write.
    const std::string reason = sf_strerror(file_);
    SF_INFO info{};
    sf_command(file_, SFC_GET_CURRENT_SF_INFO, &info, sizeof info);
    throw RunError("cannot write " + name_ + ": libsndfile cannot write " + description_ + " at " +
                   std::to_string(info.samplerate) + " Hz (libsndfile: " + reason + ")");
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

void OutputAudio::finish() {
    SNDFILE* file = file_;
    file_ = nullptr;
    const int error = sf_close(file);
    const bool flushed = io_->flush();
    if (!flushed) throw RunError("cannot write " + name_ + ": " + std::strerror(io_->error()));
    struct stat st {};
    if (fstat(fd_, &st) == 0) bytes_ = static_cast<long long>(st.st_size);
    if (error != 0) throw RunError("cannot write " + name_ + ": " + sf_error_number(error));
}

}  // namespace gatecomp::cli
