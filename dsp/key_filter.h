// The key filter of the richer chain: a high-pass and a low-pass section on
// what the detector hears. SSE2 only (the richer chain runs the SSE2
// profiles); included by the richer chain's loops alone.
#pragma once

#include "dsp/chain_steps.h"

namespace gatecomp::dsp {

// Two key channels at once, one in each lane: the filters of a linked pair
// run side by side in packed SSE2 arithmetic, each lane exactly as one
// channel alone.
using KeyPair = double __attribute__((vector_size(16)));

// One second-order section, transposed direct form II, on memories z[z1, z2]
// of both lanes.
template <class V>
V biquad(const kit::BiquadCoefficients& c, V& z1, V& z2, V x) {
    const V y = c.b0 * x + z1;
    z1 = c.b1 * x - c.a1 * y + z2;
    z2 = c.b2 * x - c.a2 * y;
    return y;
}

// The key filter: the high-pass, then the low-pass, each only where it is
// on. Memory [high-pass, low-pass][z1, z2][key channel].
inline KeyPair keyFiltered(const RichCallValues& v, double (&memory)[2][2][2], KeyPair k) {
    for (int f = 0; f < 2; ++f) {
        if (!(f == 0 ? v.highPassOn : v.lowPassOn)) continue;
        KeyPair z1, z2;
        __builtin_memcpy(&z1, memory[f][0], sizeof z1);
        __builtin_memcpy(&z2, memory[f][1], sizeof z2);
        k = biquad(f == 0 ? v.highPass : v.lowPass, z1, z2, k);
        __builtin_memcpy(memory[f][0], &z1, sizeof z1);
        __builtin_memcpy(memory[f][1], &z2, sizeof z2);
    }
    return k;
}

// One key channel (channel 0 of the memory).
inline double keyFiltered(const RichCallValues& v, double (&memory)[2][2][2], double k) {
    for (int f = 0; f < 2; ++f) {
        if (!(f == 0 ? v.highPassOn : v.lowPassOn)) continue;
        k = biquad(f == 0 ? v.highPass : v.lowPass, memory[f][0][0], memory[f][1][0], k);
    }
    return k;
}

}  // namespace gatecomp::dsp
