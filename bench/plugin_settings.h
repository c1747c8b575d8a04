// The control values our plugins are timed with, in every format: every
// plugin control of the kit's table, so that no format runs another job
// through a default of its own (the LV2 plugins' controls added since
// release 1.1 default to the sound of that release, a new CLAP or VST3
// instance to the table's). Two configurations: the benchmark's settings
// (settings.h) with every other control at the table's default, and the
// same with the richer chain's gate and key steps busy.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gcbench {

enum class PluginConfig {
    Defaults,  // settings.h, the table's defaults for the rest
    Busy,      // and hysteresis 6 dB, hold 50 ms, key high-pass 100 Hz and low-pass 5 kHz on
};
inline constexpr PluginConfig kPluginConfigs[] = {PluginConfig::Defaults, PluginConfig::Busy};

// What a subject's name gets for its configuration: "" or "_busy".
std::string configSuffix(PluginConfig config);
// "defaults" or "busy".
const char* configName(PluginConfig config);

struct PluginSetting {
    std::size_t control;  // the row in the control table
    const char* symbol;
    double value;  // in the control's units
};
// Every plugin control, in the table's order, at its value in `config`.
std::vector<PluginSetting> ownPluginSettings(PluginConfig config);

}  // namespace gcbench
