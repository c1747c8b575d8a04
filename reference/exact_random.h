// The corpus generator's source of numbers: a fixed-seed generator and float
// values built from integers and bit patterns only. Every value is exact, so
// the corpus comes out bit for bit the same whatever floating-point unit,
// precision or mode the generating program runs with (an x87-only build of
// the checker included); no library function such as sin() takes part.
#pragma once

#include <bit>
#include <cstdint>

namespace gatecomp::reference {

class ExactRandom {
public:
    explicit ExactRandom(std::uint64_t seed) : state_(seed) {}

    // splitmix64.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(next() >> 32); }
    // 0 .. n - 1 (n >= 1); the slight bias of the modulo does not matter here.
    std::int32_t below(std::int32_t n) { return static_cast<std::int32_t>(u32() % static_cast<std::uint32_t>(n)); }
    std::int32_t inRange(std::int32_t lo, std::int32_t hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T, std::size_t N>
    T pick(const T (&values)[N]) {
        return values[below(static_cast<std::int32_t>(N))];
    }

    // k / 2^24 for k in 0 .. 2^24 - 1: [0, 1).
    float unit() { return exactFloat(static_cast<std::int32_t>(u32() >> 8), -24); }
    // A retention coefficient close to 1: 1 - k / 2^24, k in 1 .. 2^maxBits.
    float retention(int maxBits) { return exactFloat((1 << 24) - 1 - below(1 << maxBits), -24); }

private:
    std::uint64_t state_;

public:
    // m * 2^e for |m| < 2^24 and a normal result, built from the bit pattern.
    static float exactFloat(std::int32_t m, int e) {
        if (m == 0) return 0.0f;
        std::uint32_t sign = m < 0 ? 0x80000000u : 0u;
        auto mag = static_cast<std::uint32_t>(m < 0 ? -m : m);
        int exponent = e + 23;
        while (mag < (1u << 23)) {
            mag <<= 1;
            --exponent;
        }
        return std::bit_cast<float>(sign | static_cast<std::uint32_t>(exponent + 127) << 23 | (mag & 0x7FFFFFu));
    }
    static float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
    // 2^e for a normal result.
    static float power(int e) { return exactFloat(1, e); }
};

}  // namespace gatecomp::reference
