#include "deliverables.h"

#include <filesystem>
#include <map>
#include <stdexcept>

#include "platform.h"

namespace gctest {

namespace {
using enum Isa;
using enum Policy;
using enum StereoGate;
}  // namespace

const std::vector<Deliverable>& deliverables() {
    static const std::vector<Deliverable> all{
        // line target                isa     policy          guards stereo gate
        {3, "GENERIC_MULTI_CORE", Sse2, FlushBoth, false, Envelope},
        {3, "ATHLON", Sse2, Untouched, true, EnvelopePlusTwiceGuard},
        {3, "ATHLON4", Sse2, FlushOnly, true, EnvelopePlusTwiceGuard},
        {3, "PENTIUM4", Sse2, FlushProbedDaz, true, EnvelopePlusTwiceGuard},
        {3, "GENERIC", Sse2, Untouched, true, EnvelopePlusTwiceGuard},
        {2, "PENTIUM4", Sse2, FlushProbedDaz, true, EnvelopePlusTwiceGuard},
        {2, "ATHLON4", X87Sse, FlushOnly, true, EnvelopePlusTwiceGuard},
        {2, "GENERIC", X87, Untouched, true, GuardedPlusGuard},
        {2, "ATHLON", X87, Untouched, true, GuardedPlusGuard},
        {2, "GENERIC_MULTI_CORE", Sse2, FlushBoth, false, Envelope},
        {1, "PENTIUM4", Sse2, FlushProbedDaz, true, GuardedPlusGuard},
        {1, "GENERIC", X87, Untouched, true, GuardedPlusGuard},
        {1, "K6", X87, Untouched, true, GuardedPlusGuard},
        {1, "ATHLON4", X87Sse, FlushOnly, true, GuardedPlusGuard},
        {1, "PENTIUM3", X87Sse, FlushOnly, true, GuardedPlusGuard},
    };
    return all;
}

const Deliverable& deliverable(int line, const std::string& target) {
    for (const Deliverable& d : deliverables()) {
        if (d.line == line && d.target == target) return d;
    }
    throw std::runtime_error("no deliverable line" + std::to_string(line) + " " + target);
}

std::string Deliverable::path() const {
    return std::string(GATECOMP_TEST_DIST_DIR) + "/line" + std::to_string(line) + "/_ZV_" + target + kLibrarySuffix;
}

namespace {
Loaded load(const std::string& path) {
    Loaded l;
    std::string error;
    l.handle = openLibrary(path, error);
    if (!l.handle) throw std::runtime_error("cannot load " + path + ": " + error);
    l.mono = reinterpret_cast<GateCompProcessFn>(findSymbol(l.handle, "GuitarGateCompMproc"));
    l.stereo = reinterpret_cast<GateCompProcessFn>(findSymbol(l.handle, "GuitarGateCompSproc"));
    if (!l.mono || !l.stereo) throw std::runtime_error("entry point missing in " + path);
    return l;
}
}  // namespace

const Loaded& loaded(const Deliverable& d) {
    static std::map<std::string, Loaded> cache;
    auto it = cache.find(d.name());
    if (it == cache.end()) it = cache.emplace(d.name(), load(d.path())).first;
    return it->second;
}

Loaded loadCopy(const Deliverable& d, const std::string& copyPath) {
    std::filesystem::copy_file(d.path(), copyPath, std::filesystem::copy_options::overwrite_existing);
    return load(copyPath);
}

void unload(Loaded& l) {
    if (l.handle) closeLibrary(l.handle);
    l = Loaded{};
}

}  // namespace gctest
