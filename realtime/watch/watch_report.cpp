/*
 * Proves that the call counters work, then turns their contents into a printed line and a pass or
 * fail result. A test calls watchSeesModule first, since a zero from reportClean is evidence only
 * if calls from a loaded module are seen. Both functions read the same global counters: the first
 * clears them before and after its probe, and the second only reads them, so the caller resets
 * them before each measurement.
 */
#include "watch_report.h"

#include <cstdio>
#include <optional>

#include "call_watch.h"
#include "gatecomp/host_kit.h"

namespace gatecomp::realtime {

bool watchSeesModule(const std::string& probePath) {
    std::optional<gatecomp::kit::SharedLibrary> module;
    try {
        module.emplace(gatecomp::kit::SharedLibrary::open(probePath));
    } catch (const gatecomp::kit::LoadError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    auto* everyCall = reinterpret_cast<void (*)()>(module->symbol("watch_probe_every_call"));
    if (!everyCall) {
        std::fprintf(stderr, "%s lacks watch_probe_every_call\n", probePath.c_str());
        return false;
    }
    call_watch_reset();
    call_watch_begin();
    everyCall();
    call_watch_end();
    bool all = true;
    // The loop goes on after a miss so that all the missing kinds are printed.
    for (int k = 0; k < CALL_KINDS; ++k) {
        if (call_watch_count(static_cast<CallKind>(k)) == 0) {
            std::fprintf(stderr, "the watch missed the probe's %s\n", call_watch_name(static_cast<CallKind>(k)));
            all = false;
        }
    }
    // Clears the probe's deliberate calls so they can't show up in a later report.
    call_watch_reset();
    module.reset();
    if (all) std::printf("the watch counts every kind of call a loaded module makes\n");
    return all;
}

bool reportClean(const std::string& what) {
    const unsigned long total = call_watch_total();
    if (total == 0) {
        std::printf("%s: 0 calls\n", what.c_str());
        return true;
    }
    std::printf("%s: %lu calls (", what.c_str(), total);
    const char* separator = "";
    for (int k = 0; k < CALL_KINDS; ++k) {
        const unsigned long n = call_watch_count(static_cast<CallKind>(k));
        if (n == 0) continue;
        std::printf("%s%s %lu", separator, call_watch_name(static_cast<CallKind>(k)), n);
        separator = ", ";
    }
    std::printf(")\n");
    return false;
}

}  // namespace gatecomp::realtime
