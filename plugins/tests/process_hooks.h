// Hooks around every process() call of our CLAP host and VST3 loader. The
// ordinary hosts link process_hooks_none.cpp; their watched twins link
// process_hooks_watch.cpp, which counts every allocation, lock and system
// call made inside process() (realtime/watch), so that the same host loop
// proves the plugins real-time safe.
#pragma once

namespace gatecomp::plugintest {

// Before the plugin is loaded: whether the watch (if any) works.
bool processWatchReady();
void processBegin();
void processEnd();
// After the run: prints what was counted; false if anything was.
bool processReport(const char* what);

}  // namespace gatecomp::plugintest
