// The per-frame chain: detector, envelope, curve lookup, compressor gain, gate
// gain, combined and applied gain, output conversion and the gain meter.
//
// Every intermediate is a `Real` (double in SSE2 builds, the x87 register type
// otherwise). Each state field is read as a float at its step and the new value,
// rounded to float, is stored back at once; later steps of the frame go on with
// the unrounded value, the next frame with the stored float.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "dsp/chain_rules.h"
#include "dsp/chain_steps.h"
#include "dsp/constants.h"
#include "dsp/isa_ops.h"
#include "gatecomp/gatecomp.h"
#include "module/build_profile.h"

namespace gatecomp::dsp {

template <Format F>
struct SampleType;
template <>
struct SampleType<Format::Float32> {
    using type = float;
};
template <>
struct SampleType<Format::Int16> {
    using type = std::int16_t;
};

template <BuildProfile P, Loop L, Format F>
struct Chain {
    using Ops = IsaOps<P.isa>;
    using Real = typename Ops::Real;
    using Input = typename Ops::Input;
    using Sample = typename SampleType<F>::type;
    static constexpr ChainRules kRules = chainRules(P, L, F);
    // The richer chain's steps, beside the ones they extend (the deliverables
    // run none).
    static constexpr ChainSteps S = P.steps;

    static constexpr Real kG = kDenormGuard;

    // The SSE2 builds select between the two entries of a pair by a compare
    // mask. With sixteen SSE registers (x86-64) an AND and an XOR with two
    // per-call values read from memory do it in the fewest instructions; with
    // eight (32-bit x86) the compiler's own AND, AND-NOT and OR spill less
    // (measured: that form there, this one here, each the faster by 5-10 %).
    static constexpr bool kMaskAndFlip = P.isa == InstructionSet::Sse2 && sizeof(void*) == 8;
    struct Selection {
        typename Ops::Wide ifFalse, flip;
    };
    // Takes no room in the builds that do not select this way.
    struct NoSelection {};
    using SelectionIfUsed = std::conditional_t<kMaskAndFlip, Selection, NoSelection>;
    // What the richer chain's steps work on; nothing in the deliverables.
    static constexpr bool kExtraSteps = S.gateHold || S.keyPath || S.outputMix;
    using ExtraIfUsed = std::conditional_t<kExtraSteps, RichFrame*, NoExtraSteps>;

    // Adds a guard where the build has guards; otherwise the value passes on.
    static Real guarded(Real v) {
        if constexpr (P.denormGuards) return v + kG;
        return v;
    }

    // Formed once per call, before the first frame. Every value is a float or
    // a 32-bit integer widened, hence exactly a double, and is kept as one:
    // an x87 build then reads it with a plain 64-bit load instead of the slow
    // 80-bit one, and gets the same value.
    struct CallValues {
        // Each pair in the order [comparison false, comparison true].
        double envCoef[2];      // [d > e0]: envReleaseCoef, envAttackCoef
        double compCoef[2];     // [t > c0]: compAttackCoef, compReleaseCoef
        double gateTargets[2];  // [gate closed]: 1.0, gateFloorGain
        double gateCoef[2];     // [target > g0]: gateCloseCoef, gateOpenCoef
        // The envelope's pair as the SSE2 builds of x86-64 select from it.
        [[no_unique_address]] SelectionIfUsed envSel;
        double curveMinLevel, gateThreshold, curveGainScale;
        double curveSteps;        // N
        const float* curveBase;   // entry k is curveBase[k]
        double outputMultiplier;  // M
        // Set by the richer chain's loops after make().
        [[no_unique_address]] ExtraIfUsed extra;

        // A value widened on the build's own unit, as a double. An x87 build
        // converts on the x87 unit: an SSE conversion would be affected by
        // the caller's DAZ and would raise flags in its SSE register.
        static double exact(Real v) {
            if constexpr (P.isa != InstructionSet::Sse2) asm("" : "+t"(v));
            return static_cast<double>(v);
        }

        static Selection selection(const double (&pair)[2]) {
            const double flip =
                std::bit_cast<double>(std::bit_cast<std::uint64_t>(pair[0]) ^ std::bit_cast<std::uint64_t>(pair[1]));
            return Selection{Ops::wide(pair[0]), Ops::wide(flip)};
        }

        static CallValues make(const GateCompParams& p, const float* curve) {
            // 1 << (outputShift mod 32) as a signed 32-bit integer: shift 31 gives INT32_MIN.
            const auto multiplier = static_cast<std::int32_t>(std::uint32_t{1} << (static_cast<std::uint32_t>(p.outputShift) & 31u));
            CallValues cv{
                .envCoef = {exact(p.envReleaseCoef), exact(p.envAttackCoef)},
                .compCoef = {exact(p.compAttackCoef), exact(p.compReleaseCoef)},
                .gateTargets = {1.0, exact(p.gateFloorGain)},
                .gateCoef = {exact(p.gateCloseCoef), exact(p.gateOpenCoef)},
                .envSel = {},
                .curveMinLevel = exact(p.curveMinLevel),
                .gateThreshold = exact(p.gateThreshold),
                .curveGainScale = exact(p.curveGainScale),
                .curveSteps = exact(static_cast<Real>(p.curveSize)),
                .curveBase = curve + p.curveOffset,
                .outputMultiplier = exact(static_cast<Real>(multiplier)),
                .extra = {},
            };
            if constexpr (kMaskAndFlip) cv.envSel = selection(cv.envCoef);
            return cv;
        }
    };

    // A state field's new value, rounded to float by the store itself; the
    // frame goes on with the unrounded value, so nothing is read back. The
    // empty asm keeps each field a store of its own: merged with its
    // neighbour into one wider store, it could not be forwarded to the next
    // frame's load of the field, which would then wait for the store to
    // complete. No instruction is emitted.
    static void store(float& field, Real v) { storeField(field, static_cast<float>(v)); }
    static void storeField(float& field, float v) {
        field = v;
        asm("" : "+m"(field));
    }

    // x87 builds: the compiler would otherwise widen the per-call values to
    // the x87 register type once, before the loop, and spill them as 80-bit
    // values that are slow to reload; kept in memory as doubles, each use is
    // a plain 64-bit load of the same value. No instruction is emitted.
    static void keepCallValuesInMemory(CallValues& cv) {
        if constexpr (P.isa != InstructionSet::Sse2) asm("" : "+m"(cv));
    }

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

    // pair[1] where a > b, pair[0] otherwise, for the envelope's comparison,
    // which flips with the signal. SSE2 builds select without a branch, by a
    // compare mask; the x87 builds branch: the x87 unit of the 32-bit builds
    // has no conditional move, FCMOV measured slower than a branch where it
    // exists, and so did the load of the indexed entry (by 5 to 17 %, on the
    // guitar take and on noise at the gate's threshold alike).
    static Real pickIfGreater(Real a, Real b, const double (&pair)[2], const SelectionIfUsed& sel) {
        if constexpr (kMaskAndFlip) {
            return Ops::selectIfGreater(a, b, sel.ifFalse, sel.flip);
        } else if constexpr (P.isa == InstructionSet::Sse2) {
            (void)sel;
            return a > b ? pair[1] : pair[0];
        } else {
            (void)sel;
            return predictable(a > b, pair[1], pair[0]);
        }
    }

    // One-pole smoother: target + coefficient * (old - target).
    static Real smooth(Real target, Real coefficient, Real old) {
        return Ops::add(Ops::mul(old - target, coefficient), target);
    }

    // A peak meter: the held value if it is the larger, otherwise the new
    // value rounded to float (Keep: the new value only if it is at least the
    // held one, so that a NaN on either side keeps the held value).
    static void raisePeak(PeakNan rule, float& field, Real value) {
        if constexpr (P.isa == InstructionSet::X87) {
            // The x87 builds compare the held float with the unrounded value,
            // which is never negative, and round only by the store: where this
            // comparison and that with the rounded value disagree, the value
            // rounds to the held float itself, so the same bits are stored.
            // Saves rounding through memory before the comparison (measured 2
            // to 7 % faster).
            const Real held = field;
            const bool keep = rule == PeakNan::Keep ? !(value >= held) : held > value;
            if (keep) {
                store(field, held);
            } else {
                store(field, value);
            }
        } else {
            const float m = Ops::toFloat(value);
            storeField(field, rule == PeakNan::Keep ? Ops::raisedPeakKeepingNan(field, m) : Ops::raisedPeak(field, m));
        }
    }

    // Step 1: a stored sample to x.
    static Input convertInput(Sample s) {
        if constexpr (F == Format::Int16) {
            return Ops::int16Input(s, static_cast<Real>(kInt16InputScale));
        } else {
            return Ops::float32Input(s);
        }
    }

    // The detector input of a one-channel loop: |x|.
    static Real monoDetector(Input x) {
        Real d = Ops::magnitude(x);
        if constexpr (kRules.detector == DetectorNan::Silent) d = d >= Real(0) ? d : Real(0);
        return d;
    }

    // The detector input of the linked pair: the larger magnitude, x0 on ties and NaN.
    static Real pairDetector(Input x0, Input x1) { return Ops::louder(x0, x1); }

    struct Gains {
        Real combined;  // P
        Real applied;   // A
    };

    // Steps 2 to 11 (the richer chain's steps work on cv.extra).
    static Gains runFrame(const CallValues& cv, Real d, GateCompState& s) {
        d = guarded(d);

        // Input peak meter.
        raisePeak(kRules.inputPeak, s.inputPeak, d);

        // Envelope; an input equal to the envelope takes the release coefficient.
        const Real e0 = s.envelope;
        const Real envelope = smooth(d, pickIfGreater(d, e0, cv.envCoef, cv.envSel), e0);
        store(s.envelope, envelope);
        const Real e = guarded(envelope);

        // Envelope peak meter.
        raisePeak(kRules.envelopePeak, s.envelopePeak, abs(e));

        // Curve lookup: e limited below by curveMinLevel, then to 0..1; the
        // nearest entry, halves rounding up.
        const Real minLevel = cv.curveMinLevel, ceiling = kLevelCeiling;
        Real level = predictable(minLevel > e, minLevel, e);
        if constexpr (kRules.level == LevelNan::Ceiling) {
            level = predictable(level < ceiling, level, ceiling);
            level = predictable(Real(0) > level, Real(0), level);
        } else {
            level = predictable(level >= ceiling, ceiling, level);
            level = predictable(level >= Real(0), level, Real(0));
        }
        // The level lies in 0 to 1 and N in 0 to 2^31 - 1.
        const std::int32_t index = Ops::truncateLookup(level * cv.curveSteps + Real(kRoundingHalf));
        const Real target = guarded(Ops::mul(static_cast<Real>(cv.curveBase[index]), cv.curveGainScale));

        // Compressor gain; the guard is added twice, in two additions.
        const Real c0 = s.compGain;
        Real c = smooth(target, predictable(target > c0, cv.compCoef[1], cv.compCoef[0]), c0);
        store(s.compGain, c);
        c = guarded(c);
        c = guarded(c);

        // Gate target: the gate is open when the compared envelope is at or
        // above the threshold.
        Real compared = e;
        if constexpr (kRules.gateCompare == GateCompare::EnvelopePlusTwiceG) {
            compared = envelope + Real(kTwiceDenormGuard);
        }
        if constexpr (kRules.gateCompare == GateCompare::GuardedPlusG) compared = e + kG;
        Real gateTarget;
        if constexpr (S.gateHold) {
            gateTarget = heldGateTarget(cv, compared, *cv.extra);
        } else if constexpr (kRules.gate == GateNan::Open) {
            gateTarget = predictable(cv.gateThreshold > compared, cv.gateTargets[1], cv.gateTargets[0]);
        } else {
            gateTarget = predictable(!(compared >= cv.gateThreshold), cv.gateTargets[1], cv.gateTargets[0]);
        }

        // Gate gain (no guard).
        const Real g0 = s.gateGain;
        const Real v = smooth(gateTarget, predictable(gateTarget > g0, cv.gateCoef[1], cv.gateCoef[0]), g0);
        store(s.gateGain, v);

        // Combined and applied gain; the applied gain is bounded below only.
        const Real combined = guarded(Ops::mul(c, v));
        Real applied = cv.outputMultiplier * combined;
        if constexpr (kRules.appliedGain == AppliedGainNan::Propagate) {
            applied = predictable(Real(kMinAppliedGain) > applied, Real(kMinAppliedGain), applied);
        } else {
            applied = predictable(applied >= Real(kMinAppliedGain), applied, Real(kMinAppliedGain));
        }
        // Make-up gain: with the applied gain, after its bound (1.0: no change).
        if constexpr (S.outputMix) applied = applied * Real(cv.extra->values.makeUpGain);
        return Gains{combined, applied};
    }

    // The gate target with hysteresis and hold. The gate opens where the
    // library's gate is open (at or above the threshold); once open, it
    // closes only below the close threshold, and only after it has stayed
    // below it for the hold time. Without hysteresis and hold this is the
    // library's comparison.
    static Real heldGateTarget(const CallValues& cv, Real compared, RichFrame& extra) {
        kit::RichState& g = extra.state;
        bool atOrAbove;
        if constexpr (kRules.gate == GateNan::Open) {
            atOrAbove = !(cv.gateThreshold > compared);
        } else {
            atOrAbove = compared >= cv.gateThreshold;
        }
        if (atOrAbove) {
            g.gateOpen = 1;
            g.holdLeft = extra.values.holdFrames;
        } else if (g.gateOpen) {
            if (!(Real(extra.values.gateCloseThreshold) > compared)) {
                g.holdLeft = extra.values.holdFrames;  // between the two thresholds
            } else if (g.holdLeft > 0) {
                --g.holdLeft;
            } else {
                g.gateOpen = 0;
            }
        }
        return g.gateOpen ? cv.gateTargets[0] : cv.gateTargets[1];
    }

    // Steps 12 and 13: the gained sample in the call's format. A 16-bit result
    // keeps the low 16 bits of the truncated 32-bit value, without limiting.
    static Sample convertOutput(Input x, Real applied) {
        const auto v = outputValue(gained(x, applied));
        if constexpr (F == Format::Float32) {
            return v;
        } else {
            return wrappedInt16(v);
        }
    }

    // Step 12.
    [[gnu::always_inline]] static Real gained(Input x, Real applied) { return Ops::mul(Ops::widen(x), applied); }

    // Step 13 up to the store: the float to store (Float32), or the value
    // that is truncated to 16 bits (Int16).
    [[gnu::always_inline]] static std::conditional_t<F == Format::Float32, float, Real> outputValue(Real y) {
        Real w;
        if constexpr (P.isa == InstructionSet::X87) {
            y = guarded(y);
            if constexpr (F == Format::Float32) return static_cast<float>(y);  // rounded by the store
            w = y * Real(kInt16OutputScale);
        } else {
            float f = Ops::toFloat(y);
            if constexpr (P.denormGuards) f = Ops::addFloat(f, kDenormGuardFloat);
            if constexpr (F == Format::Float32) return f;
            w = Ops::widen(f) * Real(kInt16OutputScale);
        }
        return w;
    }

    // The low 16 bits of w truncated to a 32-bit integer.
    [[gnu::always_inline]] static std::int16_t wrappedInt16(Real w) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(Ops::truncate(w))));
    }

    // Step 14: the gain meter keeps the value of largest magnitude of
    // combined gain - 0.25; a held value below -0.999 is a reset marker.
    static void updateGainMeter(Real combined, GateCompState& s) {
        const Real q = combined - Real(kGainMeterOffset);
        Real h = s.gainMeter;
        if (Real(kGainMeterResetLevel) > h) {
            storeField(s.gainMeter, 0.0f);
            h = 0;
        }
        bool replace;
        if constexpr (kRules.gainMeter == GainMeterNan::Ignore) {
            replace = abs(q) > abs(h);
        } else {
            replace = !(abs(h) >= abs(q));
        }
        if (replace) store(s.gainMeter, q);
    }

    static Real abs(Real v) {
        if constexpr (sizeof(Real) == sizeof(double)) return __builtin_fabs(v);
        return __builtin_fabsl(v);
    }
};

}  // namespace gatecomp::dsp
