// Float samples to integer samples of fewer bits, for an integer output of
// the Float32 path: values beyond full scale are clipped (never wrapped) and
// counted; at 16 bits and fewer, TPDF dither (triangular, two least
// significant bits wide) goes in before rounding, so that quiet tails fade
// into noise rather than into distortion. At 24 and 32 bits the samples are
// rounded to the nearest step without dither (its noise would lie far below
// any recording's own).
//
// The results are 32-bit integers with the sample in the top `bits` bits,
// the form libsndfile's sf_writef_int stores exactly in a file of that depth.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gatecomp::cli {

class BitReduction {
public:
    // `dither` false (--no-dither) rounds at every depth.
    BitReduction(int bits, bool dither);

    void convert(const float* in, std::int32_t* out, std::size_t count);

    std::int64_t clipped() const { return clipped_; }
    bool dithers() const { return dither_; }

private:
    double nextUniform();

    int bits_;
    bool dither_;
    double scale_;             // one full scale in steps: 2^(bits-1)
    double lowest_, highest_;  // the integer range in steps
    std::uint64_t random_ = 0x9E3779B97F4A7C15ull;  // fixed seed: the same file gives the same output
    std::int64_t clipped_ = 0;
};

}  // namespace gatecomp::cli
