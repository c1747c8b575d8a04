#include "wrap_check.h"

#include <bit>
#include <cmath>

namespace gatecomp::cli {

namespace {

// The library's 16-bit input scale (3.0517578e-05, just below 2^-15) and
// output scale.
const double kInt16InputScale = std::bit_cast<double>(std::uint64_t{0x3EFFFFFFFDCD0CD0});
constexpr double kInt16OutputScale = 32767.0;
constexpr double kFirstWrapped = 32768.0;

}  // namespace

WrapCheck::WrapCheck(const ChosenBuild& deliverable, const kit::Setup& setup, int channels)
    : shadow_(deliverable, setup, channels) {}

void WrapCheck::clipBlock(std::int16_t* out) const {
    for (std::size_t i = 0; i < out_.size(); ++i) {
        const double w = static_cast<double>(out_[i]) * kInt16OutputScale;
        // 32767 is what the library stores for w in [32767, 32768) too, and
        // -32768 for w in (-32769, -32768]; beyond, it wraps.
        if (w >= kFirstWrapped - 1.0) out[i] = 32767;
        if (w <= -kFirstWrapped) out[i] = -32768;
    }
}

void WrapCheck::countBlock(const BlockProcessor& processor, const std::int16_t* in, std::int32_t frames) {
    const std::size_t samples = static_cast<std::size_t>(frames) * static_cast<std::size_t>(processor.channels());
    in_.resize(samples);
    out_.resize(samples);
    for (std::size_t i = 0; i < samples; ++i) in_[i] = static_cast<float>(in[i] * kInt16InputScale);
    shadow_.state() = processor.state();
    shadow_.process(in_.data(), out_.data(), frames);
    for (std::size_t i = 0; i < samples; ++i) {
        const double w = static_cast<double>(out_[i]) * kInt16OutputScale;
        if (w >= kFirstWrapped || w <= -kFirstWrapped - 1.0) ++wrapped_;
    }
}

}  // namespace gatecomp::cli
