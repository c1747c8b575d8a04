// The few operations of the chain whose instructions differ by instruction set:
// the working type, rounding to float, conversion to integer, and the
// single-precision steps (magnitudes, maxima, the output guard).
#pragma once

#include <bit>
#include <climits>
#include <cstdint>

#include "module/build_profile.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gatecomp::dsp {

template <InstructionSet I>
struct IsaOps;

#if defined(__SSE2__)
// SSE2: every intermediate is a double in an SSE register.
template <>
struct IsaOps<InstructionSet::Sse2> {
    using Real = double;
    // A converted input sample is always exactly a float in this build.
    using Input = float;

    static Real widen(float f) { return f; }
    static float toFloat(Real v) { return static_cast<float>(v); }

    // A per-call value in the low half of 16 aligned bytes, so that a 128-bit
    // logic instruction may read it from memory.
    using Wide = __m128d;
    static Wide wide(double v) { return _mm_set_sd(v); }

    // a * b and a + b with `a` as the first operand, whatever registers the
    // compiler picks: where both operands are NaN, the result is a's NaN.
    static Real mul(Real a, Real b) {
        asm("mulsd %1, %0" : "+x"(a) : "xm"(b));
        return a;
    }
    static Real add(Real a, Real b) {
        asm("addsd %1, %0" : "+x"(a) : "xm"(b));
        return a;
    }

    // The truncating SSE2 conversion is defined for every input: NaN and values
    // outside the 32-bit range give 0x80000000.
    static std::int32_t truncate(Real v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }
    static std::int32_t truncateLookup(Real v) { return truncate(v); }

    static Input int16Input(std::int16_t s, Real scale) { return toFloat(static_cast<Real>(s) * scale); }
    static Input float32Input(float f) { return f; }
    static Real magnitude(Input x) { return __builtin_fabs(widen(x)); }
    static Real louder(Input x0, Input x1) {
        const Real a0 = magnitude(x0), a1 = magnitude(x1);
        return a1 > a0 ? a1 : a0;
    }
    // a > b ? ifFalse ^ flip : ifFalse, on the bits, where flip is
    // ifFalse ^ ifTrue (both in the low half of 16-byte values): a compare
    // mask, an AND and an XOR that may take both per-call values straight
    // from memory, instead of two registers and an AND-NOT/OR merge.
    static Real selectIfGreater(Real a, Real b, const __m128d& ifFalse, const __m128d& flip) {
        Real mask = b;
        asm("cmpltsd %[a], %[m]\n\tandpd %[f], %[m]\n\txorpd %[z], %[m]"
            : [m] "+&x"(mask)
            : [a] "x"(a), [f] "xm"(flip), [z] "xm"(ifFalse));
        return mask;
    }
    // held > m ? held : m
    static float raisedPeak(float held, float m) { return widen(held) > widen(m) ? held : m; }
    // m >= held ? m : held (a NaN on either side keeps the held value)
    static float raisedPeakKeepingNan(float held, float m) { return widen(m) >= widen(held) ? m : held; }
    static float addFloat(float a, float b) { return a + b; }
};
#endif

#if defined(__i386__) || defined(__x86_64__)
// x87 helpers shared by both x87 instruction sets.
struct X87 {
    using Real = long double;
    using Wide = double;  // unused: the x87 builds branch instead
    static Wide wide(double v) { return v; }

    // Where both operands are NaN, the x87 unit returns the one of larger
    // significand, whichever comes first.
    static Real mul(Real a, Real b) { return a * b; }
    static Real add(Real a, Real b) { return a + b; }

    // Rounds on the x87 unit (per the caller's rounding mode) by storing to a
    // float in memory. The empty asm makes the compiler reload the stored float
    // instead of reusing the unrounded register value.
    static float toFloat(Real v) {
        float f = static_cast<float>(v);
        asm("" : "+m"(f));
        return f;
    }

    // Truncation toward zero under any caller rounding mode, without touching
    // the control word: round with FISTP in the current mode, then step the
    // integer back toward zero if the rounding went away from it. NaN and values
    // outside the 32-bit range give -2147483648, like the SSE2 conversion.
    static std::int32_t truncate(Real v) {
        if (!(v > -2147483649.0L && v < 2147483648.0L)) return INT32_MIN;
        const std::int64_t rounded = roundInCurrentMode(v);
        // The step back toward zero is computed, not branched on: whether the
        // rounding went away from zero, and the sign, change with the signal.
        // The empty asm keeps the compiler from turning the product into a
        // branch again. In range, the truncated value fits 32 bits.
        std::uint32_t away = __builtin_fabsl(static_cast<Real>(rounded)) > __builtin_fabsl(v);
        asm("" : "+r"(away));
        const auto r = static_cast<std::uint32_t>(rounded);
        const std::uint32_t sign = static_cast<std::uint32_t>((rounded > 0) - (rounded < 0));
        return static_cast<std::int32_t>(r - away * sign);
    }

    // The same for a curve lookup value, which lies in 0.5 to 2^31 - 0.5: no
    // range or sign to test. FRNDINT rounds on the x87 stack in the current
    // mode, so the step back is decided there, while FISTP stores the then
    // exact integer: the comparison no longer waits for the integer to be
    // stored and loaded back (measured 3 to 7 % faster).
    static std::int32_t truncateLookup(Real v) {
        Real r = v;
        asm("frndint" : "+t"(r));
        const std::uint32_t roundedUp = r > v;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(roundInCurrentMode(r)) - roundedUp);
    }

    static std::int64_t roundInCurrentMode(Real v) {
        std::int64_t r;
        asm("fistpll %0" : "=m"(r) : "t"(v) : "st");
        return r;
    }
};

// x87: everything on the x87 unit at the caller's precision control.
template <>
struct IsaOps<InstructionSet::X87> : X87 {
    // A 16-bit input stays an unrounded product.
    using Input = Real;

    static Real widen(Input x) { return x; }
    static Input int16Input(std::int16_t s, Real scale) { return static_cast<Real>(s) * scale; }
    static Input float32Input(float f) { return f; }
    static Real magnitude(Input x) { return __builtin_fabsl(x); }
    static Real louder(Input x0, Input x1) {
        const Real a0 = magnitude(x0), a1 = magnitude(x1);
        return a1 > a0 ? a1 : a0;
    }
    static float raisedPeak(float held, float m) { return static_cast<Real>(held) > static_cast<Real>(m) ? held : m; }
    static float raisedPeakKeepingNan(float held, float m) {
        return static_cast<Real>(m) >= static_cast<Real>(held) ? m : held;
    }
};
#endif

#if defined(__SSE__) && (defined(__i386__) || defined(__x86_64__))
// x87 + SSE: double-precision work on the x87 unit; the single-precision steps
// in SSE scalar instructions, so that FTZ and DAZ act on them as on SSE.
template <>
struct IsaOps<InstructionSet::X87Sse> : X87 {
    using Input = float;

    static Real widen(float f) { return f; }
    static Input int16Input(std::int16_t s, Real scale) { return toFloat(static_cast<Real>(s) * scale); }
    static Input float32Input(float f) { return f; }

    static __m128 abs(float f) {
        return _mm_and_ps(_mm_set_ss(f), _mm_set_ss(std::bit_cast<float>(std::uint32_t{0x7FFFFFFF})));
    }
    // |x| only clears the sign bit, on either unit, and FTZ and DAZ play no
    // part in it: done on the x87 unit, it saves a round trip through memory.
    static Real magnitude(Input x) { return __builtin_fabsl(widen(x)); }
    // MAXSS a, b gives a > b ? a : b, and b when either is NaN.
    static Real louder(Input x0, Input x1) { return widen(_mm_cvtss_f32(_mm_max_ss(abs(x1), abs(x0)))); }
    static float raisedPeak(float held, float m) { return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(held), _mm_set_ss(m))); }
    static float raisedPeakKeepingNan(float held, float m) {
        const __m128 h = _mm_set_ss(held), v = _mm_set_ss(m);
        const __m128 takeM = _mm_cmple_ss(h, v);  // m >= held, false on NaN
        return _mm_cvtss_f32(_mm_or_ps(_mm_and_ps(takeM, v), _mm_andnot_ps(takeM, h)));
    }
    static float addFloat(float a, float b) { return _mm_cvtss_f32(_mm_add_ss(_mm_set_ss(a), _mm_set_ss(b))); }
};
#endif

}  // namespace gatecomp::dsp
