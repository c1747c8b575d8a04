// The per-frame chain: detector, envelope, curve lookup, compressor gain, gate
// gain, combined and applied gain, output conversion and the gain meter.
//
// Every intermediate is a `Real` (double in SSE2 builds, the x87 register type
// otherwise). Each state field is read as a float at its step and the new value,
// rounded to float, is stored back at once; later steps of the frame go on with
// the unrounded value, the next frame with the stored float.
#pragma once

#include <cstdint>

#include "dsp/chain_rules.h"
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

    static constexpr Real kG = kDenormGuard;

    // Adds a guard where the build has guards; otherwise the value passes on.
    static Real guarded(Real v) {
        if constexpr (P.denormGuards) return v + kG;
        return v;
    }

    // Formed once per call, before the first frame.
    struct CallValues {
        Real envReleaseCoef, envAttackCoef, curveMinLevel;
        Real compAttackCoef, compReleaseCoef;
        Real gateThreshold, gateFloorGain, gateOpenCoef, gateCloseCoef;
        Real curveGainScale;
        Real curveSteps;          // N
        const float* curveBase;   // entry k is curveBase[k]
        Real outputMultiplier;    // M

        static CallValues make(const GateCompParams& p, const float* curve) {
            // 1 << (outputShift mod 32) as a signed 32-bit integer: shift 31 gives INT32_MIN.
            const auto multiplier = static_cast<std::int32_t>(std::uint32_t{1} << (static_cast<std::uint32_t>(p.outputShift) & 31u));
            return CallValues{
                .envReleaseCoef = p.envReleaseCoef,
                .envAttackCoef = p.envAttackCoef,
                .curveMinLevel = p.curveMinLevel,
                .compAttackCoef = p.compAttackCoef,
                .compReleaseCoef = p.compReleaseCoef,
                .gateThreshold = p.gateThreshold,
                .gateFloorGain = p.gateFloorGain,
                .gateOpenCoef = p.gateOpenCoef,
                .gateCloseCoef = p.gateCloseCoef,
                .curveGainScale = p.curveGainScale,
                .curveSteps = static_cast<Real>(p.curveSize),
                .curveBase = curve + p.curveOffset,
                .outputMultiplier = static_cast<Real>(multiplier),
            };
        }
    };

    // One-pole smoother: target + coefficient * (old - target).
    static Real smooth(Real target, Real coefficient, Real old) { return (old - target) * coefficient + target; }

    static float raisePeak(PeakNan rule, float held, Real value) {
        const float m = Ops::toFloat(value);
        if (rule == PeakNan::Keep) return Ops::raisedPeakKeepingNan(held, m);
        return Ops::raisedPeak(held, m);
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

    // Steps 2 to 11.
    static Gains runFrame(const CallValues& cv, Real d, GateCompState& s) {
        d = guarded(d);

        // Input peak meter.
        s.inputPeak = raisePeak(kRules.inputPeak, s.inputPeak, d);

        // Envelope; an input equal to the envelope takes the release coefficient.
        const Real e0 = s.envelope;
        const Real envelope = smooth(d, d > e0 ? cv.envAttackCoef : cv.envReleaseCoef, e0);
        s.envelope = Ops::toFloat(envelope);
        const Real e = guarded(envelope);

        // Envelope peak meter.
        s.envelopePeak = raisePeak(kRules.envelopePeak, s.envelopePeak, abs(e));

        // Curve lookup: e limited below by curveMinLevel, then to 0..1; the
        // nearest entry, halves rounding up.
        Real level = cv.curveMinLevel > e ? cv.curveMinLevel : e;
        if constexpr (kRules.level == LevelNan::Ceiling) {
            level = level < Real(kLevelCeiling) ? level : Real(kLevelCeiling);
            level = Real(0) > level ? Real(0) : level;
        } else {
            level = level >= Real(kLevelCeiling) ? Real(kLevelCeiling) : level;
            level = level >= Real(0) ? level : Real(0);
        }
        const std::int32_t index = Ops::truncate(level * cv.curveSteps + Real(kRoundingHalf));
        const Real target = guarded(static_cast<Real>(cv.curveBase[index]) * cv.curveGainScale);

        // Compressor gain; the guard is added twice, in two additions.
        const Real c0 = s.compGain;
        Real c = smooth(target, target > c0 ? cv.compReleaseCoef : cv.compAttackCoef, c0);
        s.compGain = Ops::toFloat(c);
        c = guarded(c);
        c = guarded(c);

        // Gate target: the gate is open when the compared envelope is at or
        // above the threshold.
        Real compared = e;
        if constexpr (kRules.gateCompare == GateCompare::EnvelopePlusTwiceG) compared = envelope + Real(kTwiceDenormGuard);
        if constexpr (kRules.gateCompare == GateCompare::GuardedPlusG) compared = e + kG;
        Real gateTarget;
        if constexpr (kRules.gate == GateNan::Open) {
            gateTarget = cv.gateThreshold > compared ? cv.gateFloorGain : Real(1);
        } else {
            gateTarget = compared >= cv.gateThreshold ? Real(1) : cv.gateFloorGain;
        }

        // Gate gain (no guard).
        const Real g0 = s.gateGain;
        const Real v = smooth(gateTarget, gateTarget > g0 ? cv.gateOpenCoef : cv.gateCloseCoef, g0);
        s.gateGain = Ops::toFloat(v);

        // Combined and applied gain; the applied gain is bounded below only.
        const Real combined = guarded(c * v);
        Real applied = cv.outputMultiplier * combined;
        if constexpr (kRules.appliedGain == AppliedGainNan::Propagate) {
            applied = Real(kMinAppliedGain) > applied ? Real(kMinAppliedGain) : applied;
        } else {
            applied = applied >= Real(kMinAppliedGain) ? applied : Real(kMinAppliedGain);
        }
        return Gains{combined, applied};
    }

    // Steps 12 and 13: the gained sample in the call's format. A 16-bit result
    // keeps the low 16 bits of the truncated 32-bit value, without limiting.
    static Sample convertOutput(Input x, Real applied) {
        Real y = Ops::widen(x) * applied;
        Real w;
        if constexpr (P.isa == InstructionSet::X87) {
            y = guarded(y);
            if constexpr (F == Format::Float32) return Ops::toFloat(y);
            w = y * Real(kInt16OutputScale);
        } else {
            float f = Ops::toFloat(y);
            if constexpr (P.denormGuards) f = Ops::addFloat(f, kDenormGuardFloat);
            if constexpr (F == Format::Float32) return f;
            w = Ops::widen(f) * Real(kInt16OutputScale);
        }
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(Ops::truncate(w))));
    }

    // Step 14: the gain meter keeps the value of largest magnitude of
    // combined gain - 0.25; a held value below -0.999 is a reset marker.
    static void updateGainMeter(Real combined, GateCompState& s) {
        const Real q = combined - Real(kGainMeterOffset);
        Real h = s.gainMeter;
        if (Real(kGainMeterResetLevel) > h) {
            s.gainMeter = 0.0f;
            h = 0;
        }
        bool replace;
        if constexpr (kRules.gainMeter == GainMeterNan::Ignore) {
            replace = abs(q) > abs(h);
        } else {
            replace = !(abs(h) >= abs(q));
        }
        if (replace) s.gainMeter = Ops::toFloat(q);
    }

    static Real abs(Real v) {
        if constexpr (sizeof(Real) == sizeof(double)) return __builtin_fabs(v);
        return __builtin_fabsl(v);
    }
};

}  // namespace gatecomp::dsp
