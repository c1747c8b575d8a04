#include "deliverable_set.h"

#include <cstdio>
#include <cstdlib>

#include "platform.h"

namespace gcfuzz {

std::string deliverablesDirectory() {
    const char* fromEnvironment = std::getenv("GATECOMP_FUZZ_DELIVERABLES");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : GATECOMP_FUZZ_DELIVERABLES_DIR;
}

const std::vector<LoadedDeliverable>& loadedDeliverables() {
    static const std::vector<LoadedDeliverable> all = [] {
        std::vector<LoadedDeliverable> v;
        const std::string dir = deliverablesDirectory();
        for (const gctest::Deliverable& d : gctest::deliverables()) {
            const std::string path =
                dir + "/line" + std::to_string(d.line) + "/_ZV_" + d.target + gctest::kLibrarySuffix;
            std::string error;
            void* handle = gctest::openLibrary(path, error);
            if (!handle) {
                std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), error.c_str());
                std::exit(2);
            }
            auto* mono = reinterpret_cast<GateCompProcessFn>(gctest::findSymbol(handle, "GuitarGateCompMproc"));
            auto* stereo = reinterpret_cast<GateCompProcessFn>(gctest::findSymbol(handle, "GuitarGateCompSproc"));
            if (!mono || !stereo) {
                std::fprintf(stderr, "%s lacks an entry point\n", path.c_str());
                std::exit(2);
            }
            v.push_back({&d, mono, stereo});
        }
        return v;
    }();
    return all;
}

}  // namespace gcfuzz
