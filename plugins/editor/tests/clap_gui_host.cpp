// A CLAP host for the editor's tests, on X11 or on Win32 (host_window.h):
// loads a .clap, activates its first plugin, runs blocks of a tone on an
// audio thread, and opens, shows, hides and destroys the plugin's editor in
// a window of its own (named "gatecomp clap host") the given number of
// times, serving the editor's timers (X11) or the window messages (Win32).
// It prints the processing time per block with the editor shown and with it
// closed.
//
//   clap_gui_host PLUGIN.clap [--cycles N] [--hold-ms MS] [--last-hold-ms MS] [--scale S] [--pluck]
// --pluck: the tone is struck every 1.5 s and dies away (the gate opens and
// closes), instead of a steady tone at -6 dBFS. At the end it prints the
// value of every parameter ("comp_threshold -18").
//
// Built with GATECOMP_CALL_WATCH (and the real-time call watch), it counts
// the calls every process() makes that allocate, wait or enter the kernel,
// and fails when there was one.
#include "gatecomp/host_kit.h"
#include "../../tests/clap_param_symbol.h"

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>
#include <clap/process.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host_window.h"

#ifdef GATECOMP_CALL_WATCH
#include "call_watch.h"
#include "watch_report.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;
using gatecomp::testhost::HostWindow;
constexpr double kPi = 3.14159265358979323846;

struct Options {
    std::string plugin;
    int cycles = 50;
    int holdMs = 40;
    int lastHoldMs = 0;
    double scale = 1.0;
    bool pluck = false;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto next = [&]() -> const char* {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--cycles") o.cycles = std::atoi(next());
        else if (a == "--hold-ms") o.holdMs = std::atoi(next());
        else if (a == "--last-hold-ms") o.lastHoldMs = std::atoi(next());
        else if (a == "--scale") o.scale = std::atof(next());
        else if (a == "--pluck") o.pluck = true;
        else if (o.plugin.empty()) o.plugin = a;
        else throw std::runtime_error("unknown argument " + a);
    }
    if (o.plugin.empty()) throw std::runtime_error("usage: clap_gui_host PLUGIN.clap [--cycles N] [--hold-ms MS]");
    return o;
}

// The timers the editor registers; the main loop calls them.
struct Timer {
    clap_id id;
    std::uint32_t periodMs;
    Clock::time_point due;
};
std::vector<Timer> gTimers;
clap_id gNextTimer = 1;

bool registerTimer(const clap_host_t*, std::uint32_t periodMs, clap_id* id) {
    *id = gNextTimer++;
    gTimers.push_back({*id, periodMs, Clock::now()});
    return true;
}
bool unregisterTimer(const clap_host_t*, clap_id id) {
    for (auto it = gTimers.begin(); it != gTimers.end(); ++it) {
        if (it->id == id) {
            gTimers.erase(it);
            return true;
        }
    }
    return false;
}
const clap_host_timer_support_t kTimerSupport = {registerTimer, unregisterTimer};

void guiNothing(const clap_host_t*) {}
bool guiResize(const clap_host_t*, std::uint32_t, std::uint32_t) { return true; }
bool guiRequest(const clap_host_t*) { return true; }
void guiClosed(const clap_host_t*, bool) {}
const clap_host_gui_t kHostGui = {guiNothing, guiResize, guiRequest, guiRequest, guiClosed};

const void* hostExtension(const clap_host_t*, const char* id) {
    if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT)) return &kTimerSupport;
    if (!std::strcmp(id, CLAP_EXT_GUI)) return &kHostGui;
    return nullptr;
}
void hostRequest(const clap_host_t*) {}
const clap_host_t kHost = {CLAP_VERSION, nullptr, "gatecomp editor test host", "gatecomp", "", "1.0",
                           hostExtension, hostRequest, hostRequest, hostRequest};

std::uint32_t noEvents(const clap_input_events_t*) { return 0; }
const clap_event_header_t* noEvent(const clap_input_events_t*, std::uint32_t) { return nullptr; }
bool dropEvent(const clap_output_events_t*, const clap_event_header_t*) { return true; }

// The audio thread: blocks of a 440 Hz tone at -6 dBFS, timed, as long as
// `running`; the time of the blocks run while `shown` is added up apart.
struct AudioThread {
    const clap_plugin_t* plugin;
    bool pluck;
    std::uint32_t channels;
    std::atomic<bool> running{true};
    std::atomic<bool> shown{false};
    double seconds[2] = {0, 0};
    long blocks[2] = {0, 0};

    void run() {
        constexpr std::uint32_t kFrames = 256;
        std::vector<float> in(kFrames * 2), out(kFrames * 2);
        float* inCh[2] = {in.data(), in.data() + kFrames};
        float* outCh[2] = {out.data(), out.data() + kFrames};
        clap_audio_buffer_t inBuf{inCh, nullptr, channels, 0, 0}, outBuf{outCh, nullptr, channels, 0, 0};
        const clap_input_events_t inEvents{nullptr, noEvents, noEvent};
        const clap_output_events_t outEvents{nullptr, dropEvent};
        clap_process_t p{};
        p.frames_count = kFrames;
        p.steady_time = -1;
        p.audio_inputs = &inBuf;
        p.audio_outputs = &outBuf;
        p.audio_inputs_count = 1;
        p.audio_outputs_count = 1;
        p.in_events = &inEvents;
        p.out_events = &outEvents;
        plugin->start_processing(plugin);
        long frame = 0;
        // Blocks at the pace of real time, as a sound card would ask for them.
        auto due = Clock::now();
        while (running.load()) {
            for (std::uint32_t i = 0; i < kFrames; ++i, ++frame) {
                const double t = frame / 48000.0;
                const double level = pluck ? 0.7 * std::exp(-std::fmod(t, 1.5) / 0.25) : 0.5;
                in[i] = in[kFrames + i] = static_cast<float>(level * std::sin(2 * kPi * 110.0 * t));
            }
            const bool s = shown.load();
            const auto t0 = Clock::now();
#ifdef GATECOMP_CALL_WATCH
            call_watch_begin();
#endif
            plugin->process(plugin, &p);
#ifdef GATECOMP_CALL_WATCH
            call_watch_end();
#endif
            seconds[s] += std::chrono::duration<double>(Clock::now() - t0).count();
            ++blocks[s];
            due += std::chrono::microseconds(kFrames * 1000000 / 48000);
            std::this_thread::sleep_until(due);
        }
        plugin->stop_processing(plugin);
    }
};

const clap_plugin_timer_support_t* gPluginTimer = nullptr;
const clap_plugin_t* gPlugin = nullptr;

// Serves the editor's timers and our window's events for `ms`.
void serve(HostWindow& window, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        window.pump();
        const auto now = Clock::now();
        for (std::size_t i = 0; gPluginTimer && i < gTimers.size(); ++i) {
            if (now < gTimers[i].due) continue;
            gTimers[i].due = now + std::chrono::milliseconds(gTimers[i].periodMs);
            gPluginTimer->on_timer(gPlugin, gTimers[i].id);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
}

}  // namespace

int main(int argc, char** argv) try {
    const Options o = parse(argc, argv);
    const gatecomp::kit::SharedLibrary library = gatecomp::kit::SharedLibrary::open(o.plugin);
    const auto* entry = static_cast<const clap_plugin_entry_t*>(library.symbol("clap_entry"));
    if (!entry || !entry->init(o.plugin.c_str())) throw std::runtime_error("no clap_entry or its init failed");
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    const clap_plugin_descriptor_t* descriptor = factory->get_plugin_descriptor(factory, 0);
    const clap_plugin_t* plugin = factory->create_plugin(factory, &kHost, descriptor->id);
    if (!plugin || !plugin->init(plugin)) throw std::runtime_error("the plugin does not start");
    gPlugin = plugin;
    const auto* gui = static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
    gPluginTimer = static_cast<const clap_plugin_timer_support_t*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
    const std::string api = gatecomp::testhost::kWindowApi;
    if (!gui || !gui->is_api_supported(plugin, api.c_str(), false)) throw std::runtime_error("no " + api + " editor");
    // On X11 the editor runs on the host's timers; on Win32 on its window's.
    if (!gPluginTimer && api == CLAP_WINDOW_API_X11) throw std::runtime_error("the editor needs no timer: unexpected for X11");
    if (!plugin->activate(plugin, 48000.0, 1, 4096)) throw std::runtime_error("activate failed");

    HostWindow window;
    const auto* ports = static_cast<const clap_plugin_audio_ports_t*>(plugin->get_extension(plugin, CLAP_EXT_AUDIO_PORTS));
    clap_audio_port_info_t port{};
    if (!ports || !ports->get(plugin, 0, true, &port) || port.channel_count < 1 || port.channel_count > 2)
        throw std::runtime_error("no mono or stereo input port");
    AudioThread audio{plugin, o.pluck, port.channel_count};
    std::thread audioThread([&] { audio.run(); });

    for (int cycle = 0; cycle < o.cycles; ++cycle) {
        if (!gui->create(plugin, api.c_str(), false)) throw std::runtime_error("gui.create failed");
        gui->set_scale(plugin, o.scale);
        std::uint32_t w = 0, h = 0;
        if (!gui->get_size(plugin, &w, &h) || w == 0 || h == 0) throw std::runtime_error("gui.get_size failed");
        const clap_window_t parent = window.open(w, h);
        if (!gui->set_parent(plugin, &parent)) throw std::runtime_error("gui.set_parent failed");
        if (!gui->show(plugin)) throw std::runtime_error("gui.show failed");
        audio.shown = true;
        serve(window, cycle + 1 == o.cycles && o.lastHoldMs > 0 ? o.lastHoldMs : o.holdMs);
        audio.shown = false;
        gui->hide(plugin);
        gui->destroy(plugin);
        window.close();
        if (cycle == 0) std::printf("editor %ux%u\n", w, h);
        serve(window, o.holdMs / 2);
    }
    audio.running = false;
    audioThread.join();
    if (const auto* params = static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS))) {
        for (std::uint32_t i = 0; i < params->count(plugin); ++i) {
            clap_param_info_t info{};
            double value = 0;
            if (params->get_info(plugin, i, &info) && params->get_value(plugin, info.id, &value))
                std::printf("%s %g\n", gatecomp::plugintest::clapParamSymbol(info).c_str(), value);
        }
    }
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
    entry->deinit();
    const auto perBlock = [&](int s) { return audio.blocks[s] ? 1e6 * audio.seconds[s] / audio.blocks[s] : 0.0; };
    std::printf("%d editor cycles\n", o.cycles);
    std::printf("process per 256-frame block: %.2f us with the editor shown (%ld blocks), %.2f us without (%ld blocks)\n",
                perBlock(1), audio.blocks[1], perBlock(0), audio.blocks[0]);
#ifdef GATECOMP_CALL_WATCH
    if (!gatecomp::realtime::reportClean("process() with the editor open")) return 1;
    std::printf("process() with the editor open: no call allocated, waited or entered the kernel\n");
#endif
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "clap_gui_host: %s\n", e.what());
    return 1;
}
