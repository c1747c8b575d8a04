// Fuzz target: what VST3 hosts send to the VST3 plugins. Each input is a
// host script (clap_actions.h) read as VST3 calls and played against the
// plugins' entry points (vst3_session.h lists what is checked). The plugins
// are the framework's VST3 glue over the plugin class, in the bundles
// gatecomp-mono.vst3 and gatecomp-stereo.vst3 of GCFUZZ_VST3_DIR, each with
// its deliverables in Contents/Resources/deliverables, as shipped; both are
// loaded and entered once, as a host loads a .vst3, and stay loaded, and so
// does the deliverable their processing picks.
#include <travesty/factory.h>

#include <cstdio>
#include <string>

#include "alloc_watch.h"
#include "clap_actions.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "gatecomp/host_kit.h"
#include "host_actions.h"
#include "vst3_session.h"

namespace {

struct Module {
    gatecomp::kit::SharedLibrary library;
    v3_plugin_factory** factory;
};

std::string bundle(const char* name) { return std::string(GCFUZZ_VST3_DIR) + "/" + name + ".vst3"; }

Module load(const char* name) {
    const std::string path = bundle(name) + "/Contents/x86_64-linux/" + name + ".so";
    gatecomp::kit::SharedLibrary library = gatecomp::kit::SharedLibrary::open(path);
    auto entry = reinterpret_cast<bool (*)(void*)>(library.symbol("ModuleEntry"));
    GCFUZZ_CHECK(entry && entry(library.nativeHandle()), "%s: no ModuleEntry, or it failed", path.c_str());
    auto get = reinterpret_cast<const void* (*)()>(library.symbol("GetPluginFactory"));
    auto** factory = get ? static_cast<v3_plugin_factory**>(const_cast<void*>(get())) : nullptr;
    GCFUZZ_CHECK(factory, "%s: no plugin factory", path.c_str());
    return Module{std::move(library), factory};
}

const Module& mono() {
    static const Module m = load("gatecomp-mono");
    return m;
}
const Module& stereo() {
    static const Module m = load("gatecomp-stereo");
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gcfuzz::installAllocationWatch();
    static const gatecomp::kit::Deliverable suited =
        gatecomp::kit::Deliverable::loadSuited(bundle("gatecomp-mono") + "/Contents/Resources/deliverables");
    mono();
    stereo();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gcfuzz::FuzzInput in(data, size);
    const gcfuzz::ClapScript script = gcfuzz::decodeClapScript(in);
    if (gcfuzz::tracing()) {
        std::fprintf(stderr, "VST3 %s, %zu action(s):\n", script.stereo ? "stereo" : "mono", script.actions.size());
    }
    gcfuzz::playOnVst3(script, mono().factory, stereo().factory);
    return 0;
}
