/*
 * Empty hooks whose two checks return true, so the host runs unwatched.
 */
#include "process_hooks.h"

namespace gatecomp::plugintest {

bool processWatchReady() { return true; }
void processBegin() {}
void processEnd() {}
bool processReport(const char*) { return true; }

}  // namespace gatecomp::plugintest
