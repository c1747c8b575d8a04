// Loaded into jalv with LD_PRELOAD by the live test: the plugin's run() inside
// the call watch (realtime/watch), timed by the processor time its thread
// spends in it. The live run thus also fails when run() allocates, locks or
// enters the kernel, or takes its period's time itself (an xrun the plugin
// would cause, where a loaded machine's late periods are not its doing).
//
// jalv makes its instance with lilv_plugin_instantiate, defined here: the
// instance it returns runs through a copy of the plugin's descriptor whose
// run() is the watched one. (lilv_instance_run() is inline: jalv calls the
// descriptor's run() itself.)
//
// Environment:
//   GATECOMP_LIVE_WATCH_REPORT  the file the report goes to when jalv ends:
//                               "probe seen" (or "probe missed KIND..."),
//                               "runs N", "calls N (KIND N, ...)",
//                               "longest_run_ns N", "block_ns N" (the
//                               duration of the longest block run)
//   GATECOMP_WATCH_PROBE        the probe module, called inside a watch when
//                               the plugin is instantiated: the watch must
//                               see every kind of call a loaded module makes
#include <dlfcn.h>
#include <lilv/lilv.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "call_watch.h"

namespace {

LV2_Descriptor watchedDescriptor;
void (*pluginRun)(LV2_Handle, uint32_t) = nullptr;
double sampleRate = 0;
std::string probeResult = "probe not called";

std::atomic<unsigned long> runs{0};
std::atomic<std::int64_t> longestRunNs{0};
std::atomic<std::uint32_t> longestBlock{0};

std::int64_t threadTimeNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Keeps only the larger value; one thread writes, the report reads at exit.
template <typename T>
void keepLarger(std::atomic<T>& slot, T value) {
    if (value > slot.load(std::memory_order_relaxed)) slot.store(value, std::memory_order_relaxed);
}

void watchedRun(LV2_Handle handle, uint32_t frames) {
    const std::int64_t before = threadTimeNs();
    call_watch_begin();
    pluginRun(handle, frames);
    call_watch_end();
    keepLarger(longestRunNs, threadTimeNs() - before);
    keepLarger(longestBlock, frames);
    runs.fetch_add(1, std::memory_order_relaxed);
}

// The probe's calls, each kind of them, must reach the watch.
std::string callProbe() {
    const char* path = std::getenv("GATECOMP_WATCH_PROBE");
    if (!path) return "probe missed everything: no GATECOMP_WATCH_PROBE";
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) return std::string("probe missed everything: ") + dlerror();
    auto* everyCall = reinterpret_cast<void (*)()>(dlsym(module, "watch_probe_every_call"));
    std::string missed;
    if (everyCall) {
        call_watch_reset();
        call_watch_begin();
        everyCall();
        call_watch_end();
        for (int k = 0; k < CALL_KINDS; ++k) {
            if (call_watch_count(static_cast<CallKind>(k)) == 0) {
                missed += std::string(" ") + call_watch_name(static_cast<CallKind>(k));
            }
        }
        call_watch_reset();
    } else {
        missed = " everything: the module lacks watch_probe_every_call";
    }
    dlclose(module);
    return missed.empty() ? "probe seen" : "probe missed" + missed;
}

std::string countedCalls() {
    std::string text = "calls " + std::to_string(call_watch_total());
    const char* separator = " (";
    for (int k = 0; k < CALL_KINDS; ++k) {
        const unsigned long n = call_watch_count(static_cast<CallKind>(k));
        if (n == 0) continue;
        text += separator + std::string(call_watch_name(static_cast<CallKind>(k))) + " " + std::to_string(n);
        separator = ", ";
    }
    return separator[0] == ',' ? text + ")" : text;
}

__attribute__((destructor)) void writeReport() {
    const char* path = std::getenv("GATECOMP_LIVE_WATCH_REPORT");
    if (!path) return;
    FILE* report = std::fopen(path, "w");
    if (!report) return;
    const double blockNs = sampleRate > 0 ? longestBlock.load() * 1e9 / sampleRate : 0;
    std::fprintf(report, "%s\nruns %lu\n%s\nlongest_run_ns %lld\nblock_ns %.0f\n", probeResult.c_str(), runs.load(),
                 countedCalls().c_str(), static_cast<long long>(longestRunNs.load()), blockNs);
    std::fclose(report);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) LilvInstance* lilv_plugin_instantiate(
    const LilvPlugin* plugin, double rate, const LV2_Feature* const* features) {
    using Instantiate = LilvInstance* (*)(const LilvPlugin*, double, const LV2_Feature* const*);
    static const auto next = reinterpret_cast<Instantiate>(dlsym(RTLD_NEXT, "lilv_plugin_instantiate"));
    if (!next) std::abort();
    LilvInstance* instance = next(plugin, rate, features);
    if (!instance || pluginRun) return instance;  // one watched instance per process
    probeResult = callProbe();
    sampleRate = rate;
    watchedDescriptor = *instance->lv2_descriptor;
    pluginRun = watchedDescriptor.run;
    watchedDescriptor.run = watchedRun;
    instance->lv2_descriptor = &watchedDescriptor;
    call_watch_reset();
    return instance;
}
