// The calling thread's floating-point control state around one call, and
// what each build's policy lets a call leave behind in it.
#pragma once

#include <cstdint>

#include "deliverables.h"
#include "fp_control.h"

namespace gcfuzz {

struct ControlRegisters {
    std::uint32_t mxcsr;
    std::uint16_t x87;
    bool operator==(const ControlRegisters&) const = default;
};

// Runs `call` with the thread's registers set to `entry`, returns what the
// call left in them, and gives the harness its own registers back.
template <class Call>
ControlRegisters runUnder(ControlRegisters entry, Call&& call) {
    const ControlRegisters own{gctest::mxcsr(), gctest::x87ControlWord()};
    gctest::setX87ControlWord(entry.x87);
    gctest::setMxcsr(entry.mxcsr);
    call();
    const ControlRegisters after{gctest::mxcsr(), gctest::x87ControlWord()};
    gctest::setMxcsr(own.mxcsr);
    gctest::setX87ControlWord(own.x87);
    return after;
}

// The x87 control word always comes back unchanged. The SSE register comes
// back bit for bit from builds that save and restore it whole; builds that
// restore only FTZ and DAZ, or leave the register alone, may add exception
// flags raised by their arithmetic, and change nothing else. A call that
// processes nothing raises no flag in any build.
inline bool leftAsPolicyAllows(gctest::Policy policy, bool processed, ControlRegisters before,
                               ControlRegisters after) {
    if (after.x87 != before.x87) return false;
    const std::uint32_t flags = gctest::kExceptionFlags;
    switch (policy) {
        case gctest::Policy::FlushProbedDaz:
        case gctest::Policy::FlushOnly:
            return after.mxcsr == before.mxcsr;
        case gctest::Policy::FlushBoth:
        case gctest::Policy::Untouched:
            if (!processed) return after.mxcsr == before.mxcsr;
            return (after.mxcsr & ~flags) == (before.mxcsr & ~flags) &&
                   (after.mxcsr & before.mxcsr & flags) == (before.mxcsr & flags);
    }
    return false;
}

}  // namespace gcfuzz
