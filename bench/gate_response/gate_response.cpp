// Makes the three test signals of measure.sh and measures how a gate
// responds to them, from an input file and the processed output:
//
//   note-end   a 1 kHz tone that drops from -12 to -60 dBFS at 1.000 s: the
//              time until the gain first falls 1 dB below its open level
//              ("starts closing") and until it first reaches floor + 1 dB
//   hover      a 440 Hz tone hovering around the threshold: how often the gain
//              crosses halfway between open and floor, the shortest time
//              between two crossings, and the partial closes ("dips")
//   pluck      a plucked note after silence: how much of its first 1 ms and
//              5 ms gets through (peak of |out| / peak of |in|)
//   trace      the gain trace itself: window centre (s) and gain (dB), every
//              STEP frames, for plotting
//   lag        the delay of the output against the input, in samples, from
//              the first non-zero sample after the pluck's silence
//
// The gain is output RMS / input RMS over a sliding 1 ms window (48 frames,
// one period of 1 kHz), stamped at the window's centre.
//
// usage: gate_response signals DIR
//        gate_response note-end IN OUT FLOOR_DB [LAG]
//        gate_response hover IN OUT FLOOR_DB [LAG]
//        gate_response pluck IN OUT [LAG]
//        gate_response trace IN OUT [STEP] [LAG]
//        gate_response lag IN OUT
// Files are 48 kHz WAV (PCM 16/24/32 bit or float, plain or extensible);
// only the first channel is read. LAG (frames) shifts the output back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kWindow = kRate / 1000;
constexpr double kPi = std::numbers::pi;

std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

std::vector<double> readWav(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(path + ": cannot open");
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) {
        throw std::runtime_error(path + ": not a RIFF WAVE file");
    }
    int format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const std::size_t size = le32(chunk + 4);
        const std::size_t avail = std::min(size, bytes.size() - at - 8);
        if (!std::memcmp(chunk, "fmt ", 4) && avail >= 16) {
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = le32(chunk + 12);
            bits = le16(chunk + 22);
            if (format == 0xFFFE && avail >= 26) format = le16(chunk + 32);  // sub-format GUID
        } else if (!std::memcmp(chunk, "data", 4)) {
            data = chunk + 8;
            dataSize = avail;  // a streamed file may leave the size open
        }
        at += 8 + size + (size & 1);
    }
    if (!data || channels < 1) throw std::runtime_error(path + ": no fmt or data chunk");
    if (rate != kRate) throw std::runtime_error(path + ": rate " + std::to_string(rate) + ", not 48000");
    const std::size_t width = bits / 8, frame = width * channels;
    std::vector<double> out(dataSize / frame);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned char* p = data + i * frame;
        if (format == 3 && bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            out[i] = f;
        } else if (format == 3 && bits == 64) {
            std::memcpy(&out[i], p, 8);
        } else if (format == 1 && (bits == 16 || bits == 24 || bits == 32)) {
            std::int32_t v = 0;
            for (std::size_t b = 0; b < width; ++b) v |= std::int32_t(p[b]) << (8 * (4 - width + b));
            out[i] = v / 2147483648.0;
        } else {
            throw std::runtime_error(path + ": unsupported sample format " + std::to_string(format) + "/" +
                                     std::to_string(bits));
        }
    }
    return out;
}

void writeWav(const std::string& path, const std::vector<double>& samples) {
    const std::uint32_t dataSize = std::uint32_t(samples.size() * 4);
    std::vector<unsigned char> b;
    auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF); };
    auto put16 = [&](std::uint16_t v) { b.push_back(v & 0xFF); b.push_back(v >> 8); };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF"); put32(4 + 26 + 12 + 8 + dataSize); tag("WAVE");
    tag("fmt "); put32(18); put16(3); put16(1); put32(kRate); put32(kRate * 4); put16(4); put16(32); put16(0);
    tag("fact"); put32(4); put32(std::uint32_t(samples.size()));
    tag("data"); put32(dataSize);
    for (double s : samples) {
        const float f = float(s);
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        put32(v);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    if (!file) throw std::runtime_error(path + ": cannot write");
}

double dbToAmp(double db) { return std::pow(10.0, db / 20.0); }

void makeSignals(const std::string& dir) {
    // Tone of 1 kHz, -12 dBFS for one second, then -60 dBFS, phase running on.
    std::vector<double> noteEnd(2 * kRate);
    for (int n = 0; n < 2 * kRate; ++n) {
        noteEnd[n] = dbToAmp(n < kRate ? -12.0 : -60.0) * std::sin(2 * kPi * 1000.0 * n / kRate);
    }
    writeWav(dir + "/note_end.wav", noteEnd);

    // 440 Hz whose level wanders 1.5 dB either side of -50 dBFS at 0.7 Hz.
    std::vector<double> hover(10 * kRate);
    for (int n = 0; n < 10 * kRate; ++n) {
        const double t = double(n) / kRate;
        hover[n] = dbToAmp(-50.0 + 1.5 * std::sin(2 * kPi * 0.7 * t)) * std::sin(2 * kPi * 440.0 * t);
    }
    writeWav(dir + "/hovering.wav", hover);

    // Half a second of silence, then a 110 Hz note of ten harmonics at 1/k,
    // scaled by 0.5 and decaying with a 0.4 s time constant, for 1.5 s.
    std::vector<double> pluck(2 * kRate, 0.0);
    for (int n = 0; n < 3 * kRate / 2; ++n) {
        const double t = double(n) / kRate;
        double sum = 0;
        for (int k = 1; k <= 10; ++k) sum += std::sin(2 * kPi * 110.0 * k * t) / k;
        pluck[kRate / 2 + n] = 0.5 * std::exp(-t / 0.4) * sum;
    }
    writeWav(dir + "/pluck.wav", pluck);
}

// Output and input side by side, the output moved back by the lag.
struct Pair {
    std::vector<double> in, out;
    Pair(const std::string& inPath, const std::string& outPath, long lag) : in(readWav(inPath)) {
        const std::vector<double> raw = readWav(outPath);
        // Frames without output after the shift are left out.
        in.resize(std::size_t(std::clamp(long(raw.size()) - lag, 0L, long(in.size()))));
        out.assign(in.size(), 0.0);
        for (std::size_t i = 0; i < in.size(); ++i) {
            const long j = long(i) + lag;
            if (j >= 0 && j < long(raw.size())) out[i] = raw[std::size_t(j)];
        }
    }
};

// Gain in dB of the window that ends at frame n, for n >= kWindow - 1; NaN
// where the input is silent.
std::vector<double> gainTrace(const Pair& p) {
    std::vector<double> g(p.in.size(), std::numeric_limits<double>::quiet_NaN());
    // Sums of squares recomputed for every window: a running sum would drown
    // a -180 dBFS tail in the rounding of the loud part before it.
    for (std::size_t n = kWindow - 1; n < p.in.size(); ++n) {
        double si = 0, so = 0;
        for (std::size_t k = n + 1 - kWindow; k <= n; ++k) {
            si += p.in[k] * p.in[k];
            so += p.out[k] * p.out[k];
        }
        if (si > 0) g[n] = so > 0 ? 10 * std::log10(so / si) : -std::numeric_limits<double>::infinity();
    }
    return g;
}

double centreMs(std::size_t n, double fromFrame) { return (double(n) - (kWindow - 1) / 2.0 - fromFrame) * 1000.0 / kRate; }

std::string ms(std::optional<double> v, int decimals = 1) {
    if (!v) return "never";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, *v);
    return buf;
}

void noteEnd(const Pair& p, double floorDb) {
    const std::vector<double> g = gainTrace(p);
    const double drop = kRate;
    // Open level: the mean gain of the last 100 ms before the drop.
    double sum = 0;
    int count = 0;
    for (std::size_t n = 0; n < g.size(); ++n) {
        const double c = centreMs(n, drop);
        if (c >= -100 && c < -1 && std::isfinite(g[n])) sum += g[n], ++count;
    }
    double open = count ? sum / count : 0.0;
    if (std::fabs(open) < 0.005) open = 0;  // no "-0.00"
    std::optional<double> closing, atFloor;
    for (std::size_t n = kWindow - 1; n < g.size(); ++n) {
        const double c = centreMs(n, drop);
        if (c < 0 || std::isnan(g[n])) continue;
        if (!closing && g[n] <= open - 1) closing = c;
        if (!atFloor && g[n] <= floorDb + 1) atFloor = c;
    }
    std::printf("%8.2f %10s %10s\n", open, ms(closing).c_str(), ms(atFloor).c_str());
}

void hover(const Pair& p, double floorDb) {
    const std::vector<double> g = gainTrace(p);
    const double mid = floorDb / 2;
    std::vector<double> changes;
    int dips = 0;
    double deepest = 0;
    std::optional<bool> open;
    double openLevel = 0, dipLow = 0;
    bool inDip = false;
    for (std::size_t n = kWindow - 1; n < g.size(); ++n) {
        if (std::isnan(g[n])) continue;
        const bool above = g[n] > mid;
        if (!open) {
            open = above;
            openLevel = g[n];
            continue;
        }
        if (above != *open) {
            changes.push_back(centreMs(n, 0));
            open = above;
            openLevel = g[n];
            inDip = false;  // a dip that ends in a close is a close
            continue;
        }
        if (!*open) continue;
        // While open: a dip is a fall of more than 1 dB below the highest gain
        // since the gate opened that recovers to within 0.5 dB of it.
        openLevel = std::max(openLevel, g[n]);
        if (!inDip && g[n] < openLevel - 1) inDip = true, dipLow = g[n];
        if (inDip) {
            dipLow = std::min(dipLow, g[n]);
            if (g[n] >= openLevel - 0.5) {
                ++dips;
                deepest = std::max(deepest, openLevel - dipLow);
                inDip = false;
            }
        }
    }
    std::optional<double> shortest;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        const double d = changes[i] - changes[i - 1];
        if (!shortest || d < *shortest) shortest = d;
    }
    std::printf("%8zu %10s %6d %8.1f\n", changes.size(), shortest ? ms(shortest, 2).c_str() : "-", dips, deepest);
}

void pluck(const Pair& p) {
    const std::size_t onset = kRate / 2;
    auto through = [&](std::size_t frames) {
        double pin = 0, pout = 0;
        for (std::size_t i = onset; i < onset + frames && i < p.in.size(); ++i) {
            pin = std::max(pin, std::fabs(p.in[i]));
            pout = std::max(pout, std::fabs(p.out[i]));
        }
        return pin > 0 ? 100 * pout / pin : 0.0;
    };
    std::printf("%8.1f %8.1f\n", through(kWindow), through(5 * kWindow));
}

void trace(const Pair& p, long step) {
    const std::vector<double> g = gainTrace(p);
    for (std::size_t n = kWindow - 1; n < g.size(); n += std::size_t(std::max(step, 1L))) {
        std::printf("%.5f %.3f\n", centreMs(n, 0) / 1000, g[n]);
    }
}

long firstNonZero(const std::vector<double>& x) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] != 0) return long(i);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string cmd = argc > 1 ? argv[1] : "";
        auto lagArg = [&](int i) { return argc > i ? std::strtol(argv[i], nullptr, 10) : 0L; };
        if (cmd == "signals" && argc == 3) {
            makeSignals(argv[2]);
        } else if (cmd == "note-end" && (argc == 5 || argc == 6)) {
            noteEnd(Pair(argv[2], argv[3], lagArg(5)), std::atof(argv[4]));
        } else if (cmd == "hover" && (argc == 5 || argc == 6)) {
            hover(Pair(argv[2], argv[3], lagArg(5)), std::atof(argv[4]));
        } else if (cmd == "pluck" && (argc == 4 || argc == 5)) {
            pluck(Pair(argv[2], argv[3], lagArg(4)));
        } else if (cmd == "trace" && argc >= 4 && argc <= 6) {
            trace(Pair(argv[2], argv[3], lagArg(5)), argc > 4 ? std::strtol(argv[4], nullptr, 10) : 1L);
        } else if (cmd == "lag" && argc == 4) {
            const long i = firstNonZero(readWav(argv[2])), o = firstNonZero(readWav(argv[3]));
            std::printf("%ld\n", i < 0 || o < 0 ? 0L : o - i);
        } else {
            std::fprintf(stderr,
                         "usage: gate_response signals DIR\n"
                         "       gate_response note-end|hover IN OUT FLOOR_DB [LAG]\n"
                         "       gate_response pluck IN OUT [LAG]\n"
                         "       gate_response trace IN OUT [STEP] [LAG]\n"
                         "       gate_response lag IN OUT\n");
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gate_response: %s\n", e.what());
        return 1;
    }
    return 0;
}
