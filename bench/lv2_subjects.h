// LV2 plugins timed through their run() as a host runs them: our own bundle's
// plugins and the gate and compressor plugins packaged by Debian, each chain
// of plugins behind one call that processes a block of float samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin_settings.h"

namespace gcbench {

// One or more LV2 plugin instances run one after another on a block; the
// second and later ones process the output of the one before.
class Lv2Chain {
public:
    virtual ~Lv2Chain() = default;
    // Channels 1 or 2; in[1] and out[1] are used only for 2. At most
    // kMaxBlock frames.
    virtual void run(std::int32_t frames, const float* const* in, float* const* out) = 0;

    static constexpr std::int32_t kMaxBlock = 4096;
};

struct Lv2Subject {
    std::string name;  // "lv2_gatecomp", "lsp_gate+compressor", ...
    bool chain;        // a gate and a compressor, the whole job
    bool ours;
    std::shared_ptr<Lv2Chain> mono, stereo;
    PluginConfig config = PluginConfig::Defaults;  // ours: the controls' values
};

// A subject that cannot be timed: ours (the run fails) or a peer (named in
// the tables as absent), and why.
struct Absent {
    std::string name;
    bool ours;
    std::string why;
};

// Our bundle's plugins from `ownBundleDir` (a folder holding gatecomp.lv2)
// in each configuration ("lv2_gatecomp", "lv2_gatecomp_busy"), then every
// peer whose plugins are installed and run. Each row that cannot be loaded or
// run (mono or stereo) goes to `absent` instead, with the reason.
std::vector<Lv2Subject> loadLv2Subjects(const std::string& ownBundleDir, std::vector<Absent>& absent);

}  // namespace gcbench
