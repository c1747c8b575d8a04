#include "subjects.h"
#if defined(GATECOMP_BENCH_PLUGINS_CLAP)
#include "plugin_subjects.h"
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>

#include "gatecomp/host_kit.h"
#include "latency_floor.h"
#include "module/build_profile.h"
#include "peer.h"
#include "signals.h"

namespace gcbench {

namespace {

Isa isaOf(gatecomp::InstructionSet isa) {
    switch (isa) {
        case gatecomp::InstructionSet::X87: return Isa::X87;
        case gatecomp::InstructionSet::X87Sse: return Isa::X87Sse;
        case gatecomp::InstructionSet::Sse2: return Isa::Sse2;
    }
    return Isa::Sse2;
}

struct Row {
    int line;
    const char* target;
    Isa isa;
};

// The build matrix: release line, target, instruction set.
#define GATECOMP_BENCH_ROW(line, target, isa, fpMode, guards, stereo, nan) \
    {line, #target, isaOf(gatecomp::InstructionSet::isa)},
// Only the first three columns of a row survive: the line, the target as a string and the
// instruction set translated by isaOf.
const Row kMatrix[] = {GATECOMP_BUILD_ROWS(GATECOMP_BENCH_ROW)};
#undef GATECOMP_BENCH_ROW

}  // namespace

std::string isaName(Isa isa) {
    switch (isa) {
        case Isa::X87: return "x87";
        case Isa::X87Sse: return "x87+SSE";
        case Isa::Sse2: return "SSE2";
    }
    return "";
}

namespace {

// A plugin subject's first output for 16 blocks of 256 frames of the sine,
// from the state it was loaded in, per channel (mono: the left alone).
struct FirstOutput {
    std::vector<float> channel[2];
};
FirstOutput firstOutput(const Subject& s, int channels) {
    static const Signal input = sine();
    constexpr std::int32_t kBlock = 256, kBlocks = 16;
    FirstOutput out;
    for (auto& v : out.channel) v.assign(static_cast<std::size_t>(kBlock * kBlocks), 0.0f);
    Lv2Chain& chain = *(channels == 1 ? s.lv2Mono : s.lv2Stereo);
    for (std::int32_t b = 0; b < kBlocks; ++b) {
        const std::size_t at = static_cast<std::size_t>(b * kBlock);
        const float* in[2] = {input.left.data() + at, input.right.data() + at};
        float* o[2] = {out.channel[0].data() + at, out.channel[1].data() + at};
        chain.run(kBlock, in, o);
    }
    return out;
}

// Our plugins must process the sine (finite output, not silence), and every
// format must give what our LV2 plugin in the same configuration gives,
// sample for sample, since the same processor runs underneath: each in
// `absent` with the reason if not. The formats hand the settings over
// differently before the first block (LV2 control ports, CLAP events in an
// empty block, VST3 changes with a frame of silence), which moves the first
// few hundred frames of a fresh instance; from the second half of the check's
// 4096 frames on they must agree. The busy configuration must sound other
// than the defaults (its settings taken), in each channel.
void checkOwnPlugins(const std::vector<Subject>& all, std::vector<Absent>& absent) {
    for (int channels : {1, 2}) {
        const std::string label = channels == 1 ? "the mono plugin's output" : "the stereo plugin's output";
        std::map<PluginConfig, FirstOutput> reference;  // lv2_gatecomp's in each configuration
        for (const Subject& s : all) {
            if (s.kind != Kind::Lv2Own) continue;
            const FirstOutput out = firstOutput(s, channels);
            const std::string lv2 = "lv2_gatecomp" + configSuffix(s.config);
            std::string why;
            bool sound = false;
            for (int c = 0; c < channels; ++c) {
                for (float v : out.channel[c]) {
                    if (!std::isfinite(v)) why = label + " is not finite";
                    sound = sound || v != 0.0f;
                }
            }
            if (!sound) why = label + " is silence";
            if (why.empty() && s.name == lv2) {
                const auto defaults = reference.find(PluginConfig::Defaults);
                const bool compare = s.config != PluginConfig::Defaults && defaults != reference.end();
                for (int c = 0; compare && why.empty() && c < channels; ++c) {
                    if (out.channel[c] == defaults->second.channel[c])
                        why = label + " is the same as lv2_gatecomp's: the " + configName(s.config) +
                              " settings change nothing" + (channels == 2 ? (c == 0 ? " (left)" : " (right)") : "");
                }
                if (why.empty()) reference[s.config] = out;
            }
            const auto theirs = reference.find(s.config);
            for (int c = 0; why.empty() && theirs != reference.end() && c < channels; ++c) {
                const std::vector<float>& mine = out.channel[c];
                const std::vector<float>& ref = theirs->second.channel[c];
                for (std::size_t i = mine.size() / 2; i < mine.size() && why.empty(); ++i) {
                    if (mine[i] != ref[i] && !(std::isnan(mine[i]) && std::isnan(ref[i])))
                        why = label + " differs from " + lv2 + "'s at frame " + std::to_string(i) + " of the sine" +
                              (channels == 2 ? (c == 0 ? " (left)" : " (right)") : "");
                }
            }
            if (!why.empty()) absent.push_back({s.name, true, why});
        }
    }
}

}  // namespace

std::vector<Subject> loadSubjects(const std::string& distDir, [[maybe_unused]] const PluginDirs& pluginDirs,
                                  std::vector<Absent>& absent) {
    [[maybe_unused]] auto either = [](const std::string& given, const char* built) { return given.empty() ? std::string(built) : given; };
    std::vector<Subject> all;
    for (const Row& r : kMatrix) {
        const std::string name = "line" + std::to_string(r.line) + "_" + r.target;
        // Kept loaded for the life of the program.
        static std::deque<gatecomp::kit::Deliverable> libraries;
        try {
            libraries.push_back(gatecomp::kit::Deliverable::load(distDir, *gatecomp::kit::findBuild(r.line, r.target)));
        } catch (const gatecomp::kit::LoadError& e) {
            std::fprintf(stderr, "gatecomp_bench: error: %s cannot be timed: %s\n", name.c_str(), e.what());
            std::exit(1);
        }
        all.push_back(Subject{name, Kind::Deliverable, r.isa, libraries.back().mono(), libraries.back().stereo()});
    }
    all.push_back(Subject{"floor", Kind::Floor, Isa::Sse2, floorMono, floorStereo});
#if defined(GATECOMP_BENCH_PEER)
    const PeerEntryPoints computed = peerComputedCurve(), table = peerTableCurve();
    all.push_back(Subject{"peer", Kind::Peer, Isa::Sse2, computed.mono, computed.stereo});
    all.push_back(Subject{"peer_table", Kind::Peer, Isa::Sse2, table.mono, table.stereo});
#else
    for (const char* name : {"peer", "peer_table"}) absent.push_back({name, false, "built without faust"});
#endif
    // The plugins are 64-bit: the 32-bit program times none.
    [[maybe_unused]] const bool withPlugins = std::string(GATECOMP_BENCH_PLATFORM) == "x86_64-linux";
#if defined(GATECOMP_BENCH_LV2)
    for (Lv2Subject& p : loadLv2Subjects(either(pluginDirs.lv2Bundles, GATECOMP_BENCH_LV2), absent)) {
        all.push_back(Subject{p.name, p.ours ? Kind::Lv2Own : Kind::Lv2Peer, Isa::Sse2, nullptr, nullptr,
                              std::move(p.mono), std::move(p.stereo), p.chain, p.config});
    }
#else
    if (withPlugins) {
        for (PluginConfig config : kPluginConfigs)
            absent.push_back({"lv2_gatecomp" + configSuffix(config), true, "this program was built without lilv (liblilv-dev)"});
    }
#endif
#if defined(GATECOMP_BENCH_PLUGINS_CLAP)
    // Our CLAP and VST3 plugins beside our LV2 plugin, in the same tables.
    for (Lv2Subject& p : loadPluginSubjects(either(pluginDirs.clap, GATECOMP_BENCH_PLUGINS_CLAP),
                                                 either(pluginDirs.vst3, GATECOMP_BENCH_PLUGINS_VST3), absent)) {
        all.push_back(Subject{p.name, Kind::Lv2Own, Isa::Sse2, nullptr, nullptr, std::move(p.mono),
                              std::move(p.stereo), p.chain, p.config});
    }
#else
    if (withPlugins) {
        for (const char* format : {"clap_gatecomp", "vst3_gatecomp"}) {
            for (PluginConfig config : kPluginConfigs)
                absent.push_back({format + configSuffix(config), true,
                                  "this program was built without our CLAP and VST3 plugins (or without lilv)"});
        }
    }
#endif
    // Our plugins, checked before any is timed (lv2_gatecomp and
    // lv2_gatecomp_busy come first).
    checkOwnPlugins(all, absent);
    bool ownAbsent = false;
    for (const Absent& a : absent) {
        if (a.ours) {
            std::fprintf(stderr, "gatecomp_bench: error: %s cannot be timed: %s\n", a.name.c_str(), a.why.c_str());
            ownAbsent = true;
        } else {
            std::fprintf(stderr, "(%s absent: %s)\n", a.name.c_str(), a.why.c_str());
        }
    }
    if (ownAbsent) std::exit(1);
    return all;
}

}  // namespace gcbench
