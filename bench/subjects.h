// What the benchmark times: every deliverable of this platform, loaded from
// its dist directory with the host kit, as a host loads it, and the two
// references (the latency floor and the Faust peer), all behind the same
// calling convention; on x86_64-linux also LV2 plugins (ours and the peers
// packaged by Debian), run through their run() on float blocks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gatecomp/gatecomp.h"
#include "lv2_subjects.h"

namespace gcbench {

enum class Kind { Deliverable, Floor, Peer, Lv2Own, Lv2Peer };
enum class Isa { X87, X87Sse, Sse2 };

std::string isaName(Isa isa);

struct Subject {
    std::string name;  // "line3_PENTIUM4", "floor", "peer", "peer_table"
    Kind kind;
    Isa isa;
    GateCompProcessFn mono;    // one channel
    GateCompProcessFn stereo;  // a linked pair
    // LV2 subjects only (Float32 blocks): the plugins run for one channel and
    // for a pair, and whether they do the whole job (a gate and a compressor).
    std::shared_ptr<Lv2Chain> lv2Mono = nullptr, lv2Stereo = nullptr;
    bool wholeJob = true;
    PluginConfig config = PluginConfig::Defaults;  // our plugins: which control values

    bool isLv2() const { return kind == Kind::Lv2Own || kind == Kind::Lv2Peer; }
};

// The deliverables in the order of the build matrix, then the references,
// then the plugins that could be loaded; the peers that could not go to
// `absent` (and a note to standard error). Exits with a message naming the
// subject and the reason if one of ours cannot be loaded or run: a
// deliverable, or on x86_64-linux our LV2, CLAP or VST3 plugin, mono or
// stereo.
// `pluginDirs` may name other folders for our plugins than this build's.
struct PluginDirs {
    std::string lv2Bundles, clap, vst3;  // empty: this build's
};
std::vector<Subject> loadSubjects(const std::string& distDir, const PluginDirs& pluginDirs, std::vector<Absent>& absent);

}  // namespace gcbench
