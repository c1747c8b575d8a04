#include "audio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "cli_error.h"

namespace gatecomp::cli {

namespace {

std::string formatName(int format) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || !info.name) return "unknown";
    return info.name;
}

std::string majorName(int format) { return formatName(format & SF_FORMAT_TYPEMASK); }

std::string subtypeName(int format) { return formatName(format & SF_FORMAT_SUBMASK); }

bool acceptedContainer(int major) {
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64 ||
           major == SF_FORMAT_FLAC || major == SF_FORMAT_AIFF;
}

// The processing path of a sample encoding; false when it has none.
bool pathOf(int subtype, SamplePath& path) {
    switch (subtype) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16: path = SamplePath::Int16; return true;
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE: path = SamplePath::Float32; return true;
        default: return false;
    }
}

std::string lowerExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

const char* nameOf(SamplePath path) { return path == SamplePath::Int16 ? "Int16" : "Float32"; }

InputAudio::InputAudio(const std::string& path) : path_(path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw RunError("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd_);
        fd_ = -1;
        throw RunError("cannot read " + path + ": " + (S_ISDIR(st.st_mode) ? "it is a directory" : "not a regular file"));
    }
    file_ = sf_open_fd(fd_, SFM_READ, &info_, SF_FALSE);
    if (!file_) {
        const std::string reason = sf_strerror(nullptr);
        close(fd_);
        fd_ = -1;
        throw RunError("cannot read " + path + " as a WAV, FLAC or AIFF file (" + reason + ")");
    }
    const int major = info_.format & SF_FORMAT_TYPEMASK;
    const int subtype = info_.format & SF_FORMAT_SUBMASK;
    description_ = majorName(info_.format) + ", " + subtypeName(info_.format);
    // Only the members are set up so far: release what the constructor holds
    // before throwing.
    auto fail = [&](const std::string& message) {
        sf_close(file_);
        close(fd_);
        file_ = nullptr;
        fd_ = -1;
        throw RunError(message);
    };
    if (!acceptedContainer(major)) {
        fail(path + " is a " + majorName(info_.format) + " file; gatecomp reads WAV, FLAC and AIFF");
    }
    if (!pathOf(subtype, samplePath_)) {
        fail(path + " holds " + subtypeName(info_.format) +
             " samples; gatecomp reads integer PCM (8, 16, 24, 32 bits) and float; convert it first");
    }
    if (info_.frames <= 0) fail(path + " holds no samples; there is nothing to process");
    if (info_.channels < 1 || info_.channels > 2) {
        fail(path + " has " + std::to_string(info_.channels) +
             " channels; gatecomp processes one channel or a linked pair (two)");
    }
}

InputAudio::~InputAudio() {
    if (file_) sf_close(file_);
    if (fd_ >= 0) close(fd_);
}

void InputAudio::checkRead(sf_count_t got, sf_count_t wanted) {
    if (got < wanted && sf_error(file_) != SF_ERR_NO_ERROR) {
        throw RunError("cannot read " + path_ + ": " + sf_strerror(file_));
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

int containerOf(const std::string& path) {
    const std::string ext = lowerExtension(path);
    if (ext == "wav") return SF_FORMAT_WAV;
    if (ext == "flac") return SF_FORMAT_FLAC;
    if (ext == "aif" || ext == "aiff" || ext == "aifc") return SF_FORMAT_AIFF;
    throw UsageError("cannot tell the format to write " + path + " in: give it the extension .wav, .flac or .aiff");
}

OutputAudio::OutputAudio(int fd, const std::string& name, int container, SamplePath path, int channels,
                         int sampleRate)
    : name_(name) {
    int subtype = SF_FORMAT_PCM_16;
    if (path == SamplePath::Float32) {
        limits_ = container == SF_FORMAT_FLAC;
        subtype = limits_ ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = container | subtype;
    description_ = majorName(info.format) + ", " + subtypeName(info.format);
    if (!sf_format_check(&info)) {
        throw RunError("cannot write " + name + ": libsndfile cannot write " + description_ + " at " +
                       std::to_string(sampleRate) + " Hz");
    }
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (!file_) throw RunError("cannot write " + name + ": " + sf_strerror(nullptr));
    // Float samples beyond full scale would wrap in an integer file.
    if (limits_) sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

OutputAudio::~OutputAudio() {
    if (file_) sf_close(file_);
}

void OutputAudio::checkWrite(sf_count_t written, sf_count_t wanted) {
    if (written != wanted) throw RunError("cannot write " + name_ + ": " + sf_strerror(file_));
}

void OutputAudio::write(const std::int16_t* frames, sf_count_t count) {
    checkWrite(sf_writef_short(file_, frames, count), count);
}

void OutputAudio::write(const float* frames, sf_count_t count) {
    checkWrite(sf_writef_float(file_, frames, count), count);
}

void OutputAudio::finish() {
    SNDFILE* file = file_;
    file_ = nullptr;
    const int error = sf_close(file);
    if (error != 0) throw RunError("cannot write " + name_ + ": " + sf_error_number(error));
}

}  // namespace gatecomp::cli
