// Stores to the fields of the state block.
#pragma once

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

}  // namespace gatecomp::dsp
