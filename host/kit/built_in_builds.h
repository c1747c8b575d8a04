// The builds compiled into a program instead of loaded, where no deliverable
// can be loaded (64-bit Windows, ARM Linux): two builds of release line 3,
// GENERIC_MULTI_CORE and PENTIUM4, compiled from the deliverables' sources
// with their rows' flags under names of their own (cmake/built_in_builds.cmake).
// The build is picked by the rule that picks a deliverable (kit::pickBuild),
// so every platform runs the build an x86_64 Linux host would load.
#pragma once

#include <optional>

#include "gatecomp/plugin_processor.h"

namespace gatecomp::kit {

// The entry points of a compiled-in build; empty for a build that is not.
std::optional<EntryPoints> builtInEntryPoints(const BuildInfo& build) noexcept;

// The compiled-in build for this processor: pickBuild's choice where it is
// compiled in, otherwise PENTIUM4 where this processor runs it; empty where
// it runs neither.
std::optional<EntryPoints> builtInBuildForThisProcessor() noexcept;

}  // namespace gatecomp::kit
