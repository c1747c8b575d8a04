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

WrapCheck::WrapCheck(const kit::Deliverable& deliverable, const kit::Setup& setup, int channels)
    : shadow_(deliverable, setup, channels) {}

void WrapCheck::countBlock(const BlockProcessor& processor, const std::int16_t* in, std::int32_t frames) {
    const std::size_t samples = static_cast<std::size_t>(frames) * static_cast<std::size_t>(processor.channels());
    in_.resize(samples);
    out_.resize(samples);
    for (std::size_t i = 0; i < samples; ++i) in_[i] = static_cast<float>(in[i] * kInt16InputScale);
    shadow_.state() = processor.state();
    shadow_.process(in_.data(), out_.data(), frames);
    for (std::size_t i = 0; i < samples; ++i) {
        if (std::fabs(static_cast<double>(out_[i]) * kInt16OutputScale) >= kFirstWrapped) ++wrapped_;
    }
}

}  // namespace gatecomp::cli
