#include "corpus.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "digest.h"
#include "exact_random.h"

namespace gatecomp::reference {

namespace {

using R = ExactRandom;

constexpr std::uint64_t kSeed = 0x67617465636F6D70ull;  // fixed for good: the digests depend on it
constexpr std::int32_t kMaxSample = (1 << 23) - 1;
constexpr std::uint32_t kGuardBits = 0x0DA24260;  // the chain's denormal guard G, 1e-30f

// The three ways of calling the two entry points.
enum class Path { Mono, StereoOne, StereoPair };

struct PathInfo {
    Path path;
    const char* name;
};
constexpr PathInfo kPaths[] = {{Path::Mono, "mono"}, {Path::StereoOne, "stereo1"}, {Path::StereoPair, "pair"}};

struct FormatInfo {
    std::int32_t code;
    const char* name;
};
constexpr FormatInfo kFormats[] = {{SAMPLE_FORMAT_FLOAT32, "f32"}, {SAMPLE_FORMAT_INT16, "i16"}};

std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

// --- signals, as integers of at most 24 bits ------------------------------------

using Signal = std::vector<std::int32_t>;

std::int32_t clampSample(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kMaxSample, kMaxSample));
}

// An integer oscillator (x -= e y; y += e x, in 16.16 fixed point): a sine of
// angular step about e / 65536 radians per frame.
Signal sine(R& rng, std::size_t frames, std::int32_t amplitude) {
    const std::int64_t step = rng.inRange(200, 9000);
    std::int64_t x = amplitude, y = 0;
    for (std::int32_t skip = rng.below(64); skip > 0; --skip) {
        x -= (step * y) >> 16;
        y += (step * x) >> 16;
    }
    Signal s(frames);
    for (std::int32_t& v : s) {
        x -= (step * y) >> 16;
        y += (step * x) >> 16;
        v = clampSample(x);
    }
    return s;
}

std::int32_t noiseSample(R& rng, int shift) { return static_cast<std::int32_t>(rng.u32()) >> (8 + shift); }

Signal noise(R& rng, std::size_t frames, int shift) {
    Signal s(frames);
    for (std::int32_t& v : s) v = noiseSample(rng, shift);
    return s;
}

// Plucked notes: two harmonics that decay, a short pick noise at each onset,
// and a faint hiss between the notes.
Signal guitar(R& rng, std::size_t frames) {
    Signal s(frames);
    std::int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, step = 0, decay = 0;
    std::size_t pickLeft = 0;
    std::size_t nextNote = static_cast<std::size_t>(rng.below(8));
    for (std::size_t i = 0; i < frames; ++i) {
        if (i == nextNote) {
            step = rng.inRange(400, 6000);
            const std::int64_t amplitude = rng.inRange(1 << 18, 5 << 20);
            x1 = amplitude;
            x2 = amplitude / 3;
            y1 = y2 = 0;
            decay = rng.inRange(40, 900);
            pickLeft = static_cast<std::size_t>(rng.inRange(2, 6));
            nextNote += static_cast<std::size_t>(rng.inRange(20, 60));
        }
        x1 -= (step * y1) >> 16;
        y1 += (step * x1) >> 16;
        x2 -= (2 * step * y2) >> 16;
        y2 += (2 * step * x2) >> 16;
        x1 = x1 * (65536 - decay) >> 16;
        x2 = x2 * (65536 - 2 * decay) >> 16;
        std::int64_t v = x1 + x2 + noiseSample(rng, 12);
        if (pickLeft > 0) {
            v += noiseSample(rng, 2);
            --pickLeft;
        }
        s[i] = clampSample(v);
    }
    return s;
}

// A 24-bit integer signal as float samples of full scale 1.
std::vector<std::uint32_t> asFloat(const Signal& s) {
    std::vector<std::uint32_t> out;
    for (std::int32_t v : s) out.push_back(bitsOf(R::exactFloat(v, -23)));
    return out;
}

std::vector<std::int16_t> asInt16(const Signal& s) {
    std::vector<std::int16_t> out;
    for (std::int32_t v : s) out.push_back(static_cast<std::int16_t>(std::clamp(v >> 8, -32768, 32767)));
    return out;
}

// --- parameters ------------------------------------------------------------------

float coefficient(R& rng) {
    switch (rng.below(8)) {
        case 0: return 0.0f;
        case 1: return rng.unit();
        case 2: return rng.retention(8);
        default: return rng.retention(rng.inRange(10, 18));
    }
}

// A level of full scale 2^-k.
float level(R& rng, int minShift, int maxShift) {
    const std::int32_t m = rng.inRange(1, kMaxSample);
    return R::exactFloat(m, -23 - rng.inRange(minShift, maxShift));
}

GateCompParams randomParams(R& rng) {
    GateCompParams p{};
    p.envReleaseCoef = coefficient(rng);
    p.envAttackCoef = rng.chance(30) ? 0.0f : coefficient(rng);
    p.curveMinLevel = rng.chance(60) ? 0.0f : level(rng, 4, 12);
    const std::int32_t sizes[] = {0, 1, 2, 7, 16, 64, 255, 1024};
    p.curveSize = rng.pick(sizes);
    p.curveOffset = 0;
    p.compAttackCoef = coefficient(rng);
    p.compReleaseCoef = coefficient(rng);
    p.gateThreshold = level(rng, 3, 14);
    p.gateFloorGain = rng.chance(20) ? 0.0f : level(rng, 2, 12);
    p.gateOpenCoef = coefficient(rng);
    p.gateCloseCoef = coefficient(rng);
    const float scales[] = {1.0f, 1.0f, 0.5f, 2.0f, 1.5f};
    p.curveGainScale = rng.chance(80) ? rng.pick(scales) : rng.unit();
    p.outputShift = rng.chance(70) ? 0 : rng.inRange(1, 4);
    return p;
}

// A gain curve that falls from 1 at level 0, with some noise on the way.
std::vector<float> randomCurve(R& rng, std::int32_t entries) {
    std::vector<float> curve(static_cast<std::size_t>(entries));
    const std::int32_t depth = rng.inRange(0, (1 << 24) - 1);
    for (std::int32_t k = 0; k < entries; ++k) {
        const std::int64_t fall = entries > 1 ? static_cast<std::int64_t>(depth) * k / (entries - 1) : 0;
        const std::int32_t m = static_cast<std::int32_t>((1 << 24) - 1 - fall) - rng.below(1 << 8);
        curve[static_cast<std::size_t>(k)] = R::exactFloat(std::max(m, 1), -24);
    }
    return curve;
}

GateCompState startState(R& rng, const GateCompParams& p) {
    GateCompState s{};
    s.inputPeak = 0.0f;
    s.envelope = rng.chance(50) ? 0.0f : level(rng, 2, 10);
    s.envelopePeak = 0.0f;
    s.compGain = 1.0f;
    s.gateGain = rng.chance(50) ? p.gateFloorGain : 1.0f;
    s.gainMeter = -1.0f;
    return s;
}

// --- case building -------------------------------------------------------------------

struct Builder {
    R& rng;
    Path path;
    FormatInfo format;

    Case start(const std::string& family) {
        Case c{};
        c.name = std::string(kPaths[static_cast<int>(path)].name) + "." + format.name + "." + family;
        c.entry = path == Path::Mono ? Entry::Mono : Entry::Stereo;
        c.modes = CallerModes::Default;
        c.params = randomParams(rng);
        c.curveArray = randomCurve(rng, c.params.curveSize + 1);
        c.curveStart = 0;
        c.state = startState(rng, c.params);
        return c;
    }

    int channels() const { return path == Path::StereoPair ? 2 : 1; }

    Call call(const GateCompParams& params, std::int32_t frames) {
        Call k{};
        k.params = params;
        const std::int32_t pairCounts[] = {2, 2, 2, 0, 3, -1};
        k.numInputChannels = path == Path::StereoPair ? rng.pick(pairCounts) : 1;
        k.numFrames = frames;
        const std::int32_t outputCounts[] = {2, 1, 0, 7};
        k.numOutputChannels = rng.pick(outputCounts);
        k.format = format.code;
        // The format words the library never reads: mostly the call's own,
        // sometimes the other format or an unknown code.
        const std::int32_t others[] = {format.code == SAMPLE_FORMAT_FLOAT32 ? SAMPLE_FORMAT_INT16 : SAMPLE_FORMAT_FLOAT32, 2};
        k.otherFormat = rng.chance(70) ? format.code : rng.pick(others);
        for (std::int32_t& s : k.strides) s = 1;
        k.aliasing = Aliasing::Separate;
        return k;
    }

    // Sets the samples of both channels from integer signals.
    void setSignals(Call& k, const Signal& ch0, const Signal& ch1) {
        const Signal* sig[2] = {&ch0, &ch1};
        for (int ch = 0; ch < 2; ++ch) {
            if (format.code == SAMPLE_FORMAT_FLOAT32) {
                k.floatSamples[ch] = asFloat(*sig[ch]);
            } else {
                k.int16Samples[ch] = asInt16(*sig[ch]);
            }
        }
    }

    // A block of a signal kind on channel 0 and a related one on channel 1.
    Call signalCall(const Case& c, std::int32_t frames, const std::function<Signal(std::size_t)>& make) {
        Call k = call(c.params, frames);
        const auto n = static_cast<std::size_t>(frames);
        Signal ch0 = make(n);
        Signal ch1;
        switch (rng.below(4)) {
            case 0: ch1 = make(n); break;                       // another take
            case 1: ch1 = Signal(n, 0); break;                  // silent second channel
            case 2: for (std::int32_t v : ch0) ch1.push_back(-v / 2); break;  // quieter, inverted
            default: ch1 = noise(rng, n, 6); break;
        }
        if (rng.chance(50)) std::swap(ch0, ch1);
        setSignals(k, ch0, ch1);
        return k;
    }

    std::int32_t frames() { return rng.inRange(24, 64); }

    // Keeps only the samples of the call's format.
    void keepFormat(Call& k) const {
        for (int ch = 0; ch < 2; ++ch) {
            if (format.code == SAMPLE_FORMAT_FLOAT32) k.int16Samples[ch].clear();
            else k.floatSamples[ch].clear();
        }
    }
};

void addCalls(Builder& b, Case& c, int count, const std::function<Signal(std::size_t)>& make) {
    for (int i = 0; i < count; ++i) {
        Call k = b.signalCall(c, b.frames(), make);
        k.resetMeters = i > 0 && b.rng.chance(50);
        c.calls.push_back(std::move(k));
    }
}

// Each family makes one case for a path and format.
using Family = std::function<void(Builder&, std::vector<Case>&)>;

void silence(Builder& b, std::vector<Case>& out) {
    Case c = b.start("silence");
    c.state = GateCompState{};  // an all-zero state: only the guards move it
    addCalls(b, c, 2, [](std::size_t n) { return Signal(n, 0); });
    out.push_back(std::move(c));
}

void sineFamily(Builder& b, std::vector<Case>& out) {
    Case c = b.start("sine");
    const std::int32_t amplitude = b.rng.inRange(1 << 12, kMaxSample / 2);
    addCalls(b, c, 3, [&](std::size_t n) { return sine(b.rng, n, amplitude); });
    out.push_back(std::move(c));
}

void guitarFamily(Builder& b, std::vector<Case>& out) {
    Case c = b.start("guitar");
    addCalls(b, c, 3, [&](std::size_t n) { return guitar(b.rng, n); });
    out.push_back(std::move(c));
}

void noiseFamily(Builder& b, std::vector<Case>& out) {
    Case c = b.start("noise");
    const int shift = b.rng.inRange(0, 10);
    addCalls(b, c, 2, [&](std::size_t n) { return noise(b.rng, n, shift); });
    out.push_back(std::move(c));
}

// Samples and state in the denormal range, with the smoothers decaying
// there; once with the caller's FTZ and DAZ set.
void denormal(Builder& b, std::vector<Case>& out, CallerModes modes, const char* name) {
    Case c = b.start(name);
    c.modes = modes;
    c.params.envReleaseCoef = R::power(-1);
    c.params.envAttackCoef = R::power(-1);
    c.params.compAttackCoef = R::power(-2);
    c.params.gateCloseCoef = R::power(-1);
    c.params.gateThreshold = R::fromBits(0x00400000);  // denormal
    c.state = GateCompState{R::fromBits(0x00000003), R::fromBits(0x00012345), R::fromBits(0x80000001),
                            R::fromBits(0x00700000), R::fromBits(0x00000010), R::fromBits(0x00000002)};
    for (int i = 0; i < 3; ++i) {
        // The last call is one frame, so its state shows that frame's values.
        Call k = b.call(c.params, i == 2 ? 1 : b.frames());
        for (int ch = 0; ch < 2; ++ch) {
            for (std::int32_t f = 0; f < k.numFrames; ++f) {
                const std::uint32_t mantissa = b.rng.u32() >> b.rng.inRange(9, 31);
                k.floatSamples[ch].push_back((b.rng.u32() & 0x80000000u) | (mantissa & 0x7FFFFFu));
                k.int16Samples[ch].push_back(static_cast<std::int16_t>(b.rng.inRange(-2, 2)));
            }
        }
        b.keepFormat(k);
        k.resetMeters = i == 1;
        // A host-written state just below zero: the new envelope and gains
        // cancel the guards and come out denormal, where flush-to-zero acts.
        k.writeState = i == 2;
        k.state = GateCompState{0.0f, R::fromBits(0x8DA24260), 0.0f, R::fromBits(0x8DA24260), R::fromBits(0x80000100), -1.0f};
        c.calls.push_back(std::move(k));
    }
    out.push_back(std::move(c));
}

// Samples at the top of each format's range, huge state values and gains.
void huge(Builder& b, std::vector<Case>& out) {
    Case c = b.start("huge");
    c.params.curveGainScale = b.rng.chance(50) ? R::power(100) : R::fromBits(0x7F7FFFFF);
    c.params.outputShift = b.rng.inRange(8, 30);
    c.state.compGain = R::power(120);
    c.state.envelope = R::fromBits(0x7F7FFFFF);
    c.state.gateGain = R::power(-120);
    const std::uint32_t hugeBits[] = {0x7F7FFFFF, 0xFF7FFFFF, 0x7149F2CA, 0xF149F2CA, 0x7E800000, 0x3F800000};
    const std::int16_t extremes[] = {32767, -32768, -32767, 32766, 20000, -20000};
    for (int i = 0; i < 2; ++i) {
        Call k = b.call(c.params, b.frames());
        for (int ch = 0; ch < 2; ++ch) {
            for (std::int32_t f = 0; f < k.numFrames; ++f) {
                k.floatSamples[ch].push_back(b.rng.pick(hugeBits));
                k.int16Samples[ch].push_back(b.rng.pick(extremes));
            }
        }
        b.keepFormat(k);
        k.writeState = i == 1;
        k.state = GateCompState{R::power(127), R::power(127), -R::power(127), R::power(-126), R::power(100), R::power(126)};
        c.calls.push_back(std::move(k));
    }
    out.push_back(std::move(c));
}

// NaN and infinity among the input samples (Float32 only), then in each
// state field in turn.
void nanInput(Builder& b, std::vector<Case>& out) {
    if (b.format.code != SAMPLE_FORMAT_FLOAT32) return;
    Case c = b.start("nan-input");
    const std::uint32_t nonFinite[] = {0x7FC00000, 0xFFC00000, 0x7FA00001, 0x7F800000, 0xFF800000, 0x7FFFFFFF};
    for (int i = 0; i < 3; ++i) {
        Call k = b.signalCall(c, b.frames(), [&](std::size_t n) { return sine(b.rng, n, 1 << 21); });
        for (int ch = 0; ch < 2; ++ch) {
            for (std::uint32_t& s : k.floatSamples[ch]) {
                if (b.rng.chance(15)) s = b.rng.pick(nonFinite);
            }
        }
        // Fresh envelope after a NaN has stuck in it.
        k.writeState = i == 2;
        k.state = GateCompState{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, -1.0f};
        c.calls.push_back(std::move(k));
    }
    out.push_back(std::move(c));
}

void nanState(Builder& b, std::vector<Case>& out) {
    Case c = b.start("nan-state");
    const float qnan = R::fromBits(0x7FC00000), inf = R::fromBits(0x7F800000), ninf = R::fromBits(0xFF800000);
    const GateCompState states[] = {
        {qnan, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f},   {0.0f, qnan, 0.0f, 1.0f, 1.0f, 0.0f},
        {0.0f, 0.0f, qnan, 1.0f, 1.0f, qnan},   {0.0f, 0.1f, 0.0f, qnan, 1.0f, -1.0f},
        {0.0f, 0.1f, 0.0f, 1.0f, qnan, -1.0f},  {inf, inf, ninf, inf, ninf, inf},
        {0.0f, ninf, 0.0f, ninf, inf, ninf},
    };
    for (const GateCompState& s : states) {
        Call k = b.signalCall(c, b.rng.inRange(8, 24), [&](std::size_t n) { return guitar(b.rng, n); });
        k.writeState = true;
        k.state = s;
        c.calls.push_back(std::move(k));
    }
    out.push_back(std::move(c));
    // NaN and infinite parameters: curveMinLevel, the gate threshold, the curve scale.
    Case p = b.start("nan-params");
    p.params.curveMinLevel = qnan;
    p.params.gateThreshold = b.rng.chance(50) ? qnan : p.params.gateThreshold;
    p.params.curveGainScale = b.rng.chance(50) ? inf : qnan;
    addCalls(b, p, 2, [&](std::size_t n) { return sine(b.rng, n, 1 << 20); });
    out.push_back(std::move(p));
}

// Zero, negative and uneven strides on every buffer.
void strides(Builder& b, std::vector<Case>& out) {
    Case c = b.start("strides");
    const std::int32_t choices[] = {0, -1, 2, -2, 3, -5, 1};
    for (int i = 0; i < 3; ++i) {
        Call k = b.signalCall(c, b.frames(), [&](std::size_t n) { return guitar(b.rng, n); });
        for (std::int32_t& s : k.strides) s = b.rng.pick(choices);
        c.calls.push_back(std::move(k));
    }
    out.push_back(std::move(c));
}

// Outputs on the inputs' samples: in place, crossed (pair), one shared output (pair).
void aliasing(Builder& b, std::vector<Case>& out) {
    Case c = b.start("aliasing");
    const Aliasing kinds[] = {Aliasing::InPlace, Aliasing::Crossed, Aliasing::SharedOutput};
    const std::int32_t choices[] = {1, -1, 2, -3};
    for (int i = 0; i < 3; ++i) {
        Call k = b.signalCall(c, b.frames(), [&](std::size_t n) { return sine(b.rng, n, 1 << 22); });
        k.aliasing = b.channels() == 2 ? kinds[i] : Aliasing::InPlace;
        const std::int32_t s = b.rng.pick(choices);
        k.strides[0] = k.strides[1] = s;
        k.strides[2] = k.strides[3] = k.aliasing == Aliasing::SharedOutput ? b.rng.pick(choices) : s;
        c.calls.push_back(std::move(k));
    }
    out.push_back(std::move(c));
}

// Curve offsets either side of the curve pointer, the pointer moving between
// calls, single-entry curves and a minimum level above full scale.
void curves(Builder& b, std::vector<Case>& out) {
    Case c = b.start("curve");
    const std::int32_t sizes[] = {0, 1, 3, 100};
    c.params.curveSize = b.rng.pick(sizes);
    c.params.curveOffset = b.rng.inRange(-12, 12);
    if (b.rng.chance(30)) c.params.curveMinLevel = b.rng.chance(50) ? R::power(1) : R::fromBits(0x7F800000);
    const std::int32_t shift = b.rng.inRange(1, 4);
    // Room for the entries at every pointer position the calls use.
    const std::int32_t lowest = std::min(0, c.params.curveOffset);
    const std::int32_t highest = std::max(0, c.params.curveOffset + c.params.curveSize) + 2 * shift;
    c.curveArray = randomCurve(b.rng, highest - lowest + 1);
    std::reverse(c.curveArray.begin() + b.rng.below(static_cast<std::int32_t>(c.curveArray.size())), c.curveArray.end());
    c.curveStart = -lowest;
    for (int i = 0; i < 3; ++i) {
        Call k = b.signalCall(c, b.frames(), [&](std::size_t n) { return guitar(b.rng, n); });
        k.curveShift = i == 0 ? 0 : shift;
        c.calls.push_back(std::move(k));
    }
    out.push_back(std::move(c));
}

// Every class of outputShift: 0 to 30, 31 (negative multiplier), 32 and
// beyond (low five bits), negative values.
void outputShifts(Builder& b, std::vector<Case>& out) {
    const std::int32_t classes[] = {0, 7, 30, 31, 32, 33, -1, INT32_MIN, INT32_MAX, -31};
    Case c = b.start("output-shift");
    for (std::int32_t shift : classes) {
        Call k = b.signalCall(c, b.rng.inRange(8, 24), [&](std::size_t n) { return sine(b.rng, n, 1 << 15); });
        k.params.outputShift = shift;
        k.writeState = true;
        k.state = c.state;
        c.calls.push_back(std::move(k));
    }
    out.push_back(std::move(c));
}

// Meters written by the host between calls: reset markers (-1, the float
// -0.999, which is below -0.999), values kept because they are large, negative
// peaks, and values that must not reset.
void meters(Builder& b, std::vector<Case>& out) {
    Case c = b.start("meters");
    const float minus999 = R::fromBits(0xBF7FBE77);  // -0.999f
    const GateCompState writes[] = {
        {-1.0f, 0.0f, -1.0f, 1.0f, 1.0f, -1.0f},
        {0.5f, 0.2f, 0.5f, 0.5f, 0.5f, minus999},
        {0.0f, 0.2f, 0.0f, 1.0f, 1.0f, -0.5f},
        {0.0f, 0.2f, 0.0f, 1.0f, 1.0f, R::fromBits(0xBF7FBE76)},  // just above -0.999: kept
        {0.0f, 0.2f, 0.0f, 0.25f, 1.0f, 0.25f},
    };
    for (const GateCompState& w : writes) {
        Call k = b.signalCall(c, b.rng.inRange(8, 32), [&](std::size_t n) { return guitar(b.rng, n); });
        k.writeState = true;
        k.state = w;
        c.calls.push_back(std::move(k));
    }
    out.push_back(std::move(c));
}

// The compressor gain at the scale where its two guard additions round
// differently from a single addition of twice the guard: a host-written gain
// near 2^-52, a curve of zeros (target = the guard), a gate gain near 2^50
// (about 1e15) held by the gate's floor so that the combined gain lies within
// a few units in the last place of 0.25, where the gain meter shows its last
// bits, and outputShift 30 with huge samples.
void guardScale(Builder& b, std::vector<Case>& out) {
    Case c = b.start("guard-scale");
    GateCompParams& p = c.params;
    p.curveSize = b.rng.inRange(0, 8);
    c.curveArray.assign(static_cast<std::size_t>(p.curveSize + 1), 0.0f);
    p.curveGainScale = b.rng.chance(50) ? 1.0f : R::power(60);
    p.compAttackCoef = 1.0f;
    p.compReleaseCoef = 1.0f;
    p.gateThreshold = R::fromBits(0x7F7FFFFF);  // always closed: the target is the floor
    p.outputShift = 30;
    for (int i = 0; i < 3; ++i) {
        // compGain (1 + j 2^-23) 2^-52 and gate gain (1 - j 2^-23) 2^50 multiply to 0.25 (1 - j^2 2^-46).
        const std::int32_t j = b.rng.inRange(-100, 100);
        const float gate = R::exactFloat((1 << 23) - j, 27);
        Call k = b.call(p, b.rng.inRange(4, 12));
        k.params.gateFloorGain = gate;
        k.writeState = true;
        k.state = GateCompState{0.0f, 0.0f, 0.0f, R::exactFloat((1 << 23) + j, -75), gate, -1.0f};
        for (int ch = 0; ch < 2; ++ch) {
            for (std::int32_t f = 0; f < k.numFrames; ++f) {
                const std::int32_t m = b.rng.inRange(1, kMaxSample);
                const std::int32_t sign = b.rng.chance(50) ? 1 : -1;
                const float x = R::exactFloat(m * sign, b.rng.inRange(40, 100));
                k.floatSamples[ch].push_back(bitsOf(x));
                k.int16Samples[ch].push_back(static_cast<std::int16_t>(b.rng.inRange(-32768, 32767)));
            }
        }
        b.keepFormat(k);
        c.calls.push_back(std::move(k));
    }
    out.push_back(std::move(c));
}

// Envelope and gate threshold of the order of the guard, where the stereo
// entry point's gate comparison differs from the mono one's.
void gateAtGuard(Builder& b, std::vector<Case>& out) {
    Case c = b.start("gate-at-guard");
    c.params.envReleaseCoef = 1.0f;
    c.params.gateThreshold = R::fromBits(kGuardBits + static_cast<std::uint32_t>(b.rng.inRange(1, 3000000)));
    for (int i = 0; i < 2; ++i) {
        Call k = b.signalCall(c, b.rng.inRange(4, 12), [](std::size_t n) { return Signal(n, 0); });
        k.writeState = true;
        k.state = GateCompState{0.0f, R::fromBits(kGuardBits - static_cast<std::uint32_t>(b.rng.inRange(0, 4000000))), 0.0f, 1.0f, 0.5f, -1.0f};
        c.calls.push_back(std::move(k));
    }
    out.push_back(std::move(c));
}

// Calls that process nothing: no frames, unknown format codes, and for the
// mono entry point channel counts other than 1.
void nothing(Builder& b, std::vector<Case>& out) {
    Case c = b.start("nothing");
    const std::int32_t frameCounts[] = {0, -5, INT32_MIN};
    const std::int32_t formats[] = {0, 2, 4, -1, 0x10003};
    for (int i = 0; i < 4; ++i) {
        Call k = b.signalCall(c, 8, [&](std::size_t n) { return noise(b.rng, n, 0); });
        switch (i) {
            case 0: k.numFrames = frameCounts[b.rng.below(3)]; break;
            case 1: k.format = b.rng.pick(formats); break;
            case 2: k.numFrames = 0; k.format = 2; break;
            default:
                if (b.path == Path::Mono) {
                    const std::int32_t counts[] = {0, 2, -1};
                    k.numInputChannels = b.rng.pick(counts);
                } else {
                    k.numFrames = -1;
                }
        }
        c.calls.push_back(std::move(k));
    }
    out.push_back(std::move(c));
}

// --- comparisons at a tie ------------------------------------------------------------

// One silent frame from a state in which every comparison of the chain ties,
// every coefficient 0.5 and every curve entry 0.5. A smoother that takes a
// finite coefficient on a tie stays where it is, (old - target) being 0; one
// that takes a NaN or infinite coefficient becomes NaN (0 x NaN, 0 x
// infinity), so such a coefficient on either side of a tie shows which side
// the tie took:
//   envelope      detector input = envelope: a tie takes the release
//   compressor    target 0.5 = compGain: a tie takes the attack
//   gate target   compared value = gateThreshold: a tie opens the gate
//   gate gain     target 1.0 = gateGain: a tie takes the close coefficient
//   gain meter    |0.5 - 0.25| = |held -0.25|: a tie keeps the held value
//   peak meters   held -0 and a value of +0 (builds without guards): a tie stores +0
// Builds with guards tie at an envelope of G and a compared value of 2G
// (mono) or 3G (stereo), builds without at 0: every case holds both.

constexpr std::uint32_t kTwiceGuardBits = 0x0E224260;   // 2G, exact
constexpr std::uint32_t kThriceGuardBits = 0x0E736390;  // 3G, exact
constexpr std::uint32_t kSmallestNormalBits = 0x00800000;
constexpr std::uint32_t kNonFiniteBits[] = {0x7FC00000, 0x7F800000, 0xFF800000};  // NaN, +inf, -inf
constexpr std::int32_t kTieCurveSize = 4;

struct Tie {
    GateCompParams params;
    GateCompState state;
};

Tie tie(Path path, bool guarded) {
    GateCompParams p{};
    p.envReleaseCoef = p.envAttackCoef = 0.5f;
    p.curveSize = kTieCurveSize;
    p.compAttackCoef = p.compReleaseCoef = 0.5f;
    p.gateThreshold = !guarded ? 0.0f : R::fromBits(path == Path::Mono ? kTwiceGuardBits : kThriceGuardBits);
    p.gateFloorGain = 0.25f;
    p.gateOpenCoef = p.gateCloseCoef = 0.5f;
    p.curveGainScale = 1.0f;
    const float envelope = guarded ? R::fromBits(kGuardBits) : 0.0f;
    return {p, GateCompState{-0.0f, envelope, -0.0f, 0.5f, 1.0f, -0.25f}};
}

// The parameters of a family's frames, from the tied ones.
using TieVariants = std::vector<GateCompParams> (*)(const GateCompParams&);

// The tied frame, then a NaN and each infinity on the coefficient a tie
// must not take and on the one it takes.
template <float GateCompParams::*Other, float GateCompParams::*OnTie>
std::vector<GateCompParams> coefficientsAtTie(const GateCompParams& tied) {
    std::vector<GateCompParams> out{tied};
    for (std::uint32_t bits : kNonFiniteBits) {
        for (float GateCompParams::*field : {Other, OnTie}) {
            GateCompParams p = tied;
            p.*field = R::fromBits(bits);
            out.push_back(p);
        }
    }
    return out;
}

// A finite, a NaN and each infinite floor, with the threshold at the
// compared value (the gate opens) and just above it (it closes toward the
// floor; without guards, the smallest normal float, which a build that sets
// DAZ does not read as 0).
std::vector<GateCompParams> thresholdAtTie(const GateCompParams& tied) {
    std::vector<GateCompParams> out;
    const std::uint32_t at = std::bit_cast<std::uint32_t>(tied.gateThreshold);
    const float above = R::fromBits(at == 0 ? kSmallestNormalBits : at + 1);
    for (float floorGain : {0.25f, R::fromBits(kNonFiniteBits[0]), R::fromBits(kNonFiniteBits[1]), R::fromBits(kNonFiniteBits[2])}) {
        GateCompParams p = tied;
        p.gateFloorGain = floorGain;
        out.push_back(p);
        p.gateThreshold = above;
        out.push_back(p);
    }
    return out;
}

std::vector<GateCompParams> tiedOnly(const GateCompParams& tied) { return {tied}; }

Call tieCall(Path path, const FormatInfo& format, const Tie& t, const GateCompParams& params) {
    Call k{};
    k.params = params;
    k.numInputChannels = path == Path::StereoPair ? 2 : 1;
    k.numFrames = 1;
    k.numOutputChannels = k.numInputChannels;
    k.format = format.code;
    k.otherFormat = format.code;
    for (std::int32_t& s : k.strides) s = 1;
    k.aliasing = Aliasing::Separate;
    k.writeState = true;
    k.state = t.state;
    for (int ch = 0; ch < 2; ++ch) {
        if (format.code == SAMPLE_FORMAT_FLOAT32) k.floatSamples[ch] = {0};
        else k.int16Samples[ch] = {0};
    }
    return k;
}

Case tieCase(Path path, const FormatInfo& format, const char* family, TieVariants variants) {
    const Tie guarded = tie(path, true);
    Case c{};
    c.name = std::string(kPaths[static_cast<int>(path)].name) + "." + format.name + "." + family;
    c.entry = path == Path::Mono ? Entry::Mono : Entry::Stereo;
    c.modes = CallerModes::Default;
    c.params = guarded.params;
    c.curveArray.assign(static_cast<std::size_t>(kTieCurveSize + 1), 0.5f);
    c.curveStart = 0;
    c.state = guarded.state;
    for (bool withGuards : {true, false}) {
        const Tie t = tie(path, withGuards);
        for (const GateCompParams& p : variants(t.params)) c.calls.push_back(tieCall(path, format, t, p));
    }
    return c;
}

struct TieFamily {
    const char* name;
    TieVariants variants;
};

constexpr TieFamily kTieFamilies[] = {
    {"tie-envelope", coefficientsAtTie<&GateCompParams::envAttackCoef, &GateCompParams::envReleaseCoef>},
    {"tie-compressor", coefficientsAtTie<&GateCompParams::compReleaseCoef, &GateCompParams::compAttackCoef>},
    {"tie-gate-gain", coefficientsAtTie<&GateCompParams::gateOpenCoef, &GateCompParams::gateCloseCoef>},
    {"tie-gate-threshold", thresholdAtTie},
    {"tie-gain-meter", tiedOnly},
    {"tie-peaks", tiedOnly},
};

std::vector<Case> build() {
    R rng(kSeed);
    std::vector<Case> all;
    const Family families[] = {
        silence, sineFamily, guitarFamily, noiseFamily,
        [](Builder& b, std::vector<Case>& o) { denormal(b, o, CallerModes::Default, "denormal"); },
        [](Builder& b, std::vector<Case>& o) { denormal(b, o, CallerModes::FlushAndDaz, "denormal-ftz-daz"); },
        huge, nanInput, nanState, strides, aliasing, curves, outputShifts, meters, guardScale, gateAtGuard, nothing,
    };
    for (const Family& family : families) {
        for (const PathInfo& path : kPaths) {
            for (const FormatInfo& format : kFormats) {
                Builder b{rng, path.path, format};
                family(b, all);
            }
        }
    }
    // Added later, after every earlier case, which keeps its name, place and values.
    for (const TieFamily& family : kTieFamilies) {
        for (const PathInfo& path : kPaths) {
            for (const FormatInfo& format : kFormats) all.push_back(tieCase(path.path, format, family.name, family.variants));
        }
    }
    return all;
}

}  // namespace

const std::vector<Case>& corpus() {
    static const std::vector<Case> all = build();
    return all;
}

std::uint64_t corpusDigest() {
    Digest d;
    auto addBits = [&](float f) { d.add(std::bit_cast<std::uint32_t>(f)); };
    auto addState = [&](const GateCompState& s) {
        for (float f : {s.inputPeak, s.envelope, s.envelopePeak, s.compGain, s.gateGain, s.gainMeter}) addBits(f);
    };
    for (const Case& c : corpus()) {
        for (char ch : c.name) d.add(static_cast<unsigned char>(ch));
        d.add(static_cast<std::uint32_t>(c.entry));
        d.add(static_cast<std::uint32_t>(c.modes));
        std::uint32_t words[13];
        static_assert(sizeof words == sizeof c.params);
        std::memcpy(words, &c.params, sizeof words);
        for (std::uint32_t w : words) d.add(w);
        for (float f : c.curveArray) addBits(f);
        d.add(static_cast<std::uint32_t>(c.curveStart));
        addState(c.state);
        for (const Call& k : c.calls) {
            for (std::int32_t w : {k.numInputChannels, k.numFrames, k.numOutputChannels, k.format, k.otherFormat,
                                   k.strides[0], k.strides[1], k.strides[2], k.strides[3],
                                   static_cast<std::int32_t>(k.aliasing), static_cast<std::int32_t>(k.resetMeters),
                                   static_cast<std::int32_t>(k.writeState), k.curveShift}) {
                d.add(static_cast<std::uint32_t>(w));
            }
            addState(k.state);
            std::memcpy(words, &k.params, sizeof words);
            for (std::uint32_t w : words) d.add(w);
            for (int ch = 0; ch < 2; ++ch) {
                for (std::uint32_t s : k.floatSamples[ch]) d.add(s);
                for (std::int16_t s : k.int16Samples[ch]) d.add(static_cast<std::uint16_t>(s));
            }
        }
    }
    return d.value();
}

}  // namespace gatecomp::reference
