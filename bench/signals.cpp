#include "signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace gcbench {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

Signal withInt16(Signal s) {
    s.left16 = toInt16(s.left);
    s.right16 = toInt16(s.right);
    return s;
}

// A plucked string: a few decaying harmonics, the upper ones dying faster.
double string(double phase, double age) {
    return std::exp(-2.5 * age) * (std::sin(phase) + 0.5 * std::exp(-4.0 * age) * std::sin(2.0 * phase) +
                                   0.3 * std::exp(-7.0 * age) * std::sin(3.0 * phase));
}

// One channel of the take. Notes of random pitch, loudness and length, each
// followed by a gap of hum and hiss at the level where a gate's threshold is
// usually set, so that the envelope, the compressor target and the gate
// target cross their switching points at random frames.
std::vector<float> take(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::normal_distribution<double> hiss(0.0, 0.0016);
    std::vector<float> out(kSignalFrames);
    double phase = 0.0, frequency = 110.0, amplitude = 0.0;
    std::size_t noteStart = 0, noteEnd = 0, nextNote = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i == nextNote) {
            frequency = 82.41 * std::pow(2.0, std::floor(uniform(rng) * 24.0) / 12.0);
            amplitude = 0.1 + 0.8 * uniform(rng);
            noteStart = i;
            noteEnd = i + static_cast<std::size_t>((0.08 + 0.25 * uniform(rng)) * kSampleRate);
            nextNote = noteEnd + static_cast<std::size_t>((0.03 + 0.12 * uniform(rng)) * kSampleRate);
        }
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0.0012 * std::sin(kTwoPi * 50.0 * t) + hiss(rng);
        if (i < noteEnd) {
            phase += kTwoPi * frequency / kSampleRate;
            v += amplitude * string(phase, static_cast<double>(i - noteStart) / kSampleRate) / 1.8;
        }
        out[i] = static_cast<float>(v);
    }
    return out;
}

}  // namespace

std::vector<std::int16_t> toInt16(const std::vector<float>& v) {
    std::vector<std::int16_t> out(v.size());
    std::transform(v.begin(), v.end(), out.begin(), [](float f) {
        return static_cast<std::int16_t>(std::lrint(std::clamp(static_cast<double>(f) * 32767.0, -32768.0, 32767.0)));
    });
    return out;
}

Signal silence() {
    Signal s{"silence", std::vector<float>(kSignalFrames, 0.0f), std::vector<float>(kSignalFrames, 0.0f), {}, {}};
    return withInt16(std::move(s));
}

// 440 Hz at half scale on the left, 660 Hz at a quarter on the right.
Signal sine() {
    Signal s{"sine", std::vector<float>(kSignalFrames), std::vector<float>(kSignalFrames), {}, {}};
    for (std::size_t i = 0; i < kSignalFrames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        s.left[i] = static_cast<float>(0.5 * std::sin(kTwoPi * 440.0 * t));
        s.right[i] = static_cast<float>(0.25 * std::sin(kTwoPi * 660.0 * t));
    }
    return withInt16(std::move(s));
}

Signal guitarTake() {
    return withInt16(Signal{"guitar", take(1), take(2), {}, {}});
}

Signal noiseAtThreshold() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> uniform(-0.01f, 0.01f);
    Signal s{"noise", std::vector<float>(kSignalFrames), std::vector<float>(kSignalFrames), {}, {}};
    for (std::size_t i = 0; i < kSignalFrames; ++i) {
        s.left[i] = uniform(rng);
        s.right[i] = uniform(rng);
    }
    s.left16 = toInt16(s.left);
    s.right16 = toInt16(s.right);
    return s;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace gcbench
