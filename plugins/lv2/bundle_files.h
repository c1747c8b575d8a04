// The texts of the bundle's generated Turtle files.
#pragma once

#include <string>

namespace gatecomp::lv2 {

// gatecomp.ttl: both plugins with their ports, the input controls made from
// the host kit's control table. Throws std::invalid_argument for a control
// whose unit has no LV2 unit.
std::string pluginDescription(int minorVersion, int microVersion);

// presets.ttl: one pset:Preset per preset of the host kit and plugin.
std::string presetsDescription();

// What the manifest adds after the plugins: the presets.
std::string presetManifestEntries();

}  // namespace gatecomp::lv2
