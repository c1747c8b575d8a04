#include "sndfile_messages.h"

#include <sndfile.h>

#include <cstdio>
#include <string>

namespace gatecomp::cli {

namespace {

// Smaller than any header of a format that holds samples.
constexpr long long kShortestAudioFile = 44;

std::string detailOf(const std::string& detail) { return " (libsndfile: " + detail + ")"; }

}  // namespace

std::string openFailure(const std::string& name, int code, const std::string& detail, long long bytes) {
    if (bytes == 0) return name + " is empty (0 bytes): there is no audio in it";
    if (code == SF_ERR_SYSTEM) return "cannot read " + name + ": the system refused" + detailOf(detail);
    if (code == SF_ERR_UNRECOGNISED_FORMAT) {
        return name +
               " is not an audio file gatecomp knows: its contents match none of the formats it reads (WAV, FLAC, "
               "AIFF, MP3, Ogg Vorbis, Opus, CAF, W64, RF64, AU and more); check that it is audio, or convert it to "
               "WAV or FLAC" +
               detailOf(detail);
    }
    if (code == SF_ERR_UNSUPPORTED_ENCODING) {
        return name + " holds samples in an encoding gatecomp cannot decode; convert it to PCM WAV or FLAC" +
               detailOf(detail);
    }
    if (bytes < kShortestAudioFile) {
        return name + " is only " + std::to_string(bytes) +
               " bytes long, too short for an audio file: it was probably cut off while it was copied or written; "
               "copy or export it again" +
               detailOf(detail);
    }
    return name +
           " has a damaged or incomplete header, so its format, sample rate or length cannot be told: it may be "
           "cut off, or written by a faulty program; export it again, or repair it in a sound editor" +
           detailOf(detail);
}

std::string readFailure(const std::string& name, double seconds, const std::string& detail) {
    char at[32];
    std::snprintf(at, sizeof at, "%.2f", seconds);
    return name + " is damaged " + at + " s into the audio and cannot be decoded from there; export it again" +
           detailOf(detail);
}

std::string noSamples(const std::string& name) { return name + " holds no samples; there is nothing to process"; }

std::string earlyEnd(const std::string& name, double seconds, double announced, bool acceptable) {
    // Hundredths, or as many more decimals as tell the two apart (a short file).
    int decimals = 2;
    char a[32], b[32];
    do {
        std::snprintf(a, sizeof a, "%.*f", decimals, seconds);
        std::snprintf(b, sizeof b, "%.*f", decimals, announced);
    } while (std::string(a) == b && seconds < announced && ++decimals <= 6);
    char at[96], held[48];
    std::snprintf(at, sizeof at, "%s s of the %s s", a, b);
    std::snprintf(held, sizeof held, "%s s", a);
    const std::string cut = name + " ends after " + at +
                            " its header announces: it was probably cut off while it was copied or written; copy or "
                            "export it again";
    return acceptable ? cut + ", or give --accept-cut to process the " + held + " it holds" : cut;
}

}  // namespace gatecomp::cli
