#include "subjects.h"
#if defined(GATECOMP_BENCH_PLUGINS_CLAP)
#include "plugin_subjects.h"
#endif

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "latency_floor.h"
#include "peer.h"

namespace gcbench {

namespace {

struct Row {
    int line;
    const char* target;
    Isa isa;
};

// The build matrix: release line, target, instruction set.
constexpr Row kMatrix[] = {
    {3, "GENERIC_MULTI_CORE", Isa::Sse2}, {3, "ATHLON", Isa::Sse2},     {3, "ATHLON4", Isa::Sse2},
    {3, "PENTIUM4", Isa::Sse2},           {3, "GENERIC", Isa::Sse2},    {2, "PENTIUM4", Isa::Sse2},
    {2, "ATHLON4", Isa::X87Sse},          {2, "GENERIC", Isa::X87},     {2, "ATHLON", Isa::X87},
    {2, "GENERIC_MULTI_CORE", Isa::Sse2}, {1, "PENTIUM4", Isa::Sse2},   {1, "GENERIC", Isa::X87},
    {1, "K6", Isa::X87},                  {1, "ATHLON4", Isa::X87Sse},  {1, "PENTIUM3", Isa::X87Sse},
};

GateCompProcessFn entryPoint(void* library, const char* name, const std::string& path) {
    void* f = dlsym(library, name);
    if (!f) {
        std::fprintf(stderr, "%s has no %s\n", path.c_str(), name);
        std::exit(1);
    }
    return reinterpret_cast<GateCompProcessFn>(f);
}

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
        const std::string path = distDir + "/line" + std::to_string(r.line) + "/_ZV_" + r.target + ".so";
        // Kept loaded for the life of the program.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
            std::exit(1);
        }
        all.push_back(Subject{name, Kind::Deliverable, r.isa, entryPoint(library, "GuitarGateCompMproc", path),
                              entryPoint(library, "GuitarGateCompSproc", path)});
    }
    all.push_back(Subject{"floor", Kind::Floor, Isa::Sse2, floorMono, floorStereo});
#if defined(GATECOMP_BENCH_PEER)
    const PeerEntryPoints computed = peerComputedCurve(), table = peerTableCurve();
    all.push_back(Subject{"peer", Kind::Peer, Isa::Sse2, computed.mono, computed.stereo});
    all.push_back(Subject{"peer_table", Kind::Peer, Isa::Sse2, table.mono, table.stereo});
#endif
#if defined(GATECOMP_BENCH_LV2)
    for (Lv2Subject& p : loadLv2Subjects(GATECOMP_BENCH_LV2)) {
        all.push_back(Subject{p.name, p.ours ? Kind::Lv2Own : Kind::Lv2Peer, Isa::Sse2, nullptr, nullptr,
                              std::move(p.mono), std::move(p.stereo), p.chain});
    }
#endif
#if defined(GATECOMP_BENCH_PLUGINS_CLAP)
    // Our CLAP and VST3 plugins beside our LV2 plugin, in the same tables.
    for (Lv2Subject& p : loadPluginSubjects(GATECOMP_BENCH_PLUGINS_CLAP, GATECOMP_BENCH_PLUGINS_VST3)) {
        all.push_back(Subject{p.name, Kind::Lv2Own, Isa::Sse2, nullptr, nullptr, std::move(p.mono),
                              std::move(p.stereo), p.chain});
    }
#endif
    return all;
}

}  // namespace gcbench
