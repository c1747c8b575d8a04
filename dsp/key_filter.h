// The key filter of the richer chain: a high-pass and a low-pass section on
// what the detector hears. SSE2 only (the richer chain runs the SSE2
// profiles); included by the richer chain's loops alone.
#pragma once

#include <cmath>

#include "dsp/chain_steps.h"

namespace gatecomp::dsp {

// Two key channels at once, one in each lane: the filters of a linked pair
// run side by side in packed SSE2 arithmetic, each lane exactly as one
// channel alone.
using KeyPair = double __attribute__((vector_size(16)));

// Both lanes' magnitudes at once: the sign bits cleared, as fabs clears
// one.
inline KeyPair magnitudes(KeyPair k) {
    using Bits = long long __attribute__((vector_size(16)));
    constexpr long long kAllButSign = 0x7FFFFFFFFFFFFFFFLL;
    return reinterpret_cast<KeyPair>(reinterpret_cast<Bits>(k) & Bits{kAllButSign, kAllButSign});
}

// One second-order section, transposed direct form II, on memories z[z1, z2]
// of both lanes.
template <class V>
[[gnu::always_inline]] inline V biquad(const kit::BiquadCoefficients& c, V& z1, V& z2, V x) {
    const V y = c.b0 * x + z1;
    z1 = c.b1 * x - c.a1 * y + z2;
    z2 = c.b2 * x - c.a2 * y;
    return y;
}

// A section's coefficients as a frame loop that knows its filters before the
// first frame holds them: for a pair, each coefficient in both lanes, formed
// once per call, so that a frame multiplies by it as it stands in memory
// instead of spreading it to both lanes again. Each lane's products are the
// ones a double coefficient gives.
template <class V>
struct Section {
    V b0, b1, b2, a1, a2;

    static Section of(const kit::BiquadCoefficients& c) {
        if constexpr (sizeof(V) == sizeof(double)) {
            return Section{c.b0, c.b1, c.b2, c.a1, c.a2};
        } else {
            return Section{V{c.b0, c.b0}, V{c.b1, c.b1}, V{c.b2, c.b2}, V{c.a1, c.a1}, V{c.a2, c.a2}};
        }
    }
};

// The same section with its coefficients in lanes: the same operations in
// the same order.
template <class V>
[[gnu::always_inline]] inline V biquad(const Section<V>& c, V& z1, V& z2, V x) {
    const V y = c.b0 * x + z1;
    z1 = c.b1 * x - c.a1 * y + z2;
    z2 = c.b2 * x - c.a2 * y;
    return y;
}

// The filter memories of one key channel (V = double) or of both lanes
// (V = KeyPair), [high-pass, low-pass][z1, z2]: a frame loop keeps them in a
// local of its own, in registers, and stores them in the RichState after the
// call.
template <class V>
struct KeyMemory {
    V z[2][2];

    // Lane `lane` of RichState::keyFilter, or both lanes.
    static KeyMemory load(const double (&m)[2][2][2], int lane = 0) {
        KeyMemory k{};
        for (int f = 0; f < 2; ++f) {
            for (int i = 0; i < 2; ++i) {
                if constexpr (sizeof(V) == sizeof(double)) {
                    k.z[f][i] = m[f][i][lane];
                } else {
                    k.z[f][i] = V{m[f][i][0], m[f][i][1]};
                }
            }
        }
        return k;
    }
    // A section whose memories are no longer finite (a NaN or an infinity
    // reached it) is stored at rest: it would otherwise carry that value into
    // every later call, so that the detector (and key listen) never heard the
    // key again. It starts over at the next call, as after a reset.
    void store(double (&m)[2][2][2], int lane = 0) const {
        for (int f = 0; f < 2; ++f) {
            for (int i = 0; i < 2; ++i) {
                if constexpr (sizeof(V) == sizeof(double)) {
                    m[f][i][lane] = z[f][i];
                } else {
                    m[f][i][0] = z[f][i][0];
                    m[f][i][1] = z[f][i][1];
                }
            }
            for (int l = 0; l < 2; ++l) {
                if (sizeof(V) == sizeof(double) && l != lane) continue;
                if (!std::isfinite(m[f][0][l]) || !std::isfinite(m[f][1][l])) m[f][0][l] = m[f][1][l] = 0.0;
            }
        }
    }
};

// The key filter: the high-pass, then the low-pass, each only where it is on.
// Inlined into the frame loop, so that the memories stay in registers.
template <class V>
[[gnu::always_inline]] inline V keyFiltered(const RichCallValues& v, KeyMemory<V>& m, V k) {
    if (v.highPassOn) k = biquad(v.highPass, m.z[0][0], m.z[0][1], k);
    if (v.lowPassOn) k = biquad(v.lowPass, m.z[1][0], m.z[1][1], k);
    return k;
}

}  // namespace gatecomp::dsp
