/*
 * Plays a minimal host for the CLAP and VST3 plugins, so that one can be created, configured once
 * and then called block after block through `run()`. Each chain's constructor does the untimed
 * work in the order the format asks for: open the library, create the plugin, translate the
 * settings into its parameters, activate it and deliver them through a first `process()` call.
 * Later blocks go through the same private `process()`, but without input parameter changes. The
 * destructors undo the steps while the library is still mapped. A constructor reports failure by
 * throwing, which `loadPluginSubjects()` turns into an entry in `absent`.
 */
#include "plugin_subjects.h"

#include <clap/entry.h>
#include <clap/ext/params.h>
#include <clap/plugin-factory.h>
#include <travesty/audio_processor.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/factory.h>

#include <cstring>
#include <iterator>
#include <map>
#include <utility>
#include <optional>
#include <stdexcept>

#include "gatecomp/controls.h"
#include "gatecomp/host_kit.h"
#include "plugins/dpf/parameter_layout.h"
#include "plugins/dpf/bypass_parameter.h"
#include "signals.h"
#include "clap_param_symbol.h"
#include "vst3_param_changes.h"

namespace gcbench {

namespace {

using namespace gatecomp::plugintest;
using gatecomp::kit::SharedLibrary;

// A VST3 parameter's title (UTF-16, ASCII here) as a string.
std::string titleOf(const v3_param_info& p) {
    std::string title;
    // The size test also ends a title that fills the whole array without a terminator. The cast
    // keeps one byte per unit, so a title outside ASCII would not compare equal to a control's
    // label.
    for (std::size_t i = 0; i < std::size(p.title) && p.title[i] != 0; ++i) title += static_cast<char>(p.title[i]);
    return title;
}

// This host offers no extensions and ignores requests to restart, process or call back, so a
// plugin gets nothing beyond the calls made here.
const void* hostExtension(const clap_host_t*, const char*) { return nullptr; }
void hostRequest(const clap_host_t*) {}
// Has static storage because the plugin may keep the host pointer given to `create_plugin()` for
// its whole life.
const clap_host_t kClapHost = {CLAP_VERSION, nullptr, "gatecomp bench", "gatecomp", "", "1.0",
                               hostExtension, hostRequest, hostRequest, hostRequest};

// What the `ctx` of a CLAP input event list points to. It must outlive the `process()` call that
// reads it.
struct ClapEvents {
    std::vector<clap_event_param_value_t> events;
};

// One CLAP plugin instance, fixed to a channel count and a configuration from its construction on.
class ClapChain final : public Lv2Chain {
public:
    ClapChain(const std::string& path, int channels, PluginConfig config) : channels_(channels) {
        library_.emplace(SharedLibrary::open(path));
        entry_ = static_cast<const clap_plugin_entry_t*>(library_->symbol("clap_entry"));
        // CLAP wants the entry's `init()` to succeed before `get_factory()` is asked for anything;
        // the destructor's `deinit()` is its counterpart.
        if (!entry_ || !entry_->init(path.c_str())) throw std::runtime_error("no clap_entry");
        auto* factory = static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
        if (!factory || factory->get_plugin_count(factory) == 0) throw std::runtime_error("no plugin factory");
        plugin_ = factory->create_plugin(factory, &kClapHost, factory->get_plugin_descriptor(factory, 0)->id);
        if (!plugin_ || !plugin_->init(plugin_)) throw std::runtime_error("cannot create the plugin");
        auto* params = static_cast<const clap_plugin_params_t*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
        if (!params) throw std::runtime_error("no parameters extension");
        // Parameters are found by symbol, not by position, so the order in which the plugin lists
        // them does not matter.
        std::map<std::string, clap_id> ids;
        for (uint32_t i = 0; i < params->count(plugin_); ++i) {
            clap_param_info_t info{};
            params->get_info(plugin_, i, &info);
            ids[gatecomp::plugintest::clapParamSymbol(info)] = info.id;
        }
        // Every control, the host's bypass being the enabled control inverted.
        ClapEvents settings;
        std::vector<std::pair<clap_id, double>> wanted;
        for (const PluginSetting& s : ownPluginSettings(config)) {
            // The enabled control has no parameter under its own symbol here; it is looked up as
            // "dpf_bypass", and `parameterValue()` supplies the value for that parameter.
            const bool bypass = s.control == gatecomp::plugins::kEnabledControl;
            const auto id = ids.find(bypass ? "dpf_bypass" : s.symbol);
            if (id == ids.end()) throw std::runtime_error(std::string("no parameter for \"") + s.symbol + "\"");
            clap_event_param_value_t e{};
            // Size, sample offset 0, event space, type, no flags. The size lets the plugin step
            // over events it does not know.
            e.header = {sizeof e, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            e.param_id = id->second;
            // In CLAP, -1 is the wildcard: the value applies to the parameter as a whole, not to
            // one note, port, channel or key.
            e.note_id = e.port_index = e.channel = e.key = -1;
            e.value = gatecomp::plugins::parameterValue(s.control, s.value);
            settings.events.push_back(e);
            wanted.emplace_back(e.param_id, e.value);
        }
        // `activate()` has to come before `start_processing()`, and both before the first
        // `process()`. `kMaxBlock` is the largest block announced, so `run()` must not be given
        // more frames.
        if (!plugin_->activate(plugin_, kSampleRate, 1, kMaxBlock) || !plugin_->start_processing(plugin_))
            throw std::runtime_error("cannot activate the plugin");
        // The settings go with an empty first block, as events of process().
        float* none[2] = {nullptr, nullptr};
        // With no frames there are no samples to read or write, so the channel pointers can be
        // null. `settings` is local and is used for this call only.
        if (process(0, none, none, &settings) == CLAP_PROCESS_ERROR)
            throw std::runtime_error("process() with the settings fails");
        // Each parameter reads back as set (as a float, the framework's type).
        for (const auto& [id, value] : wanted) {
            double now = 0.0;
            // Both sides are narrowed before comparing: 0.1 kept as a float comes back as about
            // 0.100000001, which differs from the double 0.1 but equals it once that is a float
            // too.
            if (!params->get_value(plugin_, id, &now) || static_cast<float>(now) != static_cast<float>(value))
                throw std::runtime_error("parameter " + std::to_string(id) + " reads " + std::to_string(now) +
                                         " after being set to " + std::to_string(value));
        }
    }
    // Reverse order of the constructor: processing stops before deactivation, and the plugin is
    // destroyed before `deinit()`, as its code and the entry belong to the same library.
    ~ClapChain() override {
        plugin_->stop_processing(plugin_);
        plugin_->deactivate(plugin_);
        plugin_->destroy(plugin_);
        entry_->deinit();
    }

    void run(std::int32_t frames, const float* const* in, float* const* out) override {
        // The casts only fit CLAP's buffer type, which has no const for inputs. `empty_` keeps
        // parameter events out of the timed blocks.
        process(static_cast<uint32_t>(frames), const_cast<float**>(in), const_cast<float**>(out), &empty_);
    }

private:
    // The buffers, event lists and process structure live on this stack frame, so they are valid
    // for the plugin only during the call.
    clap_process_status process(uint32_t frames, float** in, float** out, ClapEvents* events) {
        // Only the 32-bit pointers are set. The last two zeros are latency and the constant mask,
        // so no channel is announced as constant and the plugin gets no hint to skip work.
        clap_audio_buffer_t inBuffer{in, nullptr, static_cast<uint32_t>(channels_), 0, 0};
        clap_audio_buffer_t outBuffer{out, nullptr, static_cast<uint32_t>(channels_), 0, 0};
        // The lambdas capture nothing, which is what lets them become C function pointers; the
        // events reach them through `ctx`.
        const clap_input_events_t inEvents{
            events, [](const clap_input_events_t* l) { return static_cast<uint32_t>(static_cast<ClapEvents*>(l->ctx)->events.size()); },
            [](const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t* {
                return &static_cast<ClapEvents*>(l->ctx)->events[i].header;
            }};
        // Returning true tells the plugin that its event was taken, though it is dropped here.
        const clap_output_events_t outEvents{nullptr, [](const clap_output_events_t*, const clap_event_header_t*) { return true; }};
        clap_process_t p{};
        p.frames_count = frames;
        p.audio_inputs = &inBuffer;
        p.audio_outputs = &outBuffer;
        p.audio_inputs_count = p.audio_outputs_count = 1;
        p.in_events = &inEvents;
        p.out_events = &outEvents;
        return plugin_->process(plugin_, &p);
    }

    int channels_;
    std::optional<SharedLibrary> library_;  // unmapped after the destructor's body
    const clap_plugin_entry_t* entry_ = nullptr;
    const clap_plugin_t* plugin_ = nullptr;
    ClapEvents empty_;
};

// One VST3 plugin instance, held through three interfaces that are each reference-counted and
// released separately.
class Vst3Chain final : public Lv2Chain {
public:
    Vst3Chain(const std::string& bundle, const std::string& stem, int channels, PluginConfig config)
        : channels_(channels) {
        // For the mono plugin this gives
        // ".../gatecomp-mono.vst3/Contents/x86_64-linux/gatecomp-mono.so", the bundle layout for
        // that platform.
        library_.emplace(SharedLibrary::open(bundle + "/Contents/x86_64-linux/" + stem + ".so"));
        auto entry = reinterpret_cast<bool (*)(void*)>(library_->symbol("ModuleEntry"));
        auto getFactory = reinterpret_cast<v3_plugin_factory** (*)()>(library_->symbol("GetPluginFactory"));
        // `ModuleEntry` receives the native library handle and must succeed before the factory is
        // fetched.
        if (!entry || !getFactory || !entry(library_->nativeHandle())) throw std::runtime_error("not a VST3 module");
        v3_plugin_factory** factory = getFactory();
        v3_class_info info{};
        v3_cpp_obj(factory)->get_class_info(factory, 0, &info);
        // Processor and controller are both queried from the component, so a plugin that keeps its
        // controller in a separate object is refused here.
        if (v3_cpp_obj(factory)->create_instance(factory, info.class_id, v3_component_iid,
                                                 reinterpret_cast<void**>(&component_)) != V3_OK ||
            v3_cpp_obj_initialize(component_, nullptr) != V3_OK ||
            v3_cpp_obj_query_interface(component_, v3_audio_processor_iid, &processor_) != V3_OK ||
            v3_cpp_obj_query_interface(component_, v3_edit_controller_iid, &controller_) != V3_OK)
            throw std::runtime_error("cannot create the plugin");
        v3_cpp_obj_unref(factory);
        // Every control, at its parameter (parameter_layout.h) after the
        // program list, each checked by its title.
        Changes settings{&kChangesTable, {}, {}};
        for (const PluginSetting& s : ownPluginSettings(config)) {
            const gatecomp::kit::Control& c = gatecomp::kit::allPluginControls()[s.control];
            const bool bypass = s.control == gatecomp::plugins::kEnabledControl;
            // The layout gives a position, not a name, so the title comparison below catches a
            // shifted layout before a value goes to the wrong parameter.
            v3_param_info p{};
            if (v3_cpp_obj(controller_)->get_parameter_info(
                    controller_, static_cast<int32_t>(gatecomp::plugins::parameterOf(s.control) + 1), &p) != V3_OK ||
                titleOf(p) != (bypass ? std::string("Bypass") : std::string(c.label)))
                throw std::runtime_error(std::string("no parameter for \"") + s.symbol + "\" where the layout puts it");
            // Two conversions: from the control's units to the parameter's plain value, then by
            // the plugin's own controller to the normalised 0 to 1 range that VST3 change queues
            // carry.
            const double value = gatecomp::plugins::parameterValue(s.control, s.value);
            settings.queues.push_back(
                {&kQueueTable, p.param_id, v3_cpp_obj(controller_)->plain_parameter_to_normalised(controller_, p.param_id, value)});
        }
        // The pointers are taken only once the list is complete, since adding a queue may move
        // those already there.
        for (Queue& q : settings.queues) settings.pointers.push_back(&q);
        // VST3 takes the setup only while the component is inactive, so it precedes
        // `set_active()`; `set_processing()` comes last.
        v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, kMaxBlock, kSampleRate};
        if (v3_cpp_obj(processor_)->setup_processing(processor_, &setup) != V3_OK ||
            v3_cpp_obj(component_)->set_active(component_, true) != V3_OK)
            throw std::runtime_error("cannot activate the plugin");
        v3_cpp_obj(processor_)->set_processing(processor_, true);
        // The settings go with one frame of silence.
        float zero[2] = {0, 0}, sink[2];
        // Two channels are provided in either case; a mono plugin is told of one through
        // `channels_` and does not use the second.
        float* in[2] = {&zero[0], &zero[1]};
        float* out[2] = {&sink[0], &sink[1]};
        if (process(1, in, out, asParamChanges(settings)) != V3_OK)
            throw std::runtime_error("process() with the settings fails");
    }
    // The component is terminated after the other two interfaces are released and before its own
    // last reference goes. `ModuleExit` follows when no plugin object is held any more.
    ~Vst3Chain() override {
        v3_cpp_obj(processor_)->set_processing(processor_, false);
        v3_cpp_obj(component_)->set_active(component_, false);
        v3_cpp_obj_unref(controller_);
        v3_cpp_obj_unref(processor_);
        v3_cpp_obj_terminate(component_);
        v3_cpp_obj_unref(component_);
        if (auto exit = reinterpret_cast<bool (*)()>(library_->symbol("ModuleExit"))) exit();
    }

    void run(std::int32_t frames, const float* const* in, float* const* out) override {
        // A null change list tells the plugin that no parameter changes in this block.
        process(frames, const_cast<float**>(in), const_cast<float**>(out), nullptr);
    }

private:
    v3_result process(std::int32_t frames, float** in, float** out, v3_param_changes** changes) {
        // The zero is the silence mask: no input channel is flagged silent, not even for the block
        // of zeros that carries the settings.
        v3_audio_bus_buffers inBus{channels_, 0, {in}};
        v3_audio_bus_buffers outBus{channels_, 0, {out}};
        v3_process_data data{};
        data.process_mode = V3_REALTIME;
        data.symbolic_sample_size = V3_SAMPLE_32;
        data.nframes = frames;
        data.num_input_buses = data.num_output_buses = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.input_params = changes;
        data.output_params = asParamChanges(outputs_);
        return v3_cpp_obj(processor_)->process(processor_, &data);
    }

    int channels_;
    std::optional<SharedLibrary> library_;  // unmapped after the destructor's body
    v3_component** component_ = nullptr;
    v3_audio_processor** processor_ = nullptr;
    v3_edit_controller** controller_ = nullptr;
    Queue sink_{&kQueueTable, 0, 0.0};
    // Holds the address of this object's own `sink_`, so a chain must stay where it was built;
    // `make_shared` constructs it in place.
    Changes outputs_{&kChangesTable, {}, {&sink_}};
};

}  // namespace

// Each pairing of format and configuration succeeds or fails by itself: a failure leaves the
// subjects already loaded in place and the loop goes on.
std::vector<Lv2Subject> loadPluginSubjects(const std::string& clapDir, const std::string& vst3Dir,
                                           std::vector<Absent>& absent) {
    std::vector<Lv2Subject> subjects;
    // Each format's mono and stereo plugin in each configuration, or the
    // reason it is absent.
    auto add = [&](const char* format, const char* dir, PluginConfig config, auto makeMono, auto makeStereo) {
        // For example "clap_gatecomp" with `Busy` becomes "clap_gatecomp_busy"; with `Defaults` it
        // stays as it is.
        const std::string name = format + configSuffix(config);
        const char* channels = "mono";
        try {
            auto mono = makeMono();
            // Switched before `makeStereo()` runs, so that the reason names the plugin that
            // failed. If the stereo one throws, nothing is added and the mono one is released
            // again.
            channels = "stereo";
            subjects.push_back({name, true, true, std::move(mono), makeStereo(), config});
        } catch (const std::exception& e) {
            absent.push_back({name, true, std::string("the ") + channels + " plugin in " + dir + ": " + e.what()});
        }
    };
    // Each configuration builds its own instances, because a chain sends its settings only once,
    // at construction.
    for (PluginConfig config : kPluginConfigs) {
        add("clap_gatecomp", clapDir.c_str(), config,
            [&] { return std::make_shared<ClapChain>(clapDir + "/gatecomp-mono.clap", 1, config); },
            [&] { return std::make_shared<ClapChain>(clapDir + "/gatecomp-stereo.clap", 2, config); });
    }
    for (PluginConfig config : kPluginConfigs) {
        add("vst3_gatecomp", vst3Dir.c_str(), config,
            [&] { return std::make_shared<Vst3Chain>(vst3Dir + "/gatecomp-mono.vst3", "gatecomp-mono", 1, config); },
            [&] { return std::make_shared<Vst3Chain>(vst3Dir + "/gatecomp-stereo.vst3", "gatecomp-stereo", 2, config); });
    }
    return subjects;
}

}  // namespace gcbench
