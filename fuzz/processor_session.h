// A host script played against the host kit's plugin processor (mono or a
// linked pair), with the checks of host_checks.h after every call.
#pragma once

#include <string>

#include "host_actions.h"

namespace gcfuzz {

// Loads every build this processor can run from `platformDir` and keeps it
// loaded for the life of the process: a processor of a case then only counts
// a library up and down, never maps an instrumented copy anew (libFuzzer
// keeps the coverage counters of a library it saw once).
void keepDeliverablesLoaded(const std::string& platformDir);

// `platformDir`: the deliverable directory the processor loads from.
void playOnProcessor(const HostScript& script, const std::string& platformDir);

}  // namespace gcfuzz
