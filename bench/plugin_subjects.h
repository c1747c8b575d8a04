// Our CLAP and VST3 plugins timed through their own processing calls
// (clap_plugin.process, IAudioProcessor::process) as a host calls them, with
// the settings our LV2 plugin gets (plugin_settings.h), behind the same
// one-call interface as the LV2 chains.
#pragma once

#include <string>
#include <vector>

#include "lv2_subjects.h"

namespace gcbench {

// "clap_gatecomp" from CLAP_DIR/gatecomp-{mono,stereo}.clap and
// "vst3_gatecomp" from VST3_DIR/gatecomp-{mono,stereo}.vst3, each in every
// configuration ("clap_gatecomp_busy", ...); a format that cannot be loaded
// goes to `absent` instead, with the reason.
std::vector<Lv2Subject> loadPluginSubjects(const std::string& clapDir, const std::string& vst3Dir,
                                           std::vector<Absent>& absent);

}  // namespace gcbench
