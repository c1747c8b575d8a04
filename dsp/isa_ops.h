// How each instruction set computes the steps of the chain where the builds
// differ: the working type, the form of the per-call values, how a frame
// chooses between two values (branch, compare mask), the peak meters,
// rounding to float, the output guard and conversion to integer. The chain
// (dsp/chain.h) only names its steps; it never tests the instruction set.
// The measurements behind the choices here are in BENCHMARKS.md ("Instruction
// choices in the processing code"). On ARM Linux the SSE2 builds run in the
// ARM unit's forms (dsp/isa_ops_arm.h).
#pragma once

#include <bit>
#include <climits>
#include <cstdint>

#include "dsp/constants.h"
#include "dsp/state_store.h"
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

// What every instruction set does alike, over its working type.
template <class R>
struct IsaCommon {
    using Real = R;

    // c ? ifTrue : ifFalse as a branch, for the comparisons whose outcome
    // seldom changes from one frame to the next (the level inside its range,
    // the gate open or closed, the compressor gain moving one way, the applied
    // gain above its bound): the predicted branch lets the frame go on without
    // waiting for the comparison, where a select (compare mask, MAXSD, FCMOV,
    // indexed load) would wait for it. The empty asm keeps the compiler from
    // turning the branch back into a select; it emits no instruction.
    static Real predictable(bool c, Real ifTrue, Real ifFalse) {
        if (c) {
            asm volatile("");
            return ifTrue;
        }
        return ifFalse;
    }
};

// The envelope's selection where it needs no per-call value beyond its pair.
struct NoSelection {};

// The peak meter of the builds that round the value to float first (SSE2,
// x87 + SSE): the held float if it is the larger, otherwise the rounded value
// (Keep: the rounded value only if it is at least the held one, so that a NaN
// on either side keeps the held value), by the build's float maximum.
template <class Ops, class Field>
void raiseRoundedPeak(PeakNan rule, Field& field, typename Ops::Real value) {
    const float m = Ops::toFloat(value);
    storeField(field, rule == PeakNan::Keep ? Ops::raisedPeakKeepingNan(field, m) : Ops::raisedPeak(field, m));
}

// The gained sample of the same builds before its conversion: rounded to
// float, then the float guard added in single precision where the build has
// guards.
template <class Ops, bool kGuard>
float roundedOutput(typename Ops::Real y) {
    float f = Ops::toFloat(y);
    if constexpr (kGuard) f = Ops::addFloat(f, kDenormGuardFloat);
    return f;
}

// What the forms of the SSE2 builds share on every unit that runs them (x86
// SSE2, and the ARM units: dsp/isa_ops_arm.h): a double working type, inputs
// converted to float, peak meters and outputs rounded to float. `Ops` is the
// unit's IsaOps, whose own forms the peak meter and output steps use.
template <class Ops>
struct DoubleForms : IsaCommon<double> {
    // A converted input sample is always exactly a float in these builds.
    using Input = float;

    static Real widen(float f) { return f; }
    static float toFloat(Real v) { return static_cast<float>(v); }

    // A per-call value, which is exactly a double, kept as one.
    static double exact(Real v) { return v; }
    // The per-call values stay wherever the compiler keeps them.
    template <class T>
    static void keepInMemory(T&) {}

    static Input int16Input(std::int16_t s, Real scale) { return toFloat(static_cast<Real>(s) * scale); }
    static Input float32Input(float f) { return f; }
    static Real magnitude(Input x) { return __builtin_fabs(widen(x)); }
    static Real louder(Input x0, Input x1) {
        const Real a0 = magnitude(x0), a1 = magnitude(x1);
        return a1 > a0 ? a1 : a0;
    }

    // held > m ? held : m
    static float raisedPeak(float held, float m) { return widen(held) > widen(m) ? held : m; }
    // m >= held ? m : held (a NaN on either side keeps the held value)
    static float raisedPeakKeepingNan(float held, float m) { return widen(m) >= widen(held) ? m : held; }
    // The guard is a normal float: the addition makes no NaN of its own.
    static float addFloat(float a, float b) { return a + b; }

    // `Field`: a field of the state block, or of a held copy (state_store.h).
    template <class Field>
    static void raisePeak(PeakNan rule, Field& field, Real value) {
        raiseRoundedPeak<Ops>(rule, field, value);
    }
    template <bool kGuard>
    static float outputValue(Real y) {
        return roundedOutput<Ops, kGuard>(y);
    }
};

#if defined(__SSE2__)
// SSE2: every intermediate is a double in an SSE register.
template <>
struct IsaOps<InstructionSet::Sse2> : DoubleForms<IsaOps<InstructionSet::Sse2>> {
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
    // Not commutative: the compiler keeps a as the first operand.
    static Real sub(Real a, Real b) { return a - b; }

    // The truncating SSE2 conversion is defined for every input: NaN and values
    // outside the 32-bit range give 0x80000000.
    static std::int32_t truncate(Real v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }
    static std::int32_t truncateLookup(Real v) { return truncate(v); }

    // pair[1] where a > b, pair[0] otherwise, for the envelope's comparison,
    // which flips with the signal: without a branch.
#if defined(__x86_64__)
    // With sixteen SSE registers, a compare mask, an AND and an XOR that take
    // two per-call values straight from memory do it in the fewest
    // instructions, instead of two registers and an AND-NOT/OR merge: the
    // pair as pair[0] and pair[0] ^ pair[1], each in the low half of 16
    // aligned bytes, so that a 128-bit logic instruction may read it.
    struct Selection {
        __m128d ifFalse, flip;
    };
    static Selection selection(const double (&pair)[2]) {
        const double flip =
            std::bit_cast<double>(std::bit_cast<std::uint64_t>(pair[0]) ^ std::bit_cast<std::uint64_t>(pair[1]));
        return Selection{_mm_set_sd(pair[0]), _mm_set_sd(flip)};
    }
    static Real pickIfGreater(Real a, Real b, const double (&)[2], const Selection& sel) {
        Real mask = b;
        asm("cmpltsd %[a], %[m]\n\tandpd %[f], %[m]\n\txorpd %[z], %[m]"
            : [m] "+&x"(mask)
            : [a] "x"(a), [f] "xm"(sel.flip), [z] "xm"(sel.ifFalse));
        return mask;
    }
#else
    // With the eight SSE registers of 32-bit x86, the compiler's own AND,
    // AND-NOT and OR spill less than the form above.
    using Selection = NoSelection;
    static Selection selection(const double (&)[2]) { return {}; }
    static Real pickIfGreater(Real a, Real b, const double (&pair)[2], const Selection&) {
        return a > b ? pair[1] : pair[0];
    }
#endif
};
#endif

#if defined(__i386__) || defined(__x86_64__)
// x87 helpers shared by both x87 instruction sets.
struct X87 : IsaCommon<long double> {
    // Where both operands are NaN, the x87 unit returns the one of larger
    // significand, whichever comes first.
    static Real mul(Real a, Real b) { return a * b; }
    static Real add(Real a, Real b) { return a + b; }
    static Real sub(Real a, Real b) { return a - b; }

    // A per-call value, which is exactly a double, converted to one on the
    // x87 unit: an SSE conversion would be affected by the caller's DAZ and
    // would raise flags in its SSE register. Kept as a double, it is read
    // with a plain 64-bit load instead of the slow 80-bit one, and gives the
    // same value.
    static double exact(Real v) {
        asm("" : "+t"(v));
        return static_cast<double>(v);
    }
    // The compiler would otherwise widen the per-call values to the x87
    // register type once, before the loop, and spill them as 80-bit values
    // that are slow to reload; kept in memory as doubles, each use is a plain
    // 64-bit load of the same value. No instruction is emitted.
    template <class T>
    static void keepInMemory(T& values) {
        asm("" : "+m"(values));
    }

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
    // stored and loaded back.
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

    // pair[1] where a > b, pair[0] otherwise, for the envelope's comparison:
    // a branch here too, although the outcome flips with the signal. The x87
    // unit of the 32-bit builds has no conditional move, and where it has one
    // (FCMOV), it was slower than the branch, as was the load of the indexed
    // entry.
    using Selection = NoSelection;
    static Selection selection(const double (&)[2]) { return {}; }
    static Real pickIfGreater(Real a, Real b, const double (&pair)[2], const Selection&) {
        return predictable(a > b, pair[1], pair[0]);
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

    // A peak meter: the held float compared with the unrounded value, which
    // is never negative, and rounded only by the store: where this comparison
    // and that with the rounded value disagree, the value rounds to the held
    // float itself, so the same bits are stored as by raiseRoundedPeak. Saves
    // rounding through memory before the comparison.
    static void raisePeak(PeakNan rule, float& field, Real value) {
        const Real held = field;
        const bool keep = rule == PeakNan::Keep ? !(value >= held) : held > value;
        if (keep) {
            store(field, held);
        } else {
            store(field, value);
        }
    }

    // The gained sample before its conversion: the guard added in the working
    // precision where the build has guards, not rounded to float (a float
    // output is rounded by its store).
    template <bool kGuard>
    static Real outputValue(Real y) {
        if constexpr (kGuard) y = y + Real(kDenormGuard);
        return y;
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

    static void raisePeak(PeakNan rule, float& field, Real value) { raiseRoundedPeak<IsaOps>(rule, field, value); }
    template <bool kGuard>
    static float outputValue(Real y) {
        return roundedOutput<IsaOps, kGuard>(y);
    }
};
#endif

}  // namespace gatecomp::dsp

#if defined(__aarch64__) || defined(__arm__)
#include "dsp/isa_ops_arm.h"
#endif
