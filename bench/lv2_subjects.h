// LV2 plugins timed through their run() as a host runs them: our own bundle's
// plugins and the gate and compressor plugins packaged by Debian, each chain
// of plugins behind one call that processes a block of float samples.
#pragma once

#include <cstddef>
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

// A subject that cannot be timed: ours (the run fails) or a peer (named in
// the tables as absent), and why.
struct Absent {
    std::string name;
    bool ours;
    std::string why;
};

// Every control of our plugins (the kit's plugin controls, in the table's
// order) and its value in the control's units: the settings of settings.h
// where the control is one of them, the table's default otherwise. Every
// format gets every value, so that none runs another job through a default
// of its own (the LV2 plugins' controls added since release 1.1 default to
// the sound of that release, a new CLAP or VST3 instance to the table's).
struct PluginSetting {
    std::size_t control;  // the row in the control table
    const char* symbol;
    double value;
};
std::vector<PluginSetting> ownPluginSettings();

// Our bundle's plugins from `ownBundleDir` (a folder holding gatecomp.lv2),
// then every peer whose plugins are installed and run. Each row that cannot
// be loaded or run (mono or stereo) goes to `absent` instead, with the reason.
std::vector<Lv2Subject> loadLv2Subjects(const std::string& ownBundleDir, std::vector<Absent>& absent);

}  // namespace gcbench
