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

    // A 16-bit value wrapped as the library stores it, counted where it is
    // beyond full scale (so that a host can say how many wrapped).
    static std::int16_t wrappedCounted(Real w, kit::RichState& s) {
        s.clippedSamples += (w >= Real(32768)) | (w <= Real(-32769));
        return C::wrappedInt16(w);
    }

    // One channel's output: the processed signal (or, for key listen, the
    // filtered key) in the call's format, mixed with the dry sample by the
    // share of the processed signal. At share 1 it is the library's output,
    // at share 0 the input sample itself.
    static Sample output(const RichFrame& f, Sample dry, Input x, Real applied, Real key, double share,
                         double listen) {
        Real y = listen == 1.0 ? key : C::gained(x, applied);
        if (listen != 1.0 && listen != 0.0) y = Ops::add(Ops::mul(key - y, listen), y);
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
            return f.values.clipInt16 ? clippedInt16(w, f.state) : wrappedCounted(w, f.state);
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

// Where a call's ramps stand in one frame (kit::Ramp): a loop that moves
// them takes each one frame on; one that does not reads them at rest.
struct RampsNow {
    double gain, highPass, lowPass, listen;

    template <bool Moving>
    static RampsNow of(kit::RichState& s) {
        if constexpr (Moving) {
            advance(s.wet);  // read by processedShare
            return RampsNow{advance(s.gain), advance(s.highPass), advance(s.lowPass), advance(s.listen)};
        } else {
            return RampsNow{1.0, s.highPass.at, s.lowPass.at, s.listen.at};
        }
    }
};

// The key filter while a switch crossfades: a section runs where it is on
// or fading, and its output is mixed with its input by the position.
template <class V>
[[gnu::always_inline]] inline V keyFilteredMoving(const RichCallValues& v, KeyMemory<V>& m, V k, const RampsNow& r) {
    if (r.highPass > 0.0) {
        const V f = biquad(v.highPass, m.z[0][0], m.z[0][1], k);
        k = r.highPass == 1.0 ? f : k + (f - k) * r.highPass;
    }
    if (r.lowPass > 0.0) {
        const V f = biquad(v.lowPass, m.z[1][0], m.z[1][1], k);
        k = r.lowPass == 1.0 ? f : k + (f - k) * r.lowPass;
    }
    return k;
}

template <bool Moving, class V>
[[gnu::always_inline]] inline V keyFilteredNow(const RichCallValues& v, KeyMemory<V>& m, V k, const RampsNow& r) {
    if constexpr (Moving) {
        return keyFilteredMoving(v, m, k, r);
    } else {
        return keyFiltered(v, m, k);
    }
}

// The applied gain with the gain ramp's factor (1 at rest: the loop that
// moves no ramp leaves it out).
template <bool Moving, class Real>
[[gnu::always_inline]] inline Real rampedGain(Real applied, const RampsNow& r) {
    if constexpr (Moving) return applied * Real(r.gain);
    return applied;
}

// One channel. Everything a frame calls is inlined into the loop (flatten),
// in every profile.
template <BuildProfile P, Loop L, Format F, bool Mixing, bool Moving>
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
        const RampsNow ramps = RampsNow::of<Moving>(rs);
        typename C::Real k = key.channels ? R::keyValue(key.channel[0]) : C::Ops::widen(x);
        k = keyFilteredNow<Moving>(v, memory, k, ramps);
        const auto gains = C::runFrame(cv, R::detectorOf(k), state);
        const auto applied = rampedGain<Moving>(gains.applied, ramps);
        const auto y = R::output(frame, s, x, applied, k, Mixing ? processedShare(v, rs) : 1.0, ramps.listen);
        C::updateGainMeter(gains.combined, state);
        *out.at = y;
        in.advance();
        out.advance();
    }
    memory.store(rs.keyFilter);
}

// The linked pair: one key value per channel (a one-channel key serves
// both), the louder one drives the detector.
template <BuildProfile P, Format F, bool Mixing, bool Moving>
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
        const RampsNow ramps = RampsNow::of<Moving>(rs);
        typename C::Real k0, k1, d;
        if (key.channels == 1) {
            k0 = keyFilteredNow<Moving>(v, one, R::keyValue(key.channel[0]), ramps);
            k1 = k0;
            d = R::detectorOf(k0);
        } else {
            KeyPair k{key.channels ? R::keyValue(key.channel[0]) : C::Ops::widen(x0),
                      key.channels ? R::keyValue(key.channel[1]) : C::Ops::widen(x1)};
            k = keyFilteredNow<Moving>(v, both, k, ramps);
            k0 = k[0];
            k1 = k[1];
            d = R::louderOf(k0, k1);
        }
        const auto gains = C::runFrame(cv, d, state);
        const auto applied = rampedGain<Moving>(gains.applied, ramps);
        const double share = Mixing ? processedShare(v, rs) : 1.0;
        const auto y0 = R::output(frame, s0, x0, applied, k0, share, ramps.listen);
        const auto y1 = R::output(frame, s1, x1, applied, k1, share, ramps.listen);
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
