/*
 * Runs one benchmark case inside Google Benchmark's iteration loop. timeBlocks turns the case's
 * run-time format flag into a template argument, and the loop then works on vectors of that sample
 * type, calling an LV2 chain, a library entry point, or both if the subject has both. The offset,
 * meter and counter handling is shared by the two kinds of subject, so it weighs on their figures
 * alike.
 */
#include "block_timing.h"

#include <cstdint>
#include <type_traits>
#include <vector>

#include "settings.h"

namespace gcbench {

namespace {

// The primary template has no body, so a sample type without a specialisation cannot be built.
template <class Sample>
const std::vector<Sample>& channel(const Signal& s, int k);
template <>
const std::vector<float>& channel<float>(const Signal& s, int k) {
    return k == 0 ? s.left : s.right;
}
template <>
const std::vector<std::int16_t>& channel<std::int16_t>(const Signal& s, int k) {
    return k == 0 ? s.left16 : s.right16;
}

template <class Sample>
void run(benchmark::State& state, const Subject& subject, const Case& c, const Signal& signal) {
    const Settings& setup = settings();
    const GateCompProcessFn process = c.channels == 1 ? subject.mono : subject.stereo;
    const std::int32_t format = c.int16 ? SAMPLE_FORMAT_INT16 : SAMPLE_FORMAT_FLOAT32;
    GateCompState gateState = setup.initialState;
    const float* curve = setup.curve.data();
    std::vector<Sample> out0(static_cast<std::size_t>(c.block)), out1(static_cast<std::size_t>(c.block));
    const std::vector<Sample>& in0 = channel<Sample>(signal, 0);
    const std::vector<Sample>& in1 = channel<Sample>(signal, 1);

    std::size_t at = 0;
    int sinceMeterReset = 0;
    for (auto _ : state) {
        const ChannelBuffer inputs[2] = {{const_cast<Sample*>(in0.data() + at), 1, format, 0, 0},
                                         {const_cast<Sample*>(in1.data() + at), 1, format, 0, 0}};
        const ChannelBuffer outputs[2] = {{out0.data(), 1, format, 0, 0}, {out1.data(), 1, format, 0, 0}};
        // The LV2 interface takes float pointers, so this branch would not compile for Int16; the
        // constexpr test drops it there.
        if constexpr (std::is_same_v<Sample, float>) {
            if (subject.isLv2()) {
                const float* in[2] = {in0.data() + at, in1.data() + at};
                float* out[2] = {out0.data(), out1.data()};
                (c.channels == 1 ? subject.lv2Mono : subject.lv2Stereo)->run(c.block, in, out);
            }
        }
        if (process) {
            std::int32_t framesOut;
            process(inputs, c.channels, c.block, outputs, c.channels, &framesOut, &setup.params, &gateState, &curve);
        }
        benchmark::DoNotOptimize(gateState);
        at += static_cast<std::size_t>(c.block);
        // The test is for equality, so the wrap relies on the block length dividing kSignalFrames
        // exactly.
        if (at == kSignalFrames) at = 0;
        sinceMeterReset += c.block;
        if (sinceMeterReset >= kMeterPeriod) {
            resetMeters(gateState);
            sinceMeterReset = 0;
        }
    }
    const double frames = static_cast<double>(state.iterations()) * c.block;
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    // kInvert takes the reciprocal of the rate: 1e8 frames in one second give 1e-8 seconds per
    // frame, which is 10 ns.
    state.counters["ns/frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

void timeBlocks(benchmark::State& state, const Subject& subject, const Case& c, const Signal& signal) {
    if (c.int16) {
        run<std::int16_t>(state, subject, c, signal);
    } else {
        run<float>(state, subject, c, signal);
    }
}

}  // namespace gcbench
