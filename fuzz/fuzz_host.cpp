// Fuzz target: what hosts send to the plugins. Each input is a host script
// (host_actions.h) played against the host kit's plugin processor, over the
// build it picks or another one, or against the LV2 plugins' entry points;
// host_checks.h lists what is checked after every call.
//
// The processor loads its deliverables from GATECOMP_FUZZ_DELIVERABLES when
// that is set, else from the directory the build names; the LV2 plugin from
// its bundle directory's deliverables/ (GCFUZZ_LV2_BUNDLE).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "alloc_watch.h"
#include "fuzz_input.h"
#include "gatecomp/host_kit.h"
#include "host_actions.h"
#include "lv2_session.h"
#include "processor_session.h"

namespace {

std::string deliverablesDir() {
    const char* env = std::getenv("GATECOMP_FUZZ_DELIVERABLES");
    return env && *env ? env : GCFUZZ_HOST_DELIVERABLES_DIR;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gcfuzz::installAllocationWatch();
    gcfuzz::keepDeliverablesLoaded(deliverablesDir());
    gcfuzz::keepDeliverablesLoaded(std::string(GCFUZZ_LV2_BUNDLE) + "/deliverables");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gcfuzz::FuzzInput in(data, size);
    const gcfuzz::HostScript script =
        gcfuzz::decodeHostScript(in, static_cast<std::uint32_t>(gatecomp::kit::allBuilds().size()));
    if (gcfuzz::tracing()) {
        std::fprintf(stderr, "%s", gcfuzz::nameOf(script.target));
        if (script.target == gcfuzz::HostTarget::ProcessorMonoBuild ||
            script.target == gcfuzz::HostTarget::ProcessorPairBuild) {
            std::fprintf(stderr, " over %s", gatecomp::kit::buildName(gatecomp::kit::allBuilds()[script.build]).c_str());
        }
        std::fprintf(stderr, ", %zu action(s):\n", script.actions.size());
    }
    switch (script.target) {
        case gcfuzz::HostTarget::Lv2Mono:
        case gcfuzz::HostTarget::Lv2Pair: gcfuzz::playOnLv2(script, GCFUZZ_LV2_BUNDLE); break;
        default: gcfuzz::playOnProcessor(script, deliverablesDir()); break;
    }
    return 0;
}
