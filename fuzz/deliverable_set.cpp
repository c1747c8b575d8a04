/*
 * Builds a table of entry points once: the first call to loadedDeliverables() walks the build
 * matrix, loads each library from a path made of its line and target, and records its mono and
 * stereo functions. Later calls return the same table.
 */
#include "deliverable_set.h"

#include <cstdio>
#include <cstdlib>
#include <deque>


namespace gcfuzz {

std::string deliverablesDirectory() {
    const char* fromEnvironment = std::getenv("GATECOMP_FUZZ_DELIVERABLES");
    // A variable set to an empty string counts as unset.
    return fromEnvironment && *fromEnvironment ? fromEnvironment : GATECOMP_FUZZ_DELIVERABLES_DIR;
}

namespace {

// The deliverables stay mapped for the life of the process.
std::deque<gatecomp::kit::Deliverable>& keptLoaded() {
    static std::deque<gatecomp::kit::Deliverable> libraries;
    return libraries;
}

}  // namespace

const std::vector<LoadedDeliverable>& loadedDeliverables() {
    static const std::vector<LoadedDeliverable> all = [] {
        std::vector<LoadedDeliverable> v;
        const std::string dir = deliverablesDirectory();
        for (const gctest::Deliverable& d : gctest::deliverables()) {
            const std::string path = dir + "/line" + std::to_string(d.line) + "/_ZV_" + d.target +
                                     gatecomp::kit::SharedLibrary::suffix();
            try {
                const gatecomp::kit::Deliverable& library =
                    keptLoaded().emplace_back(gatecomp::kit::Deliverable::loadUnchecked(path));
                // The entry keeps a pointer to the matrix element, not a copy, so the matrix must
                // outlive this table.
                v.push_back({&d, library.mono(), library.stereo()});
            } catch (const gatecomp::kit::LoadError& e) {
                std::fprintf(stderr, "%s\n", e.what());
                std::exit(2);
            }
        }
        return v;
    }();
    return all;
}

}  // namespace gcfuzz
