/*
 * Turns file names, option texts and libsndfile format codes into each other, and settles the one
 * format code an output is written with. A single table of names serves the lookups from name to
 * format and from format to extension, so an entry added there takes effect in both directions. A
 * format code packs a container and an encoding (subtype) into one int, and the helpers differ in
 * whether they expect the whole code or one masked part. outputFormatFor joins the pieces: it
 * picks the container, then the encoding, and asks libsndfile whether the pair can be written
 * before returning it. The code keeps no state between calls.
 */
#include "audio_format.h"

#include <algorithm>
#include <cctype>

#include "cli_error.h"

namespace gatecomp::cli {

namespace {

struct NamedFormat {
    const char* name;  // extension and --format name
    int format;        // container, with an encoding where the name implies one
};

// Extensions first by how common they are; --format takes the same names.
constexpr NamedFormat kFormats[] = {
    {"wav", SF_FORMAT_WAV},
    {"flac", SF_FORMAT_FLAC},
    {"aiff", SF_FORMAT_AIFF},
    {"aif", SF_FORMAT_AIFF},
    {"aifc", SF_FORMAT_AIFF},
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
    {"caf", SF_FORMAT_CAF},
    {"w64", SF_FORMAT_W64},
    {"rf64", SF_FORMAT_RF64},
    {"au", SF_FORMAT_AU},
    {"snd", SF_FORMAT_AU},
};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be in a UTF-8 file name.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Takes either a container or an encoding on its own, not the two combined, which is why
// describeFormat masks the code twice. The query needs no open file, hence the null handle;
// sf_command returns 0 on success here.
std::string libraryName(int format) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || !info.name) return "unknown";
    return info.name;
}

// Expects the bare encoding. A full format code would match none of these constants, so callers
// mask with SF_FORMAT_SUBMASK first.
bool lossy(int subtype) {
    return subtype == SF_FORMAT_VORBIS || subtype == SF_FORMAT_OPUS || subtype == SF_FORMAT_MPEG_LAYER_I ||
           subtype == SF_FORMAT_MPEG_LAYER_II || subtype == SF_FORMAT_MPEG_LAYER_III;
}

// Asks libsndfile about the whole combination, since a container and encoding that fit together
// can still be refused for the channel count or sample rate.
bool writable(int format, int channels, int sampleRate) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    return sf_format_check(&info) != 0;
}

// The encoding of the same depth that a container holds, for an input
// encoding it cannot hold.
int nearestSubtype(int inputSubtype, int container, int channels, int sampleRate) {
    // 0 for anything that is not plain integer PCM, so the test for 32 below holds for PCM_32
    // alone.
    const int bits = integerBits(inputSubtype);
    int wanted = SF_FORMAT_PCM_24;  // lossy and 24-bit sources, 20-bit ALAC
    // Everything on the Int16 path becomes 16-bit, also 8-bit, companded and ADPCM sources: an
    // unsigned 8-bit WAV going to FLAC, which has no unsigned 8-bit encoding, is written as
    // 16-bit.
    if (pathOf(inputSubtype) == SamplePath::Int16) wanted = SF_FORMAT_PCM_16;
    // Float sources stay float where the container allows it and drop to 24 bits otherwise, as for
    // a float WAV going to FLAC.
    if (inputSubtype == SF_FORMAT_FLOAT || inputSubtype == SF_FORMAT_DOUBLE || bits == 32) {
        wanted = writable(container | SF_FORMAT_FLOAT, channels, sampleRate) ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24;
        if (bits == 32 && writable(container | SF_FORMAT_PCM_32, channels, sampleRate)) wanted = SF_FORMAT_PCM_32;
    }
    return wanted;
}

}  // namespace

const char* nameOf(SamplePath path) { return path == SamplePath::Int16 ? "Int16" : "Float32"; }

// Encodings not listed here and not lossy fall through to Int16, so a new high-resolution encoding
// must be added to the list or it would lose depth.
SamplePath pathOf(int subtype) {
    switch (subtype) {
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_DWVW_24:
        case SF_FORMAT_DWVW_N:
        case SF_FORMAT_ALAC_20:
        case SF_FORMAT_ALAC_24:
        case SF_FORMAT_ALAC_32: return SamplePath::Float32;
        default: return lossy(subtype) ? SamplePath::Float32 : SamplePath::Int16;
    }
}

bool announcesExactLength(int format) { return !lossy(format & SF_FORMAT_SUBMASK); }

bool isLossy(int format) { return lossy(format & SF_FORMAT_SUBMASK); }

int integerBits(int subtype) {
    switch (subtype) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return 8;
        case SF_FORMAT_PCM_16: return 16;
        case SF_FORMAT_PCM_24: return 24;
        case SF_FORMAT_PCM_32: return 32;
        default: return 0;
    }
}

std::string describeFormat(int format) {
    return libraryName(format & SF_FORMAT_TYPEMASK) + ", " + libraryName(format & SF_FORMAT_SUBMASK);
}

std::optional<int> formatOfExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: in "takes.v2/kick" the dot is at 5 and
    // the slash at 8, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    const std::string ext = lower(path.substr(dot + 1));
    for (const NamedFormat& f : kFormats) {
        if (ext == f.name) return f.format;
    }
    return std::nullopt;
}

int formatOfName(const std::string& name) {
    for (const NamedFormat& f : kFormats) {
        if (lower(name) == f.name) return f.format;
    }
    throw UsageError("--format " + name + ": not a format gatecomp writes (formats: " + formatNames() + ")");
}

std::string formatNames() {
    std::string names;
    for (const NamedFormat& f : kFormats) names += std::string(names.empty() ? "" : ", ") + f.name;
    return names;
}

// Looks for the exact code first and for the container alone second. Ogg with Opus thus gives
// ".opus" rather than the ".ogg" that stands earlier in the table, while WAV with 16-bit PCM
// misses the first pass and gets ".wav" from the second. Among names sharing a container the first
// in the table wins, so AIFF gives ".aiff".
std::string extensionOf(int format) {
    const int major = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAVEX ? SF_FORMAT_WAV : format & SF_FORMAT_TYPEMASK;
    for (const NamedFormat& f : kFormats) {
        if (f.format == format) return std::string(".") + f.name;
    }
    for (const NamedFormat& f : kFormats) {
        if ((f.format & SF_FORMAT_TYPEMASK) == major) return std::string(".") + f.name;
    }
    SF_FORMAT_INFO info{};
    info.format = major;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.extension) {
        return std::string(".") + info.extension;
    }
    return ".wav";
}

int subtypeOfBits(const std::string& bits) {
    if (bits == "16") return SF_FORMAT_PCM_16;
    if (bits == "24") return SF_FORMAT_PCM_24;
    if (bits == "32") return SF_FORMAT_PCM_32;
    if (lower(bits) == "float") return SF_FORMAT_FLOAT;
    throw UsageError("--bits " + bits + ": give 16, 24, 32 (integer samples) or float");
}

int outputFormatFor(int inputFormat, int container, int subtype, int channels, int sampleRate) {
    // The masks also drop the byte-order bits of the input's code, so the output takes the default
    // order of its container.
    const int inMajor = inputFormat & SF_FORMAT_TYPEMASK, inSubtype = inputFormat & SF_FORMAT_SUBMASK;
    // Where no one asked for a format (standard output without --format), a
    // lossy input is written without a further loss: as FLAC.
    if (container == 0 && lossy(inSubtype)) container = kLosslessForLossy;
    // Must follow the lossy test above, which would otherwise never see a container of 0.
    if (container == 0) container = inMajor == SF_FORMAT_WAVEX ? SF_FORMAT_WAV : inMajor;
    int major = container & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_WAVEX) major = SF_FORMAT_WAV;
    const int impliedSubtype = container & SF_FORMAT_SUBMASK;  // .mp3, .ogg, .opus
    // Ogg and MPEG come here even without an implied encoding, so that the PCM selection further
    // down never deals with them.
    if (impliedSubtype != 0 || major == SF_FORMAT_OGG || major == SF_FORMAT_MPEG) {
        if (subtype != 0) {
            throw UsageError("--bits does not apply to " + libraryName(major) +
                             " (a lossy format without a sample depth)");
        }
        // For an Opus input and an output named .oga the table implies Vorbis, and the Ogg rule
        // below replaces it with Opus. A Vorbis input with an output named .opus still becomes
        // Opus, because the name asks for that codec.
        int chosen = impliedSubtype;
        // An Ogg input keeps its codec in an Ogg output named .ogg/.oga.
        if (major == SF_FORMAT_OGG && inMajor == SF_FORMAT_OGG && lossy(inSubtype) &&
            (container & SF_FORMAT_SUBMASK) != SF_FORMAT_OPUS) {
            chosen = inSubtype;
        }
        if (chosen == 0) chosen = major == SF_FORMAT_OGG ? SF_FORMAT_VORBIS : SF_FORMAT_MPEG_LAYER_III;
        if (major == SF_FORMAT_MPEG && inMajor == SF_FORMAT_MPEG) chosen = inSubtype;
        const int format = major | chosen;
        if (!writable(format, channels, sampleRate)) {
            throw UsageError("cannot write " + describeFormat(format) + " with " + std::to_string(channels) +
                             " channels at " + std::to_string(sampleRate) + " Hz" +
                             (chosen == SF_FORMAT_OPUS ? " (Opus takes 8, 12, 16, 24 or 48 kHz)" : ""));
        }
        return format;
    }
    int chosen = subtype;
    // The input's encoding is kept only if it is lossless as well as writable. Some containers,
    // WAV among them, can carry lossy data too, and without that test an MP3 input might be
    // encoded lossily again in a .wav; instead it gets 24-bit PCM from nearestSubtype.
    if (chosen == 0) {
        chosen = writable(major | inSubtype, channels, sampleRate) && !lossy(inSubtype)
                     ? inSubtype
                     : nearestSubtype(inSubtype, major, channels, sampleRate);
    }
    // Float WAV files of one or two channels get the plain header (format 3),
    // which every reader takes without a warning; the extensible one is for
    // channel layouts beyond stereo, which the tool does not write.
    const int format = major | chosen;
    // Checks every route to `chosen`: an encoding given with --bits has not been tested until now,
    // nor has the result of nearestSubtype. Asking for float in a FLAC file ends here, with the
    // hint to give 24 or 16 bits.
    if (!writable(format, channels, sampleRate)) {
        std::string hint = chosen == SF_FORMAT_FLOAT ? " (give --bits 24 or 16)" : " (give another --bits)";
        throw UsageError("cannot write " + describeFormat(major | chosen) + hint);
    }
    return format;
}

}  // namespace gatecomp::cli
