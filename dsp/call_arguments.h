// What both entry points read before any argument check: all thirteen
// parameter words and the curve pointer.
#pragma once

#include "gatecomp/gatecomp.h"

namespace gatecomp::dsp {

struct CallArguments {
    GateCompParams params;
    const float* curve;
};

inline CallArguments readCallArguments(const GateCompParams* params, const float* const* curveTable) {
    CallArguments a{*params, *curveTable};
    // The copy is made here, before the checks, even if a call then processes
    // nothing: the host may switch the curve pointer between any two calls.
    asm volatile("" : "+m"(a));
    return a;
}

}  // namespace gatecomp::dsp
