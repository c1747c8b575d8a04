/*
 * Turns the rows of the build table into the list of deliverables under test and opens their
 * shared libraries on demand. Each row's profile is joined with its target name, and line and
 * target together give the path of the library file. Opened libraries stay in a cache for the rest
 * of the process, while loadCopy() hands out one that belongs to the caller and can be dropped
 * with unload(). The list and the cache are both built on first use.
 */
#include "deliverables.h"

#include <filesystem>
#include <map>
#include <stdexcept>

#include "module/build_profile.h"

namespace gctest {

namespace {

// The switch has no default, so compilers that check enum switches can point out a new enumerator;
// the throw catches whatever still gets through. The two functions below work the same way.
Isa isaOf(gatecomp::InstructionSet isa) {
    switch (isa) {
        case gatecomp::InstructionSet::X87: return Isa::X87;
        case gatecomp::InstructionSet::X87Sse: return Isa::X87Sse;
        case gatecomp::InstructionSet::Sse2: return Isa::Sse2;
    }
    throw std::logic_error("unknown instruction set");
}

Policy policyOf(gatecomp::FpModePolicy policy) {
    switch (policy) {
        case gatecomp::FpModePolicy::FlushBoth: return Policy::FlushBoth;
        case gatecomp::FpModePolicy::FlushProbedDaz: return Policy::FlushProbedDaz;
        case gatecomp::FpModePolicy::FlushOnly: return Policy::FlushOnly;
        case gatecomp::FpModePolicy::Untouched: return Policy::Untouched;
    }
    throw std::logic_error("unknown floating-point mode policy");
}

StereoGate stereoGateOf(gatecomp::StereoGateCompare compare) {
    switch (compare) {
        case gatecomp::StereoGateCompare::Envelope: return StereoGate::Envelope;
        case gatecomp::StereoGateCompare::TwiceGuardAtOnce: return StereoGate::EnvelopePlusTwiceGuard;
        case gatecomp::StereoGateCompare::GuardTwice: return StereoGate::GuardedPlusGuard;
    }
    throw std::logic_error("unknown stereo gate comparison");
}

#define GATECOMP_TARGET_NAME(line, target, isa, fpMode, guards, stereo, nan) #target,
// Must keep the order of kBuildProfiles, because deliverables() joins the two by index.
const char* const kTargetNames[] = {GATECOMP_BUILD_ROWS(GATECOMP_TARGET_NAME)};
#undef GATECOMP_TARGET_NAME

}  // namespace

const std::vector<Deliverable>& deliverables() {
    static const std::vector<Deliverable> all = [] {
        std::vector<Deliverable> rows;
        for (std::size_t i = 0; i < gatecomp::kBuildProfiles.size(); ++i) {
            const gatecomp::BuildProfile& p = gatecomp::kBuildProfiles[i];
            rows.push_back(Deliverable{p.releaseLine, kTargetNames[i], isaOf(p.isa), policyOf(p.fpMode),
                                       p.denormGuards, stereoGateOf(p.stereoGate)});
        }
        return rows;
    }();
    return all;
}

// The reference points into the static list, which does not change after it is built, so callers
// may keep it.
const Deliverable& deliverable(int line, const std::string& target) {
    for (const Deliverable& d : deliverables()) {
        if (d.line == line && d.target == target) return d;
    }
    throw std::runtime_error("no deliverable line" + std::to_string(line) + " " + target);
}

std::string Deliverable::path() const {
    return std::string(GATECOMP_TEST_DIST_DIR) + "/line" + std::to_string(line) + "/_ZV_" + target +
           gatecomp::kit::SharedLibrary::suffix();
}

namespace {
Loaded load(const std::string& path) {
    Loaded l;
    l.library.emplace(gatecomp::kit::Deliverable::loadUnchecked(path));
    // The entry pointers lead into the library, so they are stored beside it and must not be used
    // once it is unloaded.
    l.mono = l.library->mono();
    l.stereo = l.library->stereo();
    return l;
}
}  // namespace

const Loaded& loaded(const Deliverable& d) {
    static std::map<std::string, Loaded> cache;
    auto it = cache.find(d.name());
    // The library is opened only on a miss, and if that throws nothing is cached. A std::map does
    // not move its elements on insertion, so references handed out earlier stay valid.
    if (it == cache.end()) it = cache.emplace(d.name(), load(d.path())).first;
    return it->second;
}

Loaded loadCopy(const Deliverable& d, const std::string& copyPath) {
    std::filesystem::copy_file(d.path(), copyPath, std::filesystem::copy_options::overwrite_existing);
    return load(copyPath);
}

// Assigning an empty Loaded destroys the library it held and replaces both entry pointers in the
// same step. Cached entries are handed out as const and cannot be passed here.
void unload(Loaded& l) { l = Loaded{}; }

}  // namespace gctest
