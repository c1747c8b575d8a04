// Stores to the fields of the state block.
#pragma once

#include "gatecomp/gatecomp.h"

namespace gatecomp::dsp {

// A state field's new value. The empty asm keeps each field a store of its
// own: merged with its neighbour into one wider store, it could not be
// forwarded to the next frame's load of the field, which would then wait for
// the store to complete. No instruction is emitted.
inline void storeField(float& field, float v) {
    field = v;
    asm("" : "+m"(field));
}

// A new value rounded to float by the store itself; the frame goes on with
// the unrounded value, so nothing is read back.
template <class Real>
void store(float& field, Real v) {
    storeField(field, static_cast<float>(v));
}

// A field of a state block that a frame loop holds in a local copy for a
// call, where no buffer of the call shares a byte with the block (so no
// sample can reach the state a later frame reads): the same float the
// block's field would hold, which the compiler may keep in a register from
// one frame to the next instead of storing and reading it once a frame.
struct HeldField {
    float value;
    operator float() const { return value; }
};

inline void storeField(HeldField& field, float v) { field.value = v; }

template <class Real>
void store(HeldField& field, Real v) {
    storeField(field, static_cast<float>(v));
}

// The state block's fields, held (the chain's steps take either).
struct HeldState {
    HeldField inputPeak, envelope, envelopePeak, compGain, gateGain, gainMeter;

    static HeldState of(const GateCompState& s) {
        return HeldState{{s.inputPeak}, {s.envelope}, {s.envelopePeak}, {s.compGain}, {s.gateGain}, {s.gainMeter}};
    }
    void storeIn(GateCompState& s) const {
        s.inputPeak = inputPeak;
        s.envelope = envelope;
        s.envelopePeak = envelopePeak;
        s.compGain = compGain;
        s.gateGain = gateGain;
        s.gainMeter = gainMeter;
    }
};

}  // namespace gatecomp::dsp
