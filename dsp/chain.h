// The per-frame chain: detector, envelope, curve lookup, compressor gain, gate
// gain, combined and applied gain, output conversion and the gain meter.
//
// Every intermediate is a `Real` (double in SSE2 builds, the x87 register type
// otherwise). Each state field is read as a float at its step and the new value,
// rounded to float, is stored back at once; later steps of the frame go on with
// the unrounded value, the next frame with the stored float.
//
// The chain names the steps and their order; where the instruction sets
// differ (how a frame chooses between two values, the peak meters, rounding,
// the output guard, conversions), a step calls the build's IsaOps
// (dsp/isa_ops.h): nothing here tests the instruction set.
#pragma once

#include <cstdint>
#include <type_traits>

#include "dsp/chain_rules.h"
#include "dsp/chain_steps.h"
#include "dsp/constants.h"
#include "dsp/isa_ops.h"
#include "dsp/state_store.h"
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
    // run none), and what they work on: nothing in the deliverables.
    static constexpr ChainSteps S = P.steps;
    static constexpr bool kExtraSteps = S.gateHold || S.keyPath || S.outputMix;
    using ExtraIfUsed = std::conditional_t<kExtraSteps, RichFrame*, NoExtraSteps>;

    static constexpr Real kG = kDenormGuard;

    // Adds a guard where the build has guards; otherwise the value passes on.
    static Real guarded(Real v) {
        if constexpr (P.denormGuards) return v + kG;
        return v;
    }

    // Formed once per call, before the first frame. Every value is a float or
    // a 32-bit integer widened, hence exactly a double, and is kept as one
    // (converted as the build converts, Ops::exact).
    struct CallValues {
        // Each pair in the order [comparison false, comparison true].
        double envCoef[2];      // [d > e0]: envReleaseCoef, envAttackCoef
        double compCoef[2];     // [t > c0]: compAttackCoef, compReleaseCoef
        double gateTargets[2];  // [gate closed]: 1.0, gateFloorGain
        double gateCoef[2];     // [target > g0]: gateCloseCoef, gateOpenCoef
        // The envelope's pair in the form the build selects from, where it
        // needs one; takes no room otherwise.
        [[no_unique_address]] typename Ops::Selection envSel;
        double curveMinLevel, gateThreshold, curveGainScale;
        double curveSteps;        // N
        const float* curveBase;   // entry k is curveBase[k]
        double outputMultiplier;  // M
        // Set by the richer chain's loops after make().
        [[no_unique_address]] ExtraIfUsed extra;

        static CallValues make(const GateCompParams& p, const float* curve) {
            // 1 << (outputShift mod 32) as a signed 32-bit integer: shift 31 gives INT32_MIN.
            const auto multiplier = static_cast<std::int32_t>(std::uint32_t{1} << (static_cast<std::uint32_t>(p.outputShift) & 31u));
            CallValues cv{
                .envCoef = {Ops::exact(p.envReleaseCoef), Ops::exact(p.envAttackCoef)},
                .compCoef = {Ops::exact(p.compAttackCoef), Ops::exact(p.compReleaseCoef)},
                .gateTargets = {1.0, Ops::exact(p.gateFloorGain)},
                .gateCoef = {Ops::exact(p.gateCloseCoef), Ops::exact(p.gateOpenCoef)},
                .envSel = {},
                .curveMinLevel = Ops::exact(p.curveMinLevel),
                .gateThreshold = Ops::exact(p.gateThreshold),
                .curveGainScale = Ops::exact(p.curveGainScale),
                .curveSteps = Ops::exact(static_cast<Real>(p.curveSize)),
                .curveBase = curve + p.curveOffset,
                .outputMultiplier = Ops::exact(static_cast<Real>(multiplier)),
                .extra = {},
            };
            cv.envSel = Ops::selection(cv.envCoef);
            return cv;
        }
    };

    // Where the build needs it, the per-call values are read from memory in
    // every frame (Ops::keepInMemory). No instruction is emitted.
    static void keepCallValuesInMemory(CallValues& cv) { Ops::keepInMemory(cv); }

    // One-pole smoother: target + coefficient * (old - target).
    static Real smooth(Real target, Real coefficient, Real old) {
        return Ops::add(Ops::mul(Ops::sub(old, target), coefficient), target);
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

    // The steps of a frame, each inlined into the frame before the frame is
    // optimised as a whole: the compiler does so by itself for the smaller
    // steps, and is told to (always_inline) for curveTarget and gateTarget,
    // which it would otherwise inline only after optimising the frame, and
    // then compile the frame and the loops around it otherwise than the code
    // whose speed was measured (BENCHMARKS.md).

    // Envelope: the new value, stored; an input equal to the envelope takes
    // the release coefficient.
    template <class State>
    static Real followEnvelope(const CallValues& cv, Real d, State& s) {
        const Real e0 = s.envelope;
        const Real envelope = smooth(d, Ops::pickIfGreater(d, e0, cv.envCoef, cv.envSel), e0);
        store(s.envelope, envelope);
        return envelope;
    }

    // Curve lookup: e limited below by curveMinLevel, then to 0..1; the
    // nearest entry, halves rounding up; its gain is the compressor's target.
    [[gnu::always_inline]] static Real curveTarget(const CallValues& cv, Real e) {
        const Real minLevel = cv.curveMinLevel, ceiling = kLevelCeiling;
        Real level = Ops::predictable(minLevel > e, minLevel, e);
        if constexpr (kRules.level == LevelNan::Ceiling) {
            level = Ops::predictable(level < ceiling, level, ceiling);
            level = Ops::predictable(Real(0) > level, Real(0), level);
        } else {
            level = Ops::predictable(level >= ceiling, ceiling, level);
            level = Ops::predictable(level >= Real(0), level, Real(0));
        }
        // The level lies in 0 to 1 and N in 0 to 2^31 - 1.
        const std::int32_t index = Ops::truncateLookup(level * cv.curveSteps + Real(kRoundingHalf));
        return guarded(Ops::mul(static_cast<Real>(cv.curveBase[index]), cv.curveGainScale));
    }

    // Compressor gain, stored; then the guard is added twice, in two additions.
    template <class State>
    static Real compressorGain(const CallValues& cv, Real target, State& s) {
        const Real c0 = s.compGain;
        const Real c = smooth(target, Ops::predictable(target > c0, cv.compCoef[1], cv.compCoef[0]), c0);
        store(s.compGain, c);
        return guarded(guarded(c));
    }

    // Gate target: the gate is open when the compared envelope is at or above
    // the threshold. `envelope` is the new envelope, e the same with its guard;
    // d is the frame's detector input, which the richer chain's peak gate
    // detector compares instead.
    [[gnu::always_inline]] static Real gateTarget(const CallValues& cv, Real envelope, Real e, [[maybe_unused]] Real d) {
        Real compared = e;
        if constexpr (kRules.gateCompare == GateCompare::EnvelopePlusTwiceG) {
            compared = envelope + Real(kTwiceDenormGuard);
        }
        if constexpr (kRules.gateCompare == GateCompare::GuardedPlusG) compared = e + kG;
        if constexpr (S.gateHold) {
            RichFrame& extra = *cv.extra;
            if (extra.values.gatePeak) compared = gatePeakLevel(d, extra.values, extra.state);
            return heldGateTarget(cv, compared, extra);
        } else if constexpr (kRules.gate == GateNan::Open) {
            return Ops::predictable(cv.gateThreshold > compared, cv.gateTargets[1], cv.gateTargets[0]);
        } else {
            return Ops::predictable(!(compared >= cv.gateThreshold), cv.gateTargets[1], cv.gateTargets[0]);
        }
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

    // Gate gain, stored (no guard).
    template <class State>
    static Real gateGain(const CallValues& cv, Real target, State& s) {
        const Real g0 = s.gateGain;
        const Real v = smooth(target, Ops::predictable(target > g0, cv.gateCoef[1], cv.gateCoef[0]), g0);
        store(s.gateGain, v);
        return v;
    }

    // Applied gain: M times the combined gain, bounded below only.
    static Real appliedGain(const CallValues& cv, Real combined) {
        const Real applied = cv.outputMultiplier * combined;
        if constexpr (kRules.appliedGain == AppliedGainNan::Propagate) {
            return Ops::predictable(Real(kMinAppliedGain) > applied, Real(kMinAppliedGain), applied);
        } else {
            return Ops::predictable(applied >= Real(kMinAppliedGain), applied, Real(kMinAppliedGain));
        }
    }

    // Make-up gain of the richer chain: with the applied gain, after its
    // bound (1.0: no change).
    static Real madeUp(const CallValues& cv, Real applied) {
        if constexpr (S.outputMix) return applied * Real(cv.extra->values.makeUpGain);
        return applied;
    }

    struct Gains {
        Real combined;  // P
        Real applied;   // A
    };

    // Steps 2 to 11, one line each; d is the detector input.
    template <class State>
    static Gains runFrame(const CallValues& cv, Real d, State& s) {
        d = guarded(d);
        Ops::raisePeak(kRules.inputPeak, s.inputPeak, d);
        const Real envelope = followEnvelope(cv, d, s);
        const Real e = guarded(envelope);  // the stored envelope never has this guard; later steps do
        Ops::raisePeak(kRules.envelopePeak, s.envelopePeak, abs(e));
        const Real target = curveTarget(cv, e);
        const Real c = compressorGain(cv, target, s);
        const Real gate = gateTarget(cv, envelope, e, d);
        const Real v = gateGain(cv, gate, s);
        const Real combined = guarded(Ops::mul(c, v));
        const Real applied = madeUp(cv, appliedGain(cv, combined));
        return Gains{combined, applied};
    }

    // Steps 12 and 13: the gained sample in the call's format, as the build
    // rounds and guards it (Ops::outputValue). A 16-bit result keeps the low
    // 16 bits of the truncated 32-bit value, without limiting. The richer
    // chain's output stage works between the two steps (dsp/rich_loops.h).
    static Sample convertOutput(Input x, Real applied) {
        const auto v = outputValue(gained(x, applied));
        if constexpr (F == Format::Float32) {
            return v;
        } else {
            return wrappedInt16(v);
        }
    }

    // Step 12.
    static Real gained(Input x, Real applied) { return Ops::mul(Ops::widen(x), applied); }

    // Step 13 up to the store: the float to store (Float32), or the value
    // that is truncated to 16 bits (Int16).
    static auto outputValue(Real y) {
        const auto r = Ops::template outputValue<P.denormGuards>(y);
        if constexpr (F == Format::Float32) {
            return static_cast<float>(r);
        } else {
            return static_cast<Real>(r) * Real(kInt16OutputScale);
        }
    }

    // The low 16 bits of w truncated to a 32-bit integer.
    static std::int16_t wrappedInt16(Real w) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(Ops::truncate(w))));
    }

    // Step 14: the gain meter keeps the value of largest magnitude of
    // combined gain - 0.25; a held value below -0.999 is a reset marker.
    template <class State>
    static void updateGainMeter(Real combined, State& s) {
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
