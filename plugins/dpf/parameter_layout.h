// The order of the CLAP and VST3 plugins' parameters: the library's plugin
// controls of the kit's control table (a parameter's index is its row
// there), then the kit's meters as output parameters, then the richer
// chain's controls (their rows follow the library's in the table), then the
// gate level meter of release 1.2, so that the parameters of earlier
// releases keep their indices. Shared by the plugin and the programs that
// drive it as a host does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gatecomp/controls.h"
#include "gatecomp/plugin_processor.h"

namespace gatecomp::plugins {

inline constexpr std::uint32_t kLibraryControls = static_cast<std::uint32_t>(kit::kPluginControlCount);
inline constexpr std::uint32_t kKitMeters = static_cast<std::uint32_t>(kit::kMeterCount);
inline constexpr std::uint32_t kRichControls = static_cast<std::uint32_t>(kit::kRichPluginControlCount);
// The meters after the richer chain's controls: the gate level.
inline constexpr std::uint32_t kLaterMeters = 1;
inline constexpr std::uint32_t kParameterCount = kLibraryControls + kKitMeters + kRichControls + kLaterMeters;

// The row of the control table a parameter sets; kit::kAllPluginControlCount
// for a meter.
constexpr std::size_t controlOf(std::uint32_t parameter) noexcept {
    if (parameter < kLibraryControls) return parameter;
    if (parameter < kLibraryControls + kKitMeters) return kit::kAllPluginControlCount;
    if (parameter < kLibraryControls + kKitMeters + kRichControls) return parameter - kKitMeters;
    return kit::kAllPluginControlCount;
}

// The parameter of a plugin control (its row in the control table).
constexpr std::uint32_t parameterOf(std::size_t control) noexcept {
    const auto row = static_cast<std::uint32_t>(control);
    return row < kLibraryControls ? row : row + kKitMeters;
}

// A meter parameter's place in the meters' order (the kit's meters, then the
// gate level), which is kit::MeterLevels' order.
constexpr std::size_t meterOf(std::uint32_t parameter) noexcept {
    return parameter < kLibraryControls + kKitMeters ? parameter - kLibraryControls
                                                     : kKitMeters + (parameter - kLibraryControls - kKitMeters - kRichControls);
}

}  // namespace gatecomp::plugins
