// Fuzz target: what audio files send the gatecomp tool. A fuzz input is the
// bytes of an input file; it is held in an in-memory file (memfd) and run
// through the tool's own job, as `gatecomp process IN OUT` runs it: the tool
// opens the file by its name (/proc/self/fd/N), reads and decodes it in
// chunks, processes it through the x86_64-linux build suited to this
// processor and writes the output into a directory in memory (tmpfs),
// through its pending file. The output keeps the input's container where the
// tool writes it and it is lossless (as a batch run keeps the extension), and
// is WAV otherwise.
//
// Each input must end in one of two ways:
//  - success: the output, and nothing else, is in the directory, and reads
//    back with the input's channels and sample rate and as many frames as
//    libsndfile decodes from the input (opened by name; of a file behind
//    ID3v2 tags, the file behind them: see leading_tag.h), which are at
//    least one and, where the format states its length exactly (the
//    oracle's own table), as many as it announces, and of a WAV, AIFF or
//    AU file whose data libsndfile finds longer than the file, never;
//  - failure: one of the tool's run errors about the file, in the tool's
//    words (file_messages.h), and nothing in the directory; one that says
//    the file ends before the length its header announces only where the
//    oracle itself sees the file cut (libsndfile's log shows a header that
//    gives more audio than the file holds, libsndfile does not open it, or
//    a format that states its length by the oracle's table decodes to fewer
//    frames than it announces), with no more found than announced, the
//    length found what libsndfile decodes, the length announced that of
//    the data chunk where samples have a fixed size (by libsndfile's log),
//    both in seconds at the sample rates the tool processes and in frames
//    at others; one that says the file holds no samples never of a file
//    that announces samples in such a format.
// Any other exception, a crash, a sanitizer report, a hang (-timeout) or an
// allocation beyond -malloc_limit_mb is a finding.
//
// GCFUZZ_TRACE=1 in the environment prints what the tool said for each input.
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio_format.h"
#include "cli_error.h"
#include "file_messages.h"
#include "fuzz_check.h"
#include "gatecomp/host_kit.h"
#include "leading_tag.h"
#include "process_job.h"

namespace gcfuzz {
namespace {

using gatecomp::cli::CliError;
using gatecomp::cli::ProcessJob;
using gatecomp::cli::RunError;

bool tracing() {
    static const bool on = std::getenv("GCFUZZ_TRACE") != nullptr;
    return on;
}

// What the tool runs on, made once per process.
struct Bench {
    gatecomp::kit::Deliverable deliverable;
    int input = -1;         // the memfd holding the fuzz input
    std::string inputName;  // /proc/self/fd/N
    int behindTags = -1;    // the input after its leading ID3v2 tags, if any
    std::string behindTagsName;
    std::string directory;  // where the output goes

    static Bench& get() {
        static Bench bench(makeDirectory());
        return bench;
    }

private:
    explicit Bench(std::string dir)
        : deliverable(gatecomp::kit::Deliverable::loadSuited(distDirectory())),
          input(memfd_create("gatecomp-fuzz-input", MFD_CLOEXEC)),
          inputName("/proc/self/fd/" + std::to_string(input)),
          behindTags(memfd_create("gatecomp-fuzz-behind-tags", MFD_CLOEXEC)),
          behindTagsName("/proc/self/fd/" + std::to_string(behindTags)),
          directory(std::move(dir)) {
        GCFUZZ_CHECK(input >= 0 && behindTags >= 0, "memfd_create failed");
    }

    // GCFUZZ_FILE_DIST overrides the deliverable directory of the build.
    static std::string distDirectory() {
        const char* dist = std::getenv("GCFUZZ_FILE_DIST");
        return dist && *dist ? dist : GATECOMP_FUZZ_HOST_DIST_DIR;
    }

    // A directory of its own in a file system in memory, removed at exit;
    // those of fuzzing processes that crashed or were killed are removed
    // here.
    static std::string makeDirectory() {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
        const std::filesystem::path parent = base && *base ? base : "/tmp";
        const std::string prefix = "gatecomp-fuzz-file-";
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(parent, ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
                std::filesystem::remove_all(entry.path(), ignored);
            }
        }
        std::string pattern = (parent / (prefix + std::to_string(getpid()) + "-XXXXXX")).string();
        GCFUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "cannot make a directory like %s", pattern.c_str());
        static std::string made;
        made = pattern;
        std::atexit([] { std::filesystem::remove_all(made); });
        return pattern;
    }
};

// The names in the output directory.
std::vector<std::string> entriesOf(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Bytes of one sample of the encodings of a fixed size, 0 for others. The
// oracle's own table.
long long sampleBytes(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW: return 1;
        case SF_FORMAT_PCM_16: return 2;
        case SF_FORMAT_PCM_24: return 3;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT: return 4;
        case SF_FORMAT_DOUBLE: return 8;
        default: return 0;
    }
}

// Bytes that a container's data chunk size counts besides the samples: the
// chunk header of Wave64, the edit count of CAF, the offset and block size
// of an AIFF SSND chunk (the sizes of WAV, RF64 and AU count the samples
// alone).
long long dataChunkHeader(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_W64: return 24;
        case SF_FORMAT_CAF: return 4;
        case SF_FORMAT_AIFF: return 8;
        default: return 0;
    }
}

struct Decoded {
    bool opens = false;
    bool decoded = false;       // read to its end (of one or two channels, as the tool reads them)
    bool dataChunkCut = false;  // libsndfile found a data chunk longer than the file
    bool logSaysShort = false;  // its log shows, by another of its lines, less audio than the header gives
    int channels = 0;
    int sampleRate = 0;
    sf_count_t frames = 0;  // decoded, not as the header says
    sf_count_t announced = 0;
    int format = 0;
    // The frames the first data chunk gives by libsndfile's log, of samples
    // of a fixed size; -1 where it gives none. The log gives a Wave64 chunk's
    // size rounded up to a multiple of 8 bytes: the header's own size may
    // hold up to chunkSlack frames fewer.
    long long chunkFrames = -1;
    long long chunkSlack = 0;
    // libsndfile gives the file no one length: reads of other sizes decode
    // other lengths, or it is a damaged ALAC stream.
    bool lengthUnsteady = false;
};

// Whether a CAF file's data chunk runs more than a byte past the end of the
// file, by the file's own bytes: libsndfile opens such a file of ALAC
// packets, and its log names the cut at some lengths of the file only. The
// chunks follow the 8-byte file header, each a type, a big-endian 64-bit
// size and that many bytes; only where libsndfile goes on right after the
// 32 bytes of the desc chunk's fields (a larger one it skips in its own
// way).
bool cafDataPastEnd(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<unsigned char> b(1 << 16);
    b.resize(std::fread(b.data(), 1, b.size(), f));
    std::fseek(f, 0, SEEK_END);
    const long long length = std::ftell(f);
    std::fclose(f);
    if (b.size() < 8 || std::memcmp(b.data(), "caff", 4) != 0) return false;
    for (std::size_t at = 8; at + 12 <= b.size();) {
        unsigned long long size = 0;
        for (int i = 0; i < 8; ++i) size = size << 8 | b[at + 4 + static_cast<std::size_t>(i)];
        if (std::memcmp(&b[at], "desc", 4) == 0) {
            // libsndfile goes on after a desc chunk's 32 bytes of fields by
            // what the low 32 bits of its size add to them, read as signed:
            // nothing where they are 32 or less than 32 (or, as signed,
            // negative).
            if (static_cast<std::int32_t>(static_cast<std::uint32_t>(size - 32)) > 0) return false;
            at += 12 + 32;
            continue;
        }
        if (std::memcmp(&b[at], "data", 4) == 0) {
            return size != ~0ull && size < (1ull << 62) &&
                   static_cast<long long>(at + 12 + size) > length + 1;
        }
        if (size > b.size()) return false;
        at += 12 + static_cast<std::size_t>(size);
    }
    return false;
}

// What libsndfile itself makes of a file: opened by name, decoded to the end
// in small pieces.
// The oracle's own reader for libsndfile's calls (sf_open_virtual), as a
// program hands it a file it has open: libsndfile opening a file by name
// skips a leading ID3 tag by its own reading of the tag's size, which a
// damaged size makes another length than it reads through calls.
struct CallReader {
    int fd = -1;
    sf_count_t position = 0;

    static CallReader& of(void* user) { return *static_cast<CallReader*>(user); }
    static SF_VIRTUAL_IO calls() {
        SF_VIRTUAL_IO io{};
        io.get_filelen = [](void* u) -> sf_count_t {
            struct stat st {};
            return fstat(of(u).fd, &st) == 0 ? static_cast<sf_count_t>(st.st_size) : 0;
        };
        io.seek = [](sf_count_t offset, int whence, void* u) -> sf_count_t {
            CallReader& r = of(u);
            struct stat st {};
            const sf_count_t end = fstat(r.fd, &st) == 0 ? static_cast<sf_count_t>(st.st_size) : 0;
            r.position = whence == SEEK_SET ? offset : whence == SEEK_CUR ? r.position + offset : end + offset;
            return r.position;
        };
        io.read = [](void* to, sf_count_t bytes, void* u) -> sf_count_t {
            CallReader& r = of(u);
            const ssize_t n = r.position < 0 ? -1 : pread(r.fd, to, static_cast<std::size_t>(bytes), r.position);
            if (n <= 0) return 0;
            r.position += n;
            return n;
        };
        io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
        io.tell = [](void* u) -> sf_count_t { return of(u).position; };
        return io;
    }
};

// `throughCalls`: read through CallReader, as the tool reads a file whose
// leading ID3 tag it does not take as one; else opened by name.
Decoded decode(const std::string& path, bool throughCalls = false) {
    Decoded d;
    SF_INFO info{};
    CallReader reader;
    SF_VIRTUAL_IO io = CallReader::calls();
    SNDFILE* file = nullptr;
    if (throughCalls) {
        reader.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (reader.fd >= 0) file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    } else {
        file = sf_open(path.c_str(), SFM_READ, &info);
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) close(fd);
        }
    } closer{reader.fd};
    if (!file) return d;
    d.opens = true;
    d.channels = info.channels;
    d.sampleRate = info.samplerate;
    d.announced = info.frames;
    d.format = info.format;
    // libsndfile's log names a WAV data chunk, an AIFF SSND chunk or an AU
    // header's data size that is not what the file holds: "data : 388080
    // (should be 27356)".
    // Only a size past what the file holds is a cut file; a smaller one, a
    // size one byte past it (the byte that pads a chunk to an even length,
    // which holds no sample), a size past it by less than a whole frame of
    // samples of a fixed size (the file holds every frame the chunk gives),
    // and the sizes a writer to a pipe leaves in place of a WAV data chunk's
    // length (0, 0xFFFFFFFF, 0x7FFFF000), are not.
    const long long frameBytes = sampleBytes(info.format) * info.channels;
    // The sizes a writer to a pipe leaves in a WAV data chunk's place (the
    // RIFF family only: of a Wave64 chunk they are sizes).
    const int container = info.format & SF_FORMAT_TYPEMASK;
    const auto pipeSize = [&](long long v) {
        return (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64) &&
               (v == 0xFFFFFFFFLL || v == 0x7FFFF000LL);
    };
    std::vector<char> log(16384);
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    const std::string text(log.data());
    long long dataChunkBytes = 0;  // the first data chunk's size, as the log gives it
    for (const char* chunk : {"\ndata : ", "\n SSND : ", "\n  Data Size   : "}) {
        // The first line of the chunk that gives a size: a comment or
        // marker text the log quotes may hold the same words.
        std::size_t at = std::string::npos;
        long long stated = 0, held = 0;
        int read = 0;
        for (std::size_t from = 0; read == 0; from = at + 1) {
            at = text.find(chunk, from);
            if (at == std::string::npos) break;
            const char* size = text.c_str() + at + std::strlen(chunk);
            // RF64's data chunk size is given in hexadecimal.
            unsigned long long hex = 0;
            const bool inHex = std::strncmp(size, "0x", 2) == 0 && std::sscanf(size, "0x%llx", &hex) == 1;
            if (inHex) stated = static_cast<long long>(hex);
            read = inHex ? 1 : std::sscanf(size, "%lld (should be %lld)", &stated, &held);
            if (read < 0) read = 0;
        }
        if (at == std::string::npos) continue;
        // A size no file has (a damaged header's, negative or past 2^62) is
        // none; what it should be may be negative (a data offset past the
        // end of the file), and is kept within that range.
        const auto plausible = [](long long v) { return v >= 0 && v <= (1LL << 62); };
        if (!plausible(stated)) continue;
        held = std::clamp(held, -(1LL << 62), 1LL << 62);
        // The sample data of an AIFF SSND chunk starts after its offset.
        long long offset = 0;
        const std::size_t field = text.find("  Offset     : ", at);
        if (std::strcmp(chunk, "\n SSND : ") == 0 && field != std::string::npos &&
            std::sscanf(text.c_str() + field, "  Offset     : %lld", &offset) == 1 && offset > 0 &&
            plausible(offset)) {
            stated -= offset;
            held -= offset;
        }
        const long long header = dataChunkHeader(info.format);
        const bool framesMissing = frameBytes > 0 ? (stated - header) / frameBytes > (held - header) / frameBytes
                                                  : stated > held + 1;
        const bool placeholder = std::strcmp(chunk, "\ndata : ") == 0 && pipeSize(stated);
        if (read == 2 && framesMissing && !placeholder) d.dataChunkCut = true;
        if (read >= 1 && dataChunkBytes == 0) dataChunkBytes = stated;
    }
    if (cafDataPastEnd(path)) d.dataChunkCut = true;
    // An RF64 data chunk takes its size from the ds64 chunk, whatever its
    // own 32-bit size (0xFFFFFFFF as written).
    const std::size_t ds64Size = text.find("\n  Data size : ");
    if (ds64Size != std::string::npos && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64) {
        long long bytes = 0;
        if (std::sscanf(text.c_str() + ds64Size, "\n  Data size : %lld", &bytes) == 1 && bytes >= 0 &&
            bytes <= (1LL << 62)) {
            dataChunkBytes = bytes;
        }
    }
    // Other lines that show a cut: an RF64 ds64 chunk or an AIFF COMM chunk
    // that counts more frames than the sample data holds.
    long long counted = 0, stated = 0;
    const std::size_t ds64 = text.find("Calculated frame count ");
    if (ds64 != std::string::npos &&
        std::sscanf(text.c_str() + ds64, "Calculated frame count %lld does not match value from 'ds64' chunk of %lld",
                    &counted, &stated) == 2 &&
        counted < stated) {
        d.logSaysShort = true;
    }
    const std::size_t comm = text.find("Frame count read from 'COMM' chunk (");
    if (comm != std::string::npos &&
        std::sscanf(text.c_str() + comm,
                    "Frame count read from 'COMM' chunk (%lld) not equal to frame count\n*** calculated from length "
                    "of 'SSND' chunk (%lld)",
                    &stated, &counted) == 2 &&
        counted < stated) {
        d.logSaysShort = true;
    }
    if (info.channels >= 1 && info.channels <= 2) {
        d.decoded = true;
        std::vector<float> piece(4096 * 2);
        while (const sf_count_t n = sf_readf_float(file, piece.data(), 4096)) d.frames += n;
        // Of a damaged ALAC stream libsndfile may decode more in larger
        // reads: then what the file holds is not one length.
        if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_CAF && sf_seek(file, 0, SEEK_SET) == 0) {
            std::vector<float> whole(65536 * 2);
            sf_count_t frames = 0;
            while (const sf_count_t n = sf_readf_float(file, whole.data(), 65536)) frames += n;
            d.lengthUnsteady = frames != d.frames;
        }
    }
    sf_close(file);
    // A first data chunk that gives more frames of samples of a fixed size
    // than libsndfile decodes (from a later data chunk, say, or a data
    // chunk that runs past the end of a Wave64 or CAF file, whose log line
    // gives no size it should be).
    const long long dataBytes = dataChunkBytes - dataChunkHeader(info.format);
    if (frameBytes > 0 && !pipeSize(dataChunkBytes) && dataBytes / frameBytes > d.frames) {
        d.logSaysShort = true;
    }
    if (frameBytes > 0 && dataBytes > 0 && !pipeSize(dataChunkBytes)) {
        d.chunkFrames = dataBytes / frameBytes;
        if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_W64) d.chunkSlack = d.chunkFrames - (dataBytes - 7) / frameBytes;
    }
    // Nor is a damaged ALAC stream's: what libsndfile counts and decodes of
    // packets the file does not hold, and whether its log names the cut,
    // depend on the file's length and the packet table's nonsense (the
    // seeds show each). Whole ALAC files, and cut ones built from whole
    // ones, are the cut-file tests' (host/tests/cli_cut_files_test.cpp).
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    const bool alac = subtype >= SF_FORMAT_ALAC_16 && subtype <= SF_FORMAT_ALAC_32;
    if (alac && (d.dataChunkCut || d.logSaysShort || d.frames != d.announced)) d.lengthUnsteady = true;
    return d;
}

// The encodings whose length a file states exactly: all but the lossy
// codecs, whose length libsndfile may estimate (an MP3 without a Xing
// header) or not know. The oracle's own table, apart from the tool's.
bool statesItsLength(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS:
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III: return false;
        default: return true;
    }
}

// Whether the oracle sees a file cut off: libsndfile's log shows a header
// that gives more audio than the file holds, libsndfile does not open it
// (it refuses a CAF data chunk past the end of the file), or a format
// that states its length exactly decodes to fewer frames than it announces.
bool seenCut(const Decoded& in) {
    if (!in.opens || in.dataChunkCut || in.logSaysShort) return true;
    return statesItsLength(in.format) && in.announced != SF_COUNT_MAX && in.frames < in.announced;
}

// Frames in a block of the block-coded encodings libsndfile writes, at most
// (its GSM 6.10 WAV output comes in steps of 640 frames).
constexpr sf_count_t kMostBlockFrames = 8192;

bool blockCoded(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW: return false;
        default: return true;
    }
}

// The output's name in `directory`: "out" with the extension of the input's
// container where the tool writes that container without loss, else ".wav".
std::string outputName(const std::string& directory, const Decoded& in) {
    using namespace gatecomp::cli;
    const std::string kept = directory + "/out" + extensionOf(in.format & SF_FORMAT_TYPEMASK);
    const std::optional<int> format = in.opens ? formatOfExtension(kept) : std::nullopt;
    const bool lossless = format && (*format & SF_FORMAT_SUBMASK) == 0 && (*format & SF_FORMAT_TYPEMASK) != SF_FORMAT_OGG &&
                          (*format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;
    return lossless ? kept : directory + "/out.wav";
}

bool aiffPadFrame(const Decoded& out, sf_count_t frames) {
    const int subtype = out.format & SF_FORMAT_SUBMASK;
    const bool byteSamples = subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8 ||
                             subtype == SF_FORMAT_ALAW || subtype == SF_FORMAT_ULAW;
    return (out.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF && byteSamples && out.channels == 1 && frames % 2 == 1;
}

void checkSuccess(const Bench& bench, const Decoded& in, const std::string& output,
                  const gatecomp::cli::JobOutcome& outcome) {
    const std::vector<std::string> entries = entriesOf(bench.directory);
    const std::string name = std::filesystem::path(output).filename().string();
    GCFUZZ_CHECK(entries.size() == 1 && entries[0] == name, "a success left %zu files, not %s alone", entries.size(),
                 name.c_str());
    const Decoded out = decode(output);
    GCFUZZ_CHECK(in.opens && out.opens, "the tool succeeded, yet libsndfile cannot open the %s",
                 in.opens ? "output" : "input");
    GCFUZZ_CHECK(out.channels == in.channels && out.sampleRate == in.sampleRate,
                 "the output has %d channels at %d Hz, the input %d at %d Hz", out.channels, out.sampleRate,
                 in.channels, in.sampleRate);
    GCFUZZ_CHECK(in.frames > 0, "the tool succeeded on a file that decodes to no samples");
    GCFUZZ_CHECK(!in.dataChunkCut, "the tool succeeded on a file whose data chunk runs past its end");
    const bool exact = statesItsLength(in.format) && in.announced != SF_COUNT_MAX;
    GCFUZZ_CHECK(!exact || in.frames == in.announced,
                 "the tool succeeded on a file that decodes to %lld frames of the %lld it announces",
                 static_cast<long long>(in.frames), static_cast<long long>(in.announced));
    // A block-coded output (GSM 6.10, ADPCM) holds whole blocks: the last one
    // is filled up with silence. libsndfile reads the byte that pads the
    // sample data of an AIFF file to an even length back as one more frame
    // of a one-channel 8-bit, A-law or u-law file.
    const sf_count_t padding = blockCoded(out.format) ? kMostBlockFrames : aiffPadFrame(out, in.frames) ? 1 : 0;
    GCFUZZ_CHECK(out.frames >= in.frames && out.frames <= in.frames + padding,
                 "the output holds %lld frames, the input decodes to %lld\n%s", static_cast<long long>(out.frames),
                 static_cast<long long>(in.frames), outcome.summary.c_str());
    std::filesystem::remove(output);
}

void checkFailure(const Bench& bench, const Decoded& in, const std::string& output, const CliError& error) {
    const std::string message = error.what();
    GCFUZZ_CHECK(dynamic_cast<const RunError*>(&error) != nullptr,
                 "a file's contents gave a failure of exit code %d, not a run error: %s", error.exitCode(),
                 message.c_str());
    GCFUZZ_CHECK(isToolFileMessage(message, bench.inputName, output), "not one of the tool's messages: %s",
                 message.c_str());
    // What the tool says of the file's length, against what the oracle sees.
    const std::string cut = bench.inputName + " ends after ";
    if (message.rfind(cut, 0) == 0) {
        GCFUZZ_CHECK(seenCut(in), "the tool calls a file cut that decodes to the %lld frames it announces: %s",
                     static_cast<long long>(in.frames), message.c_str());
        // Seconds at an audio rate, frames at a rate no audio has; what the
        // file holds as libsndfile decodes it, to the hundredth of a second.
        double found = 0, announced = 0;
        long long foundFrames = 0, announcedFrames = 0;
        const char* lengths = message.c_str() + cut.size();
        const bool inSeconds = std::sscanf(lengths, "%lf s of the %lf s", &found, &announced) == 2;
        const bool inFrames =
            !inSeconds && std::sscanf(lengths, "%lld frames of the %lld frames", &foundFrames, &announcedFrames) == 2;
        GCFUZZ_CHECK((inSeconds && found <= announced) || (inFrames && foundFrames <= announcedFrames),
                     "a cut file with more audio than it announces: %s", message.c_str());
        // The sample rates the tool processes (the oracle's own copy).
        const bool audioRate = in.sampleRate >= 1000 && in.sampleRate <= 768000;
        GCFUZZ_CHECK(!in.opens || inSeconds == audioRate, "a cut file at %d Hz whose length is not told in %s: %s",
                     in.sampleRate, audioRate ? "seconds" : "frames", message.c_str());
        // Lengths in seconds to the hundredth they are given to; the
        // announced one from the fewest frames the data chunk may hold.
        const auto withinLength = [&](double seconds, long long frames, long long least, long long most) {
            return inSeconds ? seconds >= static_cast<double>(least) / in.sampleRate - 0.0051 &&
                                   seconds <= static_cast<double>(most) / in.sampleRate + 0.0051
                             : frames >= least && frames <= most;
        };
        const auto sameLength = [&](double seconds, long long frames, long long expected) {
            return withinLength(seconds, frames, expected, expected);
        };
        GCFUZZ_CHECK(!in.decoded || sameLength(found, foundFrames, in.frames),
                     "a cut file said to hold what libsndfile does not decode from it (%lld frames): %s",
                     static_cast<long long>(in.frames), message.c_str());
        // Of samples of a fixed size, the length announced is the data
        // chunk's.
        GCFUZZ_CHECK(!in.opens || in.chunkFrames < 0 ||
                         withinLength(announced, announcedFrames, in.chunkFrames - in.chunkSlack, in.chunkFrames),
                     "a cut file said to announce other than the %lld frames of its data chunk: %s", in.chunkFrames,
                     message.c_str());
    }
    const bool announcesSamples =
        in.opens && statesItsLength(in.format) && in.announced > 0 && in.announced != SF_COUNT_MAX;
    GCFUZZ_CHECK(!(announcesSamples && message == bench.inputName + " holds no samples; there is nothing to process"),
                 "the tool finds no samples in a file that announces %lld frames, of which %lld decode: %s",
                 static_cast<long long>(in.announced), static_cast<long long>(in.frames), message.c_str());
    const std::vector<std::string> entries = entriesOf(bench.directory);
    GCFUZZ_CHECK(entries.empty(), "a failure left %s behind in the output directory (%s)", entries[0].c_str(),
                 message.c_str());
}

}  // namespace
}  // namespace gcfuzz

// Leaks of the system's libraries, not of the tool: libsndfile does not free
// the Vorbis stream information when it refuses a damaged Ogg Vorbis header
// (a few kilobytes once per such file).
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

namespace gcfuzz {
namespace {

void fill(int fd, const std::uint8_t* data, std::size_t size) {
    GCFUZZ_CHECK(ftruncate(fd, 0) == 0, "cannot empty the memfd");
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        GCFUZZ_CHECK(n > 0, "cannot fill the memfd");
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace
}  // namespace gcfuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gcfuzz;
    Bench& bench = Bench::get();
    fill(bench.input, data, size);
    // libsndfile opening a file by name limits a file behind ID3v2 tags to
    // the length its own header states; the tool reads the file behind the
    // tags as a file of its own, as libsndfile reads that file by name.
    const auto tags = static_cast<std::size_t>(gatecomp::cli::leadingTagBytes(bench.input));
    if (tags > 0) fill(bench.behindTags, data + tags, size - tags);
    ProcessJob job;
    job.input = bench.inputName;
    // A file that starts as an ID3 tag the tool does not take as one (a
    // damaged size) goes to libsndfile whole, as the tool hands it over.
    const bool untakenTag = tags == 0 && size >= 3 && std::memcmp(data, "ID3", 3) == 0;
    const Decoded in = decode(tags > 0 ? bench.behindTagsName : bench.inputName, untakenTag);
    job.output = outputName(bench.directory, in);
    job.quiet = true;
    job.run.progress = false;
    try {
        const gatecomp::cli::JobOutcome outcome = gatecomp::cli::runProcessJob(job, bench.deliverable);
        if (tracing()) std::fprintf(stderr, "processed:\n%s%s", outcome.summary.c_str(), outcome.warnings.c_str());
        if (!in.lengthUnsteady) checkSuccess(bench, in, job.output, outcome);
    } catch (const CliError& error) {
        if (tracing()) std::fprintf(stderr, "gatecomp: %s\n", error.what());
        if (!in.lengthUnsteady) checkFailure(bench, in, job.output, error);
    }
    // A file of no one length holds the tool to nothing but what the
    // sanitizers find; what the run left goes.
    if (in.lengthUnsteady) {
        for (const auto& entry : std::filesystem::directory_iterator(bench.directory)) {
            std::filesystem::remove_all(entry.path());
        }
    }
    return 0;
}
