// The Faust peer (peer.dsp, compiled to C++ at build time) behind the
// library's calling convention, so that the benchmark drives it as it drives
// a deliverable. Its state lives in its own Faust object, not in the state
// block; 16-bit blocks are converted to float and back around it, as a host
// does for a float-only processor.
#pragma once

#include "gatecomp/gatecomp.h"

namespace gcbench {

struct PeerEntryPoints {
    GateCompProcessFn mono;
    GateCompProcessFn stereo;
};

// The curve in decibels, computed every frame.
PeerEntryPoints peerComputedCurve();
// The curve looked up in a table.
PeerEntryPoints peerTableCurve();

}  // namespace gcbench
