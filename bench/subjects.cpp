/*
 * Builds the list of everything the benchmark times. Each row of the build matrix is loaded from
 * the dist directory and contributes its mono and stereo entry points; the floor follows, then the
 * peers and plugins whose macros are defined. A subject is run either through its two function
 * pointers or, for plugins, through its chain objects, and the pair it does not use stays null.
 */
#include "subjects.h"
#if defined(GATECOMP_BENCH_PLUGINS_CLAP)
#include "plugin_subjects.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "gatecomp/host_kit.h"
#include "latency_floor.h"
#include "module/build_profile.h"
#include "peer.h"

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

std::vector<Subject> loadSubjects(const std::string& distDir) {
    std::vector<Subject> all;
    for (const Row& r : kMatrix) {
        const std::string name = "line" + std::to_string(r.line) + "_" + r.target;
        // Kept loaded for the life of the program.
        static std::deque<gatecomp::kit::Deliverable> libraries;
        try {
            // Appending to a deque leaves the earlier elements in place, so libraries already
            // loaded are not moved while later ones are added.
            libraries.push_back(gatecomp::kit::Deliverable::load(distDir, *gatecomp::kit::findBuild(r.line, r.target)));
        } catch (const gatecomp::kit::LoadError& e) {
            // One build that fails to load ends the program, so a returned list holds the whole
            // matrix.
            std::fprintf(stderr, "%s\n", e.what());
            std::exit(1);
        }
        all.push_back(Subject{name, Kind::Deliverable, r.isa, libraries.back().mono(), libraries.back().stereo()});
    }
    all.push_back(Subject{"floor", Kind::Floor, Isa::Sse2, floorMono, floorStereo});
#if defined(GATECOMP_BENCH_PEER)
    const PeerEntryPoints computed = peerComputedCurve(), table = peerTableCurve();
    all.push_back(Subject{"peer", Kind::Peer, Isa::Sse2, computed.mono, computed.stereo});
    all.push_back(Subject{"peer_table", Kind::Peer, Isa::Sse2, table.mono, table.stereo});
#endif
#if defined(GATECOMP_BENCH_LV2)
    for (Lv2Subject& p : loadLv2Subjects(GATECOMP_BENCH_LV2)) {
        // Both function pointers are null here, so callers must test isLv2() before calling mono
        // or stereo.
        all.push_back(Subject{p.name, p.ours ? Kind::Lv2Own : Kind::Lv2Peer, Isa::Sse2, nullptr, nullptr,
                              std::move(p.mono), std::move(p.stereo), p.chain});
    }
#endif
#if defined(GATECOMP_BENCH_PLUGINS_CLAP)
    // Our CLAP and VST3 plugins beside our LV2 plugin, in the same tables.
    for (Lv2Subject& p : loadPluginSubjects(GATECOMP_BENCH_PLUGINS_CLAP, GATECOMP_BENCH_PLUGINS_VST3)) {
        // CLAP and VST3 plugins also get Lv2Own, which makes isLv2() true for them; only the name
        // tells them from the LV2 plugin.
        all.push_back(Subject{p.name, Kind::Lv2Own, Isa::Sse2, nullptr, nullptr, std::move(p.mono),
                              std::move(p.stereo), p.chain});
    }
#endif
    return all;
}

}  // namespace gcbench
