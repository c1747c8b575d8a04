// Where a plugin gets its processing: the host kit's plugin processor over
// the build suited to this processor. On Linux it is loaded from the
// deliverables that travel with the plugin (loaded_processing.cpp); on 64-bit
// Windows, where no deliverable can be loaded by a 64-bit process, it is one
// of the builds compiled into the plugin (built_in_processing.cpp).
#pragma once

#include <optional>

#include "gatecomp/plugin_processor.h"

namespace gatecomp::plugins {

// Never throws; empty when there is no build this processor can run.
std::optional<kit::PluginProcessor> makeProcessor(kit::Channels channels) noexcept;

}  // namespace gatecomp::plugins
