// A host script played against the LV2 plugins' entry points (the
// LV2_Descriptor of plugins/lv2/plugin.cpp, compiled into the fuzzer), as an LV2
// host drives them: every port connected to memory of its own (the side-chain
// key only when the script connects it: those ports are connectionOptional),
// control ports written between blocks, the meters read after them. The
// plugin has no state extension: a restore writes every control port back to
// its saved value. A new sample rate is a new instance, as in LV2.
#pragma once

#include <string>

#include "host_actions.h"

namespace gcfuzz {

// `bundlePath`: a directory with the deliverables in deliverables/line<N>/.
void playOnLv2(const HostScript& script, const std::string& bundlePath);

}  // namespace gcfuzz
