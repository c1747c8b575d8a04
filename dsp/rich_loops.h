// The richer chain's frame loops: the library's loops (frame_loops.h) with
// the key path before the detector and the output stage after the gain. The
// gate's hysteresis and hold and the make-up gain sit in the chain's own
// steps (chain.h), reached through CallValues::extra. Besides the loops that
// test the call's settings per frame, the plain loops (below) serve the
// calls that are common in a host, each knowing its key filter sections.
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
    // The same of both lanes of a filtered pair, their magnitudes formed
    // side by side.
    static Real louderOf(KeyPair k) {
        const KeyPair a = magnitudes(k);
        return a[1] > a[0] ? a[1] : a[0];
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

// The channels of a call whose buffers all have the same stride: one offset
// from each channel's own data pointer, moved once per frame for all of
// them (unsigned pointer-width arithmetic, as Cursor's).
struct SharedStride {
    std::uintptr_t offset;
    std::uintptr_t step;

    template <class Sample>
    static SharedStride of(std::int32_t stride) {
        return SharedStride{0, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(stride)) * sizeof(Sample)};
    }
    template <class Sample>
    Sample& at(Sample* base) const {
        return *reinterpret_cast<Sample*>(reinterpret_cast<std::uintptr_t>(base) + offset);
    }
    void advance() { offset += step; }
};

// The bytes a buffer's frames cover, from its first sample to past its last.
template <class Sample>
struct BufferSpan {
    std::uint64_t begin, end;

    static BufferSpan of(const Sample* p, std::int32_t stride, std::int32_t numFrames) {
        const auto first = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
        return BufferSpan{first, first +
                                     static_cast<std::uint64_t>(numFrames - 1) * static_cast<std::uint64_t>(stride) *
                                         sizeof(Sample) +
                                     sizeof(Sample)};
    }
    bool overlaps(std::uint64_t b, std::uint64_t e) const { return begin < e && b < end; }
    bool overlaps(const BufferSpan& o) const { return overlaps(o.begin, o.end); }
};

// Where a plain call's key filter runs, its loop reads (and filters) the
// next frame's input before it stores this frame's output: the filter
// depends on nothing the chain computes, so its latency then overlaps the
// chain's instead of adding to it. That order gives the same results where
// no output sample lies on an input sample of a later frame: each output
// buffer is one of the inputs or shares no byte with any of them. (A stride
// below 1 or beyond kReadAheadStride leaves the call to the loops above.)
inline constexpr std::int32_t kReadAheadStride = 1 << 16;

template <class Sample>
bool readAheadSafe(const Cursor<Sample>* inputs, const Cursor<Sample>* outputs, int channels, std::int32_t numFrames) {
    const std::int32_t stride = inputs[0].stride;
    if (stride < 1 || stride > kReadAheadStride) return false;
    for (int i = 0; i < channels; ++i) {
        const auto in = BufferSpan<Sample>::of(inputs[i].at, stride, numFrames);
        for (int o = 0; o < channels; ++o) {
            if (outputs[o].at == inputs[i].at) continue;
            if (BufferSpan<Sample>::of(outputs[o].at, stride, numFrames).overlaps(in)) return false;
        }
    }
    return true;
}

// Whether no input or output of a call shares a byte with the state block:
// then no frame's samples can reach the state the next frame reads, and a
// plain loop holds the block for the call (HeldState, in registers) instead
// of storing and reading every field once a frame. Strides of any
// sign; a buffer whose frames would run past either end of the address
// space counts as touching the block.
template <class Sample>
bool apartFromBlock(const Cursor<Sample>* inputs, const Cursor<Sample>* outputs, int channels, std::int32_t numFrames,
                    const GateCompState* state) {
    constexpr std::uint64_t kTop = ~std::uint64_t{0};
    const auto block = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(state));
    const auto frames = static_cast<std::uint64_t>(numFrames - 1);
    for (const Cursor<Sample>* buffers : {inputs, outputs}) {
        for (int c = 0; c < channels; ++c) {
            const std::int64_t stride = buffers[c].stride;
            const std::uint64_t step = static_cast<std::uint64_t>(stride < 0 ? -stride : stride) * sizeof(Sample);
            if (step != 0 && frames > (kTop >> 1) / step) return false;
            const std::uint64_t reach = frames * step;
            const auto first = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(buffers[c].at));
            if (stride < 0 ? first < reach : first > kTop - reach - sizeof(Sample)) return false;
            const std::uint64_t low = stride < 0 ? first - reach : first;
            const BufferSpan<Sample> span{low, low + reach + sizeof(Sample)};
            if (span.overlaps(block, block + sizeof(GateCompState))) return false;
        }
    }
    return true;
}

// A plain call: the detector hears the processed input, key listen is off,
// nothing ramps or mixes (RichEntry has decided that), every buffer has the
// same stride, none shares a byte with the state block and, where a key
// filter runs, the read-ahead is safe. Its loops know before the first frame
// which key filter sections run, and run the frame of the loops above on
// those settings without a test of them.
template <class Sample>
bool plainCall(const RichCallValues& v, const kit::RichState& s, const KeyCursors<Sample>& key,
               const Cursor<Sample>* inputs, const Cursor<Sample>* outputs, int channels, std::int32_t numFrames,
               const GateCompState* state) {
    if (key.channels != 0 || s.listen.at != 0.0) return false;
    for (int c = 0; c < channels; ++c) {
        if (inputs[c].stride != inputs[0].stride || outputs[c].stride != inputs[0].stride) return false;
    }
    if (!apartFromBlock(inputs, outputs, channels, numFrames, state)) return false;
    return !(v.highPassOn || v.lowPassOn) || readAheadSafe(inputs, outputs, channels, numFrames);
}

// Runs run.template operator()<HighPass, LowPass>() for the call's key
// filter sections: one plain loop per combination.
template <class Run>
void withKeyFilters(const RichCallValues& v, Run&& run) {
    if (v.highPassOn && v.lowPassOn) {
        run.template operator()<true, true>();
    } else if (v.highPassOn) {
        run.template operator()<true, false>();
    } else if (v.lowPassOn) {
        run.template operator()<false, true>();
    } else {
        run.template operator()<false, false>();
    }
}

// One frame's input samples and their converted values (x).
template <class C, int Channels>
struct FrameInput {
    typename C::Sample s[Channels];
    typename C::Input x[Channels];

    template <class... Base>
    static FrameInput read(const SharedStride& at, Base*... base) {
        return FrameInput{{at.at(base)...}, {C::convertInput(at.at(base))...}};
    }
};

// One channel of a plain call, with the high-pass and the low-pass where
// they are on.
template <BuildProfile P, Loop L, Format F, bool HighPass, bool LowPass>
[[gnu::flatten]] void runRichOneChannelPlain(typename Chain<P, L, F>::CallValues& cv, RichFrame& frame,
                                             std::int32_t numFrames, typename Chain<P, L, F>::Sample* in,
                                             typename Chain<P, L, F>::Sample* out, SharedStride at,
                                             GateCompState& state) {
    using C = Chain<P, L, F>;
    using R = RichSteps<P, L, F>;
    using Real = typename C::Real;
    using Input = FrameInput<C, 1>;
    cv.extra = &frame;
    kit::RichState& rs = frame.state;
    const Section<double> highPass = Section<double>::of(frame.values.highPass);
    const Section<double> lowPass = Section<double>::of(frame.values.lowPass);
    auto memory = KeyMemory<double>::load(rs.keyFilter);
    // No buffer shares a byte with the state block (plainCall): the block
    // held for the call (state_store.h), stored once at its end.
    HeldState block = HeldState::of(state);
    const auto keyOf = [&](const Input& f) {
        Real k = C::Ops::widen(f.x[0]);
        if constexpr (HighPass) k = biquad(highPass, memory.z[0][0], memory.z[0][1], k);
        if constexpr (LowPass) k = biquad(lowPass, memory.z[1][0], memory.z[1][1], k);
        return k;
    };
    // The frame read ahead (a filtered call) and its key.
    Input ahead{};
    Real aheadKey = 0.0;
    if constexpr (HighPass || LowPass) {
        ahead = Input::read(at, in);
        aheadKey = keyOf(ahead);
    }
    for (std::int32_t i = 0; i < numFrames; ++i) {
        Input f;
        Real k;
        if constexpr (HighPass || LowPass) {
            f = ahead;
            k = aheadKey;
            if (i + 1 < numFrames) {
                SharedStride next = at;
                next.advance();
                ahead = Input::read(next, in);
                aheadKey = keyOf(ahead);
            }
        } else {
            f = Input::read(at, in);
            k = keyOf(f);
        }
        const auto gains = C::runFrame(cv, R::detectorOf(k), block);
        const auto y = R::output(frame, f.s[0], f.x[0], gains.applied, k, 1.0, 0.0);
        C::updateGainMeter(gains.combined, block);
        at.at(out) = y;
        at.advance();
    }
    memory.store(rs.keyFilter);
    block.storeIn(state);
}

// The linked pair of a plain call: both channels' keys filtered side by
// side where a section is on.
template <BuildProfile P, Format F, bool HighPass, bool LowPass>
[[gnu::flatten]] void runRichPairPlain(typename Chain<P, Loop::StereoPair, F>::CallValues& cv, RichFrame& frame,
                                       std::int32_t numFrames, typename Chain<P, Loop::StereoPair, F>::Sample* in0,
                                       typename Chain<P, Loop::StereoPair, F>::Sample* in1,
                                       typename Chain<P, Loop::StereoPair, F>::Sample* out0,
                                       typename Chain<P, Loop::StereoPair, F>::Sample* out1, SharedStride at,
                                       GateCompState& state) {
    using C = Chain<P, Loop::StereoPair, F>;
    using R = RichSteps<P, Loop::StereoPair, F>;
    using Input = FrameInput<C, 2>;
    cv.extra = &frame;
    kit::RichState& rs = frame.state;
    const Section<KeyPair> highPass = Section<KeyPair>::of(frame.values.highPass);
    const Section<KeyPair> lowPass = Section<KeyPair>::of(frame.values.lowPass);
    auto both = KeyMemory<KeyPair>::load(rs.keyFilter);
    // As for one channel: the state block held for the call.
    HeldState block = HeldState::of(state);
    const auto keyOf = [&](const Input& f) {
        KeyPair k{C::Ops::widen(f.x[0]), C::Ops::widen(f.x[1])};
        if constexpr (HighPass) k = biquad(highPass, both.z[0][0], both.z[0][1], k);
        if constexpr (LowPass) k = biquad(lowPass, both.z[1][0], both.z[1][1], k);
        return k;
    };
    Input ahead{};
    KeyPair aheadKey{};
    if constexpr (HighPass || LowPass) {
        ahead = Input::read(at, in0, in1);
        aheadKey = keyOf(ahead);
    }
    for (std::int32_t i = 0; i < numFrames; ++i) {
        Input f;
        typename C::Real d;
        if constexpr (HighPass || LowPass) {
            f = ahead;
            d = R::louderOf(aheadKey);
            if (i + 1 < numFrames) {
                SharedStride next = at;
                next.advance();
                ahead = Input::read(next, in0, in1);
                aheadKey = keyOf(ahead);
            }
        } else {
            f = Input::read(at, in0, in1);
            d = R::louderOf(C::Ops::widen(f.x[0]), C::Ops::widen(f.x[1]));
        }
        // Key listen is off: the key is not heard.
        const auto gains = C::runFrame(cv, d, block);
        const auto y0 = R::output(frame, f.s[0], f.x[0], gains.applied, 0.0, 1.0, 0.0);
        const auto y1 = R::output(frame, f.s[1], f.x[1], gains.applied, 0.0, 1.0, 0.0);
        C::updateGainMeter(gains.combined, block);
        at.at(out0) = y0;
        at.at(out1) = y1;
        at.advance();
    }
    both.store(rs.keyFilter);
    block.storeIn(state);
}

}  // namespace gatecomp::dsp
