/*
 * Makes repeatable test signals and the parameter list for the per-deliverable suites. The
 * caller's seed fixes the noise of a take, which can then be converted to 16-bit samples. Each
 * list entry pairs a deliverable with a precision setting, and its test name is built from both.
 */
#include "harness.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace gctest {

std::vector<float> guitarTake(std::size_t frames, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 0.002);
    std::vector<float> out(frames);
    const double rate = 48000.0;
    double phase = 0.0, frequency = 110.0, amplitude = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        if (i % 4000 == 0) {  // a new note every 1/12 s, every third one silent
            const std::size_t note = i / 4000;
            frequency = 82.41 * std::pow(2.0, static_cast<double>(note % 12) / 12.0);
            // Silence wins: note 5 is silent though divisible by 5, while notes 0 and 10 start at
            // 1.3.
            amplitude = note % 3 == 2 ? 0.0 : (note % 5 == 0 ? 1.3 : 0.6);
        }
        amplitude *= 0.9997;
        phase += 2.0 * std::numbers::pi * frequency / rate;
        const double string = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
        out[i] = static_cast<float>(amplitude * string / 1.75 + noise(rng));
    }
    return out;
}

std::vector<std::int16_t> toInt16(const std::vector<float>& v) {
    std::vector<std::int16_t> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Clamping first keeps the cast in range: a sample of 1.3 would scale to about 42597 and
        // becomes 32767.
        const double s = std::clamp(static_cast<double>(v[i]) * 32767.0, -32768.0, 32767.0);
        out[i] = static_cast<std::int16_t>(std::lrint(s));
    }
    return out;
}

std::vector<Config> configs() {
    std::vector<Config> all;
    for (const Deliverable& d : deliverables()) {
        if (d.isa == Isa::Sse2) {
            all.push_back({&d, Precision::AsFound});
        } else {
            all.push_back({&d, Precision::Double53});
            all.push_back({&d, Precision::Extended64});
        }
    }
    return all;
}

std::string configName(const testing::TestParamInfo<Config>& info) {
    std::string name = info.param.deliverable->name();
    // The suffix keeps the two entries of one x87 deliverable apart, as gtest needs unique names.
    if (info.param.precision == Precision::Double53) name += "_pc53";
    if (info.param.precision == Precision::Extended64) name += "_pc64";
    return name;
}

}  // namespace gctest
