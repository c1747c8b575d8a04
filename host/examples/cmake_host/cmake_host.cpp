// A host built with the host kit: settings in human units, the deliverable
// suited to this processor, a loud tone and then quiet noise in blocks of
// 120 frames, and the meters read and reset every half second. Exits
// non-zero unless the tone was compressed and the noise gated.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "gatecomp/host_kit.h"

namespace kit = gatecomp::kit;

int main() {
    kit::Settings settings;  // guitar defaults: -18 dBFS 4:1 compressor, gate at -50 dBFS
    settings.sampleRate = 48000.0;
    const kit::SettingsCheck check = kit::validate(settings);
    if (!check.ok()) {
        std::fprintf(stderr, "%s\n", check.message(settings).c_str());
        return 1;
    }
    const kit::Setup setup = kit::makeSetup(settings);
    const kit::Deliverable deliverable = kit::Deliverable::loadSuited(GATECOMP_PLATFORM_DIR);
    std::printf("deliverable %s\n", deliverable.path().c_str());

    GateCompState state = kit::initialState(setup.params);
    const float* curve = setup.curve.data();
    constexpr int kBlock = 120, kHalfSecond = 24000;
    std::vector<float> in(kBlock), out(kBlock);
    // Half a second of a loud tone, then a second of noise; each judged in
    // its second half, once the compressor and the gate have settled.
    double outPeak[3] = {0.0, 0.0, 0.0};
    unsigned noise = 1;
    for (int frame = 0; frame < 3 * kHalfSecond; frame += kBlock) {
        const int half = frame / kHalfSecond;
        for (int i = 0; i < kBlock; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double hiss = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.002;  // -60 dBFS
            const double tone = 0.7 * std::sin(2.0 * std::numbers::pi * 220.0 * (frame + i) / settings.sampleRate);
            in[i] = static_cast<float>(half == 0 ? tone : hiss);
        }
        const ChannelBuffer input{in.data(), 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
        const ChannelBuffer output{out.data(), 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
        std::int32_t frames = 0;
        deliverable.mono()(&input, 1, kBlock, &output, 1, &frames, &setup.params, &state, &curve);
        if (frame % kHalfSecond >= kHalfSecond / 2) {
            for (float y : out) outPeak[half] = std::fmax(outPeak[half], std::fabs(y));
        }

        if ((frame + kBlock) % kHalfSecond == 0) {
            const kit::MeterReading m = kit::readMeters(state);
            std::printf("%.1f s: input peak %6.1f dBFS, output peak %6.1f dBFS, gain meter %6.1f dB\n",
                        (frame + kBlock) / settings.sampleRate, kit::linearToDb(m.inputPeak),
                        kit::linearToDb(outPeak[half]), kit::linearToDb(m.combinedGain));
            kit::resetMeters(state);
        }
    }
    const bool compressed = outPeak[0] < 0.7 * 0.5;  // more than 6 dB off the tone
    const bool gated = outPeak[2] < 0.001 * 0.01;   // more than 40 dB off the noise
    std::printf("%s\n", compressed && gated ? "ok" : "unexpected levels");
    return compressed && gated ? 0 : 1;
}
