// LV2 plugins timed through their run() as a host runs them: our own bundle's
// plugins and the gate and compressor plugins packaged by Debian, each chain
// of plugins behind one call that processes a block of float samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
};

// The settings of settings.h as our plugins' control values, by symbol (the
// same in every format).
struct PluginSetting {
    const char* symbol;
    float value;
};
std::vector<PluginSetting> ownPluginSettings();

// Our bundle's plugins from `ownBundleDir` (a folder holding gatecomp.lv2),
// then every peer whose plugins are installed. A peer that is missing is left
// out with a note on standard error.
std::vector<Lv2Subject> loadLv2Subjects(const std::string& ownBundleDir);

}  // namespace gcbench
