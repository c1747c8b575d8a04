// The richer chain's frame loops: the library's loops (frame_loops.h) with
// the key path before the detector and the output stage after the gain. The
// gate's hysteresis and hold and the make-up gain sit in the chain's own
// steps (chain.h), reached through CallValues::extra.
#pragma once

#include <cstdint>

#include "dsp/chain.h"
#include "dsp/chain_steps.h"
#include "dsp/frame_loops.h"
#include "dsp/key_filter.h"

namespace gatecomp::dsp {

// Where the detector listens: the processed input (no key channel), or one
// or two key channels in the call's sample format.
template <class Sample>
struct KeyCursors {
    Cursor<Sample> channel[2];
    std::int32_t channels;  // 0: the processed input; 1; 2 (a linked pair only)
};

template <BuildProfile P, Loop L, Format F>
struct RichSteps {
    using C = Chain<P, L, F>;
    using Real = typename C::Real;
    using Input = typename C::Input;
    using Sample = typename C::Sample;
    using Ops = typename C::Ops;

    // The key filter works in double precision: the richer chain runs the
    // SSE2 profiles only.
    static_assert(P.isa == InstructionSet::Sse2 && C::kExtraSteps);

    // The detector input of one key value, as the library's one-channel
    // detector forms it from |x|.
    static Real detectorOf(Real k) {
        Real d = C::abs(k);
        if constexpr (C::kRules.detector == DetectorNan::Silent) d = d >= Real(0) ? d : Real(0);
        return d;
    }

    // The detector input of a linked pair of key values: the larger
    // magnitude, channel 0 on ties and NaN (as the library's pair detector).
    static Real louderOf(Real k0, Real k1) {
        const Real a0 = C::abs(k0), a1 = C::abs(k1);
        return a1 > a0 ? a1 : a0;
    }

    // A 16-bit value clipped to full scale, counted where it would wrap.
    static std::int16_t clippedInt16(Real w, kit::RichState& s) {
        if (w >= Real(32768)) {
            ++s.clippedSamples;
            return 32767;
        }
        if (w <= Real(-32769)) {
            ++s.clippedSamples;
            return -32768;
        }
        return C::wrappedInt16(w);
    }

    // One channel's output: the processed signal (or, for key listen, the
    // filtered key) in the call's format, mixed with the dry sample by the
    // share of the processed signal. At share 1 it is the library's output,
    // at share 0 the input sample itself.
    static Sample output(const RichFrame& f, Sample dry, Input x, Real applied, Real key, double share) {
        const Real y = f.values.keyListen ? key : C::gained(x, applied);
        const auto wet = C::outputValue(y);
        if constexpr (F == Format::Float32) {
            if (share == 1.0) return wet;
            if (share == 0.0) return dry;
            return Ops::toFloat(Ops::add(Ops::mul(Ops::widen(wet), share), Ops::mul(Ops::widen(dry), 1.0 - share)));
        } else {
            Real w = wet;
            if (share != 1.0) {
                if (share == 0.0) return dry;
                w = Ops::add(Ops::mul(w, share), Ops::mul(static_cast<Real>(dry), 1.0 - share));
            }
            return f.values.clipInt16 ? clippedInt16(w, f.state) : C::wrappedInt16(w);
        }
    }

    static Real keyValue(Cursor<Sample>& at) {
        const Real k = Ops::widen(C::convertInput(*at.at));
        at.advance();
        return k;
    }
};

// Whether a call mixes: false where the whole call is processed signal alone
// (mix 100 %, enabled, no crossfade running), so that the loop leaves the
// share out (RichEntry decides per call).
inline bool mixesInCall(const RichCallValues& v, const kit::RichState& s) {
    return !(v.wet == 1.0 && v.enabledTarget == 1.0 && s.enabledMix == 1.0);
}

// One channel. Everything a frame calls is inlined into the loop (flatten),
// in every profile.
template <BuildProfile P, Loop L, Format F, bool Mixing>
[[gnu::flatten]] void runRichOneChannel(typename Chain<P, L, F>::CallValues& cv, RichFrame& frame, std::int32_t numFrames,
                       Cursor<typename Chain<P, L, F>::Sample> in, Cursor<typename Chain<P, L, F>::Sample> out,
                       KeyCursors<typename Chain<P, L, F>::Sample> key, GateCompState& state) {
    using C = Chain<P, L, F>;
    using R = RichSteps<P, L, F>;
    cv.extra = &frame;
    const RichCallValues& v = frame.values;
    kit::RichState& rs = frame.state;
    auto memory = KeyMemory<double>::load(rs.keyFilter);
    for (std::int32_t i = 0; i < numFrames; ++i) {
        keepStateInMemory(state);
        const auto s = *in.at;
        const auto x = C::convertInput(s);
        typename C::Real k = key.channels ? R::keyValue(key.channel[0]) : C::Ops::widen(x);
        k = keyFiltered(v, memory, k);
        const auto gains = C::runFrame(cv, R::detectorOf(k), state);
        const auto y = R::output(frame, s, x, gains.applied, k, Mixing ? processedShare(v, rs) : 1.0);
        C::updateGainMeter(gains.combined, state);
        *out.at = y;
        in.advance();
        out.advance();
    }
    memory.store(rs.keyFilter);
}

// The linked pair: one key value per channel (a one-channel key serves
// both), the louder one drives the detector.
template <BuildProfile P, Format F, bool Mixing>
[[gnu::flatten]] void runRichPair(typename Chain<P, Loop::StereoPair, F>::CallValues& cv, RichFrame& frame, std::int32_t numFrames,
                 Cursor<typename Chain<P, Loop::StereoPair, F>::Sample> in0,
                 Cursor<typename Chain<P, Loop::StereoPair, F>::Sample> in1,
                 Cursor<typename Chain<P, Loop::StereoPair, F>::Sample> out0,
                 Cursor<typename Chain<P, Loop::StereoPair, F>::Sample> out1,
                 KeyCursors<typename Chain<P, Loop::StereoPair, F>::Sample> key, GateCompState& state) {
    using C = Chain<P, Loop::StereoPair, F>;
    using R = RichSteps<P, Loop::StereoPair, F>;
    cv.extra = &frame;
    const RichCallValues& v = frame.values;
    kit::RichState& rs = frame.state;
    // A one-channel key is filtered once, in lane 0.
    auto one = KeyMemory<double>::load(rs.keyFilter);
    auto both = KeyMemory<KeyPair>::load(rs.keyFilter);
    for (std::int32_t i = 0; i < numFrames; ++i) {
        keepStateInMemory(state);
        const auto s0 = *in0.at;
        const auto s1 = *in1.at;
        const auto x0 = C::convertInput(s0);
        const auto x1 = C::convertInput(s1);
        typename C::Real k0, k1, d;
        if (key.channels == 1) {
            k0 = keyFiltered(v, one, R::keyValue(key.channel[0]));
            k1 = k0;
            d = R::detectorOf(k0);
        } else {
            KeyPair k{key.channels ? R::keyValue(key.channel[0]) : C::Ops::widen(x0),
                      key.channels ? R::keyValue(key.channel[1]) : C::Ops::widen(x1)};
            k = keyFiltered(v, both, k);
            k0 = k[0];
            k1 = k[1];
            d = R::louderOf(k0, k1);
        }
        const auto gains = C::runFrame(cv, d, state);
        const double share = Mixing ? processedShare(v, rs) : 1.0;
        const auto y0 = R::output(frame, s0, x0, gains.applied, k0, share);
        const auto y1 = R::output(frame, s1, x1, gains.applied, k1, share);
        C::updateGainMeter(gains.combined, state);
        *out0.at = y0;
        *out1.at = y1;
        in0.advance();
        in1.advance();
        out0.advance();
        out1.advance();
    }
    if (key.channels == 1) {
        one.store(rs.keyFilter);
    } else {
        both.store(rs.keyFilter);
    }
}

}  // namespace gatecomp::dsp
