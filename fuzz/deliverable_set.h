// The deliverables a fuzz target calls (every build of the build matrix), loaded once from one
// directory: the shipped ones of this platform, or instrumented copies built
// from the same sources. GATECOMP_FUZZ_DELIVERABLES in the environment names
// another directory of the same layout (line<N>/_ZV_<TARGET>.so).
#pragma once

#include <string>
#include <vector>

#include "deliverables.h"

namespace gcfuzz {

struct LoadedDeliverable {
    const gctest::Deliverable* build;
    GateCompProcessFn mono;
    GateCompProcessFn stereo;
};

// Loaded at the first call and kept for the life of the process; a missing
// deliverable ends the process with a message.
const std::vector<LoadedDeliverable>& loadedDeliverables();

// Where they were loaded from.
std::string deliverablesDirectory();

}  // namespace gcfuzz
