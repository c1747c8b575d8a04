#include "bit_reduction.h"

#include <cmath>

namespace gatecomp::cli {

namespace {

constexpr int kDitherUpToBits = 16;

}  // namespace

BitReduction::BitReduction(int bits, bool dither)
    : bits_(bits),
      dither_(dither && bits <= kDitherUpToBits),
      scale_(std::ldexp(1.0, bits - 1)),
      lowest_(-std::ldexp(1.0, bits - 1)),
      highest_(std::ldexp(1.0, bits - 1) - 1.0) {}

double BitReduction::nextUniform() {
    // xorshift64*: fast, and plenty for dither.
    random_ ^= random_ >> 12;
    random_ ^= random_ << 25;
    random_ ^= random_ >> 27;
    return static_cast<double>((random_ * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53;
}

void BitReduction::convert(const float* in, std::int32_t* out, std::size_t count) {
    const int shift = 32 - bits_;
    // Rounding to the nearest step, halves up: adding 0.5 and an offset that
    // makes every value in range positive, then truncating, is floor(v + 0.5)
    // without a call.
    constexpr double kOffset = 2147483648.0;  // 2^31
    const double high = highest_ + 0.5, low = lowest_ - 0.5;
    for (std::size_t i = 0; i < count; ++i) {
        double v = static_cast<double>(in[i]) * scale_;
        if (dither_) v += nextUniform() - nextUniform();
        std::int64_t q;
        if (v >= high) {
            q = static_cast<std::int64_t>(highest_);
            ++clipped_;
        } else if (v >= low) {
            q = static_cast<std::int64_t>(v + (0.5 + kOffset)) - static_cast<std::int64_t>(kOffset);
        } else {
            // Below full scale, or NaN (which compares false with all): the
            // lowest value, or silence for NaN.
            q = std::isnan(v) ? 0 : static_cast<std::int64_t>(lowest_);
            ++clipped_;
        }
        out[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(q) << shift);
    }
}

}  // namespace gatecomp::cli
