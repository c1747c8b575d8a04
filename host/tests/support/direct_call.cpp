/*
 * Computes expected output by loading one deliverable and passing it a whole take in a single
 * call. The processDirectly overloads only pair a sample type with its format tag; the template
 * behind them splits the channels, calls the entry point and interleaves the result again. The
 * path helpers supply the deliverable to load.
 */
#include "direct_call.h"

#include <stdexcept>

namespace hosttest {

namespace kit = gatecomp::kit;

namespace {

// `Sample` and `format` must agree, and `channels` must be 1 or 2: anything but 1 selects the
// stereo entry, and the buffer arrays hold two.
template <class Sample>
std::vector<Sample> run(const std::string& path, const kit::Settings& settings, int channels,
                        const std::vector<Sample>& frames, std::int32_t format) {
    // Stays in scope past the call, because `entry` comes from it.
    const kit::Deliverable library = kit::Deliverable::load(path);
    const GateCompProcessFn entry = channels == 1 ? library.mono() : library.stereo();

    const kit::Setup setup = kit::makeSetup(settings);
    // Made afresh for each call, so no envelope or gain carries over from an earlier one.
    GateCompState state = kit::initialState(setup.params);
    const float* curve = setup.curve.data();

    // Counts whole frames only: five stereo samples make two frames, and the fifth output sample
    // stays zero.
    const std::size_t count = frames.size() / static_cast<std::size_t>(channels);
    std::vector<std::vector<Sample>> in(channels, std::vector<Sample>(count)), out = in;
    for (std::size_t i = 0; i < count; ++i) {
        for (int c = 0; c < channels; ++c) in[c][i] = frames[i * channels + c];
    }
    ChannelBuffer inputs[2]{}, outputs[2]{};
    for (int c = 0; c < channels; ++c) {
        inputs[c] = ChannelBuffer{in[c].data(), 1, format, 0, 0};
        outputs[c] = ChannelBuffer{out[c].data(), 1, format, 0, 0};
    }
    std::int32_t framesOut = 0;
    entry(inputs, channels, static_cast<std::int32_t>(count), outputs, channels, &framesOut, &setup.params, &state,
          &curve);

    std::vector<Sample> result(frames.size());
    for (std::size_t i = 0; i < count; ++i) {
        for (int c = 0; c < channels; ++c) result[i * channels + c] = out[c][i];
    }
    return result;
}

}  // namespace

std::vector<std::int16_t> processDirectly(const std::string& path, const kit::Settings& settings, int channels,
                                          const std::vector<std::int16_t>& frames) {
    return run(path, settings, channels, frames, SAMPLE_FORMAT_INT16);
}

std::vector<float> processDirectly(const std::string& path, const kit::Settings& settings, int channels,
                                   const std::vector<float>& frames) {
    return run(path, settings, channels, frames, SAMPLE_FORMAT_FLOAT32);
}

std::string platformDir() { return GATECOMP_TEST_PLATFORM_DIR; }

std::string deliverablePath(int line, const char* target) {
    // The pair must name a known build, as the lookup result is dereferenced at once.
    return kit::deliverablePath(platformDir(), *kit::findBuild(line, target));
}

std::string suitedDeliverablePath() {
    return kit::deliverablePath(platformDir(), kit::pickBuild(kit::detectCpu()));
}

}  // namespace hosttest
