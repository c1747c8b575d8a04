// Presets: named settings for the uses guitarists ask for most. The gatecomp
// tool (`gatecomp process --preset NAME`, `gatecomp presets`) and the LV2
// bundle's presets are both made from this one table.
//
// C++20, part of the host kit (gatecomp_host_kit).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "gatecomp/host_kit.h"
#include "gatecomp/rich_chain.h"

namespace gatecomp::kit {

struct Preset {
    std::string_view name;         // "tight-gate": short, for command lines
    std::string_view label;        // "Tight high-gain gate": what a plugin host shows
    std::string_view description;  // one sentence on what it is for
    // Sample rate and curve size are left at their defaults. Every value is
    // exactly representable as a float, so a plugin control carrying it gives
    // the same parameters as the double here.
    RichSettings settings;
};

std::span<const Preset> allPresets() noexcept;
// The preset of a name, without regard to case ("Tight-Gate" is tight-gate);
// nullptr when there is none.
const Preset* findPreset(std::string_view name) noexcept;
// "tight-gate, clean-compressor, ...", for error messages.
std::string presetNames();

}  // namespace gatecomp::kit
