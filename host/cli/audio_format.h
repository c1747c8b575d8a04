// Which audio formats the tool reads and writes, in libsndfile's terms: the
// container a file name or a --format name stands for, the processing path of
// a sample encoding, and the encoding an output gets (the input's own, unless
// --format or --bits ask for another).
//
// Paths: integer samples of up to 16 bits, and the companded and ADPCM
// encodings, go through the library's Int16 path; everything else (24- and
// 32-bit integers, float, double, MP3, Vorbis, Opus) through its Float32 path.
#pragma once

#include <sndfile.h>

#include <optional>
#include <string>

namespace gatecomp::cli {

enum class SamplePath { Int16, Float32 };

const char* nameOf(SamplePath path);

// The path of a libsndfile encoding (SF_FORMAT_SUBMASK part).
SamplePath pathOf(int subtype);

// "WAV, Signed 24 bit PCM": libsndfile's names of container and encoding.
std::string describeFormat(int format);

// The container (with its encoding where the name implies one: .opus, .mp3)
// that a file name's extension stands for; nullopt for an extension the tool
// does not know.
std::optional<int> formatOfExtension(const std::string& path);

// The names --format takes, and their formats; throws UsageError for others.
int formatOfName(const std::string& name);
std::string formatNames();

// The usual extension of a container (".flac"), for output names in a batch.
std::string extensionOf(int format);

// The sample depths --bits takes: 16, 24, 32 (integer) and "float".
int subtypeOfBits(const std::string& bits);

// The output's full format: the container `container` (from the output name
// or --format; 0 to keep the input's), with the input's encoding where the
// container can hold it, else the nearest one of the same depth; `subtype`
// (from --bits, 0 for none) decides the encoding where it is given. A lossy
// input with `container` 0 is written as kLosslessForLossy (24-bit FLAC).
// Float WAV files get the plain float header. Throws UsageError when the
// container cannot hold the encoding asked for.
int outputFormatFor(int inputFormat, int container, int subtype, int channels, int sampleRate);

// True when libsndfile's frame count of a file of `format` is what its header
// states or its data holds; false for the lossy codecs, whose length it may
// estimate (an MP3 without a Xing header) or not know.
bool announcesExactLength(int format);

// True for MP3, Vorbis and Opus.
bool isLossy(int format);

// The container a lossy input is written in where no format was asked for
// (a batch without --format, standard output): 24-bit FLAC, without loss.
inline constexpr int kLosslessForLossy = SF_FORMAT_FLAC;

// Bits per sample of an integer PCM encoding, 0 for others (float, lossy,
// companded).
int integerBits(int subtype);

}  // namespace gatecomp::cli
