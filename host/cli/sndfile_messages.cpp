/*
 * Builds the sentences that tell a user what is wrong with an audio file and, in most cases, what
 * to do about it. The functions only return text, so reporting it is left to the caller. They
 * share no state and need no order of calls. Those given libsndfile's own text append it in
 * parentheses through one helper, and lengths in seconds go through one formatter.
 */
#include "sndfile_messages.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "gatecomp/controls.h"

namespace gatecomp::cli {

namespace {

// Smaller than any header of a format that holds samples.
constexpr long long kShortestAudioFile = 44;

std::string detailOf(const std::string& detail) { return " (libsndfile: " + detail + ")"; }

// A number with `decimals` decimals, however long.
std::string withDecimals(int decimals, double value) {
    // The first call only measures. The buffer then gets one extra character for the terminator
    // that snprintf writes, and the final resize drops it. A negative result, which signals an
    // error, counts as length 0 and gives an empty string.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

}  // namespace

// The order of the tests decides the message: an empty file is reported as such whatever the code,
// and the size is judged only after the three specific codes. A 20-byte file with an unrecognised
// format is therefore called unknown, not too short.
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
    return name + " is damaged " + withDecimals(2, seconds) +
           " s into the audio and cannot be decoded from there; export it again" + detailOf(detail);
}

std::string noSamples(const std::string& name) { return name + " holds no samples; there is nothing to process"; }

std::string earlyEnd(const std::string& name, long long found, long long announced, double rate, bool acceptable) {
    const kit::Control& rates = kit::controlOf(kit::SettingsField::SampleRate);
    std::string held, whole;
    // A NaN rate fails both comparisons, so it too is told in frames.
    if (rate >= rates.min && rate <= rates.max) {
        // Hundredths, or as many more decimals as tell the two apart (a
        // short file): at these rates a frame lasts more than a millionth of
        // a second.
        const double seconds = static_cast<double>(found) / rate, total = static_cast<double>(announced) / rate;
        // At 48000 Hz, 48000 of 48001 frames read 1.00 s and 1.00 s; the loop goes on to five
        // decimals, 1.00000 and 1.00002. Equal counts stop at two decimals, since no precision
        // could separate them, and six is the limit.
        int decimals = 2;
        do {
            held = withDecimals(decimals, seconds);
            whole = withDecimals(decimals, total);
        } while (held == whole && found < announced && ++decimals <= 6);
        held += " s";
        whole += " s";
    } else {
        held = std::to_string(found) + " frames";
        whole = std::to_string(announced) + " frames";
    }
    const std::string cut = name + " ends after " + held + " of the " + whole +
                            " its header announces: it was probably cut off while it was copied or written; copy or "
                            "export it again";
    return acceptable ? cut + ", or give --accept-cut to process the " + held + " it holds" : cut;
}

}  // namespace gatecomp::cli
