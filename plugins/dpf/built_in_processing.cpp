// Where no deliverable can be loaded (a 64-bit Windows process cannot load
// the 32-bit Windows deliverables; ARM Linux has none), the processing is
// compiled into the plugin, from the deliverables' sources with their flags,
// as two builds of release line 3 (host/kit/built_in_builds.h). The build is
// picked by the rule the x86_64 Linux plugins use to pick a deliverable
// (kit::pickBuild), so every platform runs the same build, and the kit's
// plugin processor runs it (and the kit's richer chain over its arithmetic,
// where it is the build that chain runs).
#include <exception>

#include "host/kit/built_in_builds.h"
#include "processing_source.h"

namespace gatecomp::plugins {

std::optional<kit::PluginProcessor> makeProcessor(kit::Channels channels) noexcept {
    try {
        if (const std::optional<kit::EntryPoints> build = kit::builtInBuildForThisProcessor()) {
            return kit::PluginProcessor(channels, *build);
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace gatecomp::plugins
