// The SSE2 builds' arithmetic on ARM Linux (aarch64, and armhf's VFP): every
// intermediate a double in the scalar floating-point unit, which rounds every
// operation as SSE2 does (both IEEE double, round to the caller's mode, no
// fused multiply-add: -ffp-contract=off). Where the two units still differ,
// the operations here give SSE2's result:
// - a NaN made by an invalid operation (0 x inf, inf - inf): ARM's default
//   NaN is 0x7FF8000000000000, SSE2's is 0xFFF8000000000000 (negative);
// - where both operands are NaN, ARM returns the first operand's NaN, as the
//   SSE2 forms of the x86 builds do (the inline assembly pins the order). An
//   ARM unit prefers a signalling NaN in the second operand; the chain has
//   none, since every double in it is widened from a float or an integer,
//   and widening quiets a NaN;
// - truncation to a 32-bit integer: ARM saturates (NaN gives 0), SSE2 gives
//   0x80000000 for NaN and for every value outside the 32-bit range.
// The floating-point control register is set by the build's FpModeScope
// (dsp/fp_mode_scope_arm.h).
#pragma once

#include <bit>
#include <climits>
#include <cstdint>

#if !defined(__aarch64__) && !(defined(__arm__) && defined(__ARM_FP) && (__ARM_FP & 8))
#error "the ARM forms need a double-precision floating-point unit (aarch64, or VFP on armhf)"
#endif
#if defined(__arm__) && defined(__ARM_NEON)
// NEON's floating-point instructions always flush denormals and would do so
// whatever the build's mode.
#error "the armhf builds do their arithmetic in scalar VFP, without NEON (-mfpu=vfpv3-d16)"
#endif

namespace gatecomp::dsp {

template <>
struct IsaOps<InstructionSet::Sse2> : DoubleForms<IsaOps<InstructionSet::Sse2>> {
    static constexpr std::uint64_t kSse2DefaultNan = 0xFFF8000000000000u;

    // r, the result of an operation on a and b, as SSE2 gives it: a NaN made
    // from two operands that are not NaN is SSE2's default NaN; an operand's
    // NaN is passed on as SSE2 passes it on. The test is one comparison and a
    // branch that is taken only for a NaN; the rest is inline, without a
    // call, so that the frame's steps stay inlined into one another.
    static Real asSse2(Real r, Real a, Real b) {
        if (r == r) [[likely]]
            return r;
        const bool fromOperand = a != a || b != b;
        return fromOperand ? r : std::bit_cast<double>(kSse2DefaultNan);
    }

    // a * b, a + b and a - b with `a` as the first operand, whatever
    // registers the compiler picks: where both operands are NaN, the result
    // is a's NaN.
#if defined(__aarch64__)
    static Real mul(Real a, Real b) {
        Real r;
        asm("fmul %d0, %d1, %d2" : "=w"(r) : "w"(a), "w"(b));
        return asSse2(r, a, b);
    }
    static Real add(Real a, Real b) {
        Real r;
        asm("fadd %d0, %d1, %d2" : "=w"(r) : "w"(a), "w"(b));
        return asSse2(r, a, b);
    }
    static Real sub(Real a, Real b) {
        Real r;
        asm("fsub %d0, %d1, %d2" : "=w"(r) : "w"(a), "w"(b));
        return asSse2(r, a, b);
    }
#else
    static Real mul(Real a, Real b) {
        Real r;
        asm("vmul.f64 %P0, %P1, %P2" : "=w"(r) : "w"(a), "w"(b));
        return asSse2(r, a, b);
    }
    static Real add(Real a, Real b) {
        Real r;
        asm("vadd.f64 %P0, %P1, %P2" : "=w"(r) : "w"(a), "w"(b));
        return asSse2(r, a, b);
    }
    static Real sub(Real a, Real b) {
        Real r;
        asm("vsub.f64 %P0, %P1, %P2" : "=w"(r) : "w"(a), "w"(b));
        return asSse2(r, a, b);
    }
#endif

    // SSE2's truncating conversion: 0x80000000 for NaN and outside the
    // 32-bit range, tested first (a predictable branch); in range, ARM's
    // conversion truncates toward zero as SSE2's does.
    static std::int32_t truncate(Real v) {
        if (!(v > -2147483649.0 && v < 2147483648.0)) [[unlikely]]
            return INT32_MIN;
        return static_cast<std::int32_t>(v);
    }
    // A curve lookup value lies in 0.5 to 2^31 - 0.5.
    static std::int32_t truncateLookup(Real v) { return static_cast<std::int32_t>(v); }

    // pair[1] where a > b, pair[0] otherwise: a conditional select.
    using Selection = NoSelection;
    static Selection selection(const double (&)[2]) { return {}; }
    static Real pickIfGreater(Real a, Real b, const double (&pair)[2], const Selection&) {
        return a > b ? pair[1] : pair[0];
    }
};

}  // namespace gatecomp::dsp
