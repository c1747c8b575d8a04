// Fuzz target: what CLAP hosts send to the CLAP plugins. Each input is a
// host script (clap_actions.h) played against the plugins' entry points
// (clap_session.h lists what is checked). The plugins are the framework's
// CLAP glue over the plugin class, built into gatecomp-mono.clap and
// gatecomp-stereo.clap in GCFUZZ_CLAP_DIR with their deliverables beside them
// (deliverables/, as in the shipped CLAP folder); both are loaded once, as a
// host loads a .clap, and stay loaded, and so does the deliverable their
// processing picks, so that a new instance only counts it up and down.
#include <cstdio>
#include <string>

#include "alloc_watch.h"
#include "clap_actions.h"
#include "clap_session.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "gatecomp/host_kit.h"
#include "host_actions.h"

namespace {

struct Module {
    gatecomp::kit::SharedLibrary library;
    gcfuzz::ClapModule clap;
};

Module load(const char* name) {
    const std::string path = std::string(GCFUZZ_CLAP_DIR) + "/" + name;
    gatecomp::kit::SharedLibrary library = gatecomp::kit::SharedLibrary::open(path);
    const auto* entry = static_cast<const clap_plugin_entry_t*>(library.symbol("clap_entry"));
    GCFUZZ_CHECK(entry && clap_version_is_compatible(entry->clap_version), "%s exports no clap_entry", path.c_str());
    return Module{std::move(library), {entry, path}};
}

const Module& mono() {
    static const Module m = load("gatecomp-mono.clap");
    return m;
}
const Module& stereo() {
    static const Module m = load("gatecomp-stereo.clap");
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gcfuzz::installAllocationWatch();
    static const gatecomp::kit::Deliverable suited =
        gatecomp::kit::Deliverable::loadSuited(std::string(GCFUZZ_CLAP_DIR) + "/deliverables");
    mono();
    stereo();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gcfuzz::FuzzInput in(data, size);
    const gcfuzz::ClapScript script = gcfuzz::decodeClapScript(in);
    if (gcfuzz::tracing()) {
        std::fprintf(stderr, "CLAP %s, %zu action(s):\n", script.stereo ? "stereo" : "mono", script.actions.size());
    }
    gcfuzz::playOnClap(script, mono().clap, stereo().clap);
    return 0;
}
