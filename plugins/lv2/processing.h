// Where the LV2 plugins get their processing: the host kit's plugin
// processor over the build suited to this processor. On x86_64 Linux the
// bundle carries the platform's deliverables in deliverables/line<N>/ and the
// processor loads the one the kit picks. On ARM Linux there is no
// deliverable to load: the ARM build (arm/plugins.cmake) defines
// GATECOMP_LV2_BUILT_IN_PROCESSING and links the builds compiled into the
// plugin from the deliverables' sources (host/kit/built_in_builds.h), picked
// by the same rule.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "gatecomp/plugin_processor.h"
#ifdef GATECOMP_LV2_BUILT_IN_PROCESSING
#include "host/kit/built_in_builds.h"
#endif

namespace gatecomp::lv2 {

// `bundleDir` ends with '/'. Throws where this processor runs no build.
inline kit::PluginProcessor makeProcessor(kit::Channels channels, const std::string& bundleDir) {
#ifdef GATECOMP_LV2_BUILT_IN_PROCESSING
    (void)bundleDir;
    if (const std::optional<kit::EntryPoints> build = kit::builtInBuildForThisProcessor()) {
        return kit::PluginProcessor(channels, *build);
    }
    throw std::runtime_error("no compiled-in build runs on this processor");
#else
    return kit::PluginProcessor(channels, bundleDir + "deliverables");
#endif
}

}  // namespace gatecomp::lv2
