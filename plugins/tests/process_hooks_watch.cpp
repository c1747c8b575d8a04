// The call watch around process(). The probe module that shows the
// interposition sees a loaded library's calls is named by GATECOMP_WATCH_PROBE.
#include <cstdio>
#include <cstdlib>

#include "call_watch.h"
#include "process_hooks.h"
#include "watch_report.h"

namespace gatecomp::plugintest {

bool processWatchReady() {
    const char* probe = std::getenv("GATECOMP_WATCH_PROBE");
    if (!probe) {
        std::fprintf(stderr, "GATECOMP_WATCH_PROBE names no probe module\n");
        return false;
    }
    call_watch_reset();
    return realtime::watchSeesModule(probe);
}

void processBegin() { call_watch_begin(); }
void processEnd() { call_watch_end(); }

bool processReport(const char* what) {
    const bool clean = realtime::reportClean(what);
    call_watch_reset();
    return clean;
}

}  // namespace gatecomp::plugintest
