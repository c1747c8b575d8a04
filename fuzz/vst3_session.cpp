/*
 * Plays a ClapScript against the VST3 factories, translating each action into calls on the
 * component, its audio processor and its edit controller. create() must come first: it fetches
 * these interfaces and the parameter ids that later events index. Parameter events only gather in
 * changes_ and reach the plugin with the next process(), which first brings an idle plugin to
 * active and processing through start(). Recreating replaces the plugin object, while the key
 * switch, the saved state and waiting events carry over. Outputs, allocations, state round trips
 * and return codes are checked; meter values are not.
 */
#include "vst3_session.h"

#include <travesty/audio_processor.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "../plugins/tests/vst3_param_changes.h"
#include "alloc_watch.h"
#include "fuzz_check.h"
#include "gatecomp/controls.h"
#include "gatecomp/plugin_processor.h"
#include "host_block.h"
#include "host_checks.h"
#include "vst3_streams.h"

namespace gcfuzz {

namespace kit = gatecomp::kit;
using gatecomp::plugintest::Changes;
using gatecomp::plugintest::Queue;

namespace {

// The ends are the plain values the controller gives for normalised 0 and 1; queue() needs them to
// turn a plain value into a normalised one.
struct Param {
    v3_param_id id;
    double min, max;
};

class Vst3Session {
public:
    Vst3Session(v3_plugin_factory** mono, v3_plugin_factory** stereo) : factories_{mono, stereo} {
        changes_.queues.reserve(kMostActions);
    }
    ~Vst3Session() { destroy(); }
    Vst3Session(const Vst3Session&) = delete;
    Vst3Session& operator=(const Vst3Session&) = delete;

    void create(bool stereo) {
        who_ = stereo ? "VST3 stereo" : "VST3 mono";
        v3_plugin_factory** factory = factories_[stereo ? 1 : 0];
        const int32_t classes = v3_cpp_obj(factory)->num_classes(factory);
        // The loop stops once component_ is set, so the first audio class is taken and component_
        // must be null on entry; destroy() sees to that before a second create().
        for (int32_t i = 0; i < classes && !component_; ++i) {
            v3_class_info info{};
            v3_cpp_obj(factory)->get_class_info(factory, i, &info);
            if (std::strcmp(info.category, "Audio Module Class") != 0) continue;
            GCFUZZ_CHECK(v3_cpp_obj(factory)->create_instance(factory, info.class_id, v3_component_iid,
                                                              reinterpret_cast<void**>(&component_)) == V3_OK,
                         "%s: create_instance failed", who_);
        }
        GCFUZZ_CHECK(component_ && v3_cpp_obj_initialize(component_, nullptr) == V3_OK,
                     "%s: no audio module, or it did not initialise", who_);
        GCFUZZ_CHECK(v3_cpp_obj_query_interface(component_, v3_audio_processor_iid, &processor_) == V3_OK,
                     "%s: no audio processor", who_);
        // The controller may be part of the component object or a class of its own. Only the
        // second kind is initialised here and, through separateController_, terminated in
        // destroy(); doing that to a shared object would initialise and terminate it twice.
        if (v3_cpp_obj_query_interface(component_, v3_edit_controller_iid, &controller_) != V3_OK) {
            v3_tuid id{};
            GCFUZZ_CHECK(v3_cpp_obj(component_)->get_controller_class_id(component_, id) == V3_OK &&
                             v3_cpp_obj(factory)->create_instance(factory, id, v3_edit_controller_iid,
                                                                  reinterpret_cast<void**>(&controller_)) == V3_OK &&
                             v3_cpp_obj_initialize(controller_, nullptr) == V3_OK,
                         "%s: no edit controller", who_);
            separateController_ = true;
        }
        controls_.clear();
        meters_.clear();
        for (int32_t i = 0; i < v3_cpp_obj(controller_)->get_parameter_count(controller_); ++i) {
            v3_param_info info{};
            v3_cpp_obj(controller_)->get_parameter_info(controller_, i, &info);
            // The hidden output is the latency's, for the controller: no meter.
            if ((info.flags & V3_PARAM_READ_ONLY) && (info.flags & V3_PARAM_IS_HIDDEN)) continue;
            // What is left divides into meters, which are read-only, and controls; a
            // program-change parameter joins neither list. Both lists keep the controller's order,
            // and queue() applies the script's indices to them directly, so the count check below
            // matters.
            if (info.flags & V3_PARAM_READ_ONLY) {
                meters_.push_back(info.param_id);
            } else if (!(info.flags & V3_PARAM_PROGRAM_CHANGE)) {
                auto plain = [&](double n) {
                    return v3_cpp_obj(controller_)->normalised_parameter_to_plain(controller_, info.param_id, n);
                };
                controls_.push_back({info.param_id, plain(0.0), plain(1.0)});
            }
        }
        GCFUZZ_CHECK(controls_.size() == kit::kAllPluginControlCount && meters_.size() == kit::kAllMeterCount,
                     "%s: %zu controls and %zu meters", who_, controls_.size(), meters_.size());
        v3_bus_info bus{};
        GCFUZZ_CHECK(v3_cpp_obj(component_)->get_bus_count(component_, V3_AUDIO, V3_INPUT) == 2 &&
                         v3_cpp_obj(component_)->get_bus_count(component_, V3_AUDIO, V3_OUTPUT) == 1 &&
                         v3_cpp_obj(component_)->get_bus_info(component_, V3_AUDIO, V3_OUTPUT, 0, &bus) == V3_OK,
                     "%s: not two input buses and one output bus", who_);
        channels_ = bus.channel_count;
        GCFUZZ_CHECK(channels_ == 1 || channels_ == 2, "%s: %d output channels", who_, channels_);
        // keyBus_ describes the new object, whose side-chain bus has not been switched on yet.
        // keyOn_ is the script's wish and is left alone, so the next activate() applies it.
        active_ = processing_ = keyBus_ = false;
    }

    void play(const ClapAction& a) {
        switch (a.op) {
            case ClapOp::Activate: activate(a.rate, a.maxFrames); break;
            case ClapOp::Deactivate: deactivate(); break;
            case ClapOp::StartProcessing: start(); break;
            case ClapOp::StopProcessing: stop(); break;
            case ClapOp::Event: queue(a); break;
            case ClapOp::Flush: {
                // A flush is a process() call with 0 frames: it delivers the waiting parameter
                // changes without audio, and start() activates the plugin first if needed.
                Action empty;
                empty.frames = 0;
                ClapAction run;
                run.run = empty;
                process(run);
                break;
            }
            case ClapOp::Save: save(a.chunk); break;
            case ClapOp::Load: load(a); break;
            case ClapOp::Key: keyOn_ = a.on; break;
            case ClapOp::Run: process(a); break;
            case ClapOp::Recreate:
                destroy();
                create(a.stereo);
                break;
        }
    }

private:
    void destroy() {
        if (!component_) return;
        // Teardown reverses the setup: processing off, then inactive, then the controller, the
        // processor and last the component. Each interface obtained holds a reference of its own,
        // so each is released even where they are one object. The null pointers let create()
        // search again and make a second destroy() do nothing.
        deactivate();
        if (controller_) {
            if (separateController_) v3_cpp_obj_terminate(controller_);
            v3_cpp_obj_unref(controller_);
        }
        if (processor_) v3_cpp_obj_unref(processor_);
        v3_cpp_obj_terminate(component_);
        v3_cpp_obj_unref(component_);
        component_ = nullptr;
        processor_ = nullptr;
        controller_ = nullptr;
        separateController_ = false;
    }

    // The side-chain bus is switched while inactive, as hosts must.
    void setKeyBus() {
        // keyBus_ is what the plugin was last told, keyOn_ what the script wants. A Key action
        // changes only keyOn_, so the two can differ until the next activate().
        if (keyBus_ == keyOn_) return;
        v3_cpp_obj(component_)->activate_bus(component_, V3_AUDIO, V3_INPUT, 1, keyOn_);
        keyBus_ = keyOn_;
    }

    void activate(double rate, std::uint32_t maxFrames) {
        // The bus switch and setup_processing() both belong to the inactive state, so deactivation
        // comes first. If the setup is refused, set_active() is not called, active_ stays false
        // and maxFrames_ is 0; the next start() then falls back to 48000 Hz and kLongestBlock.
        deactivate();
        setKeyBus();
        v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, static_cast<int32_t>(maxFrames), rate};
        const bool accepted = v3_cpp_obj(processor_)->setup_processing(processor_, &setup) == V3_OK;
        active_ = accepted && v3_cpp_obj(component_)->set_active(component_, true) == V3_OK;
        maxFrames_ = active_ ? maxFrames : 0;
        history_.startOver();
    }

    void deactivate() {
        stop();
        if (active_) v3_cpp_obj(component_)->set_active(component_, false);
        active_ = false;
    }

    void start() {
        if (!active_) {
            activate(48000.0, kLongestBlock);
            GCFUZZ_CHECK(active_, "%s: setup_processing(48000, %u) and set_active failed", who_, kLongestBlock);
        }
        if (!processing_) processing_ = v3_cpp_obj(processor_)->set_processing(processor_, true) == V3_OK;
    }

    void stop() {
        if (processing_) v3_cpp_obj(processor_)->set_processing(processor_, false);
        processing_ = false;
    }

    void queue(const ClapAction& a) {
        Queue q{&gatecomp::plugintest::kQueueTable, a.id, a.value};
        if (a.target == EventTarget::Control) {
            const Param& p = controls_[a.index];
            q.id = p.id;
            // For a control from -60 to 0, a value of -15 becomes 45 / 60 = 0.75. Nothing is
            // limited here: 30 becomes 1.5 and is sent like that. Targets other than Control and
            // Meter keep the script's raw id and value.
            q.value = (a.value - p.min) / (p.max - p.min);
        } else if (a.target == EventTarget::Meter) {
            q.id = meters_[a.index];
        }
        changes_.queues.push_back(q);
    }

    std::vector<std::uint8_t> state(std::uint32_t chunk) {
        Vst3Stream out({}, chunk);
        GCFUZZ_CHECK(v3_cpp_obj(component_)->get_state(component_, out.stream()) == V3_OK,
                     "%s: get_state failed (%u bytes a write)", who_, chunk);
        return out.bytes();
    }

    void save(std::uint32_t chunk) { saved_ = state(chunk); }

    void load(const ClapAction& a) {
        // An undamaged load needs an earlier save, while a damaged one starts from empty bytes
        // when there is none. Damaged data may be accepted or refused, so the result is only
        // judged for Damage::None.
        if (a.damage == Damage::None && !saved_) return;
        const std::vector<std::uint8_t> bytes = damagedState(saved_ ? *saved_ : std::vector<std::uint8_t>{}, a);
        Vst3Stream in(bytes, a.chunk);
        const v3_result loaded = v3_cpp_obj(component_)->set_state(component_, in.stream());
        if (a.damage == Damage::None) {
            GCFUZZ_CHECK(loaded == V3_OK, "%s: the saved state (%zu bytes) did not load (%u bytes a read)", who_,
                         bytes.size(), a.chunk);
            // Saving again must give the same bytes, whatever chunk sizes the first save and the
            // load used.
            const std::vector<std::uint8_t> again = state(0);
            GCFUZZ_CHECK(again == bytes, "%s: the saved state (%zu bytes), loaded, saves as %zu other bytes", who_,
                         bytes.size(), again.size());
        }
    }

    void process(const ClapAction& a) {
        start();
        const HostBlock block(a.run, channels_);
        float* in[2]{};
        float* out[2]{};
        float* keys[2]{};
        unsigned connected = 0;
        // nullPorts removes whole channel arrays: 1 the main input's, 2 the key's, 4 the output's.
        // With 5 only the key's array is left, and `connected` stays 0 because the plugin has no
        // output to write.
        const bool outputBuffers = (a.nullPorts & 4) == 0;
        for (int c = 0; c < channels_; ++c) {
            const bool noInput = !block.inPlace() && (a.run.nullInputs & (1u << c)) != 0;
            const bool noOutput = !block.inPlace() && (a.run.nullOutputs & (1u << c)) != 0;
            in[c] = noInput ? nullptr : block.input(c);
            out[c] = noOutput ? nullptr : block.output(c);
            if (!noOutput && outputBuffers) connected |= 1u << c;
            keys[c] = keyOn_ && (c == 0 || (a.run.seed & 1) == 0) ? const_cast<float*>(block.key(c)) : nullptr;
        }
        v3_audio_bus_buffers inputs[2]{};
        inputs[0].num_channels = channels_;
        inputs[0].channel_buffers_32 = (a.nullPorts & 1) ? nullptr : in;
        inputs[1].num_channels = channels_;
        inputs[1].channel_buffers_32 = (a.nullPorts & 2) ? nullptr : keys;
        v3_audio_bus_buffers output{};
        output.num_channels = channels_;
        output.channel_buffers_32 = outputBuffers ? out : nullptr;
        // The key counts as heard only if the script wants it, the bus was switched on at an
        // activation, the call announces two input buses and the key's array is there. After a Key
        // action alone, buffers may be passed on a bus that is still inactive, and this stays
        // false.
        const bool keyConnected = keyOn_ && keyBus_ && !a.mainPortOnly && (a.nullPorts & 2) == 0;

        // Pointers into the queue vector are taken only now, after the last push_back: growth
        // would move the entries and leave earlier pointers dangling. The list is filled before
        // the watch starts, so its own allocations are not counted.
        for (Queue& q : changes_.queues) changes_.pointers.push_back(&q);
        Queue sink{&gatecomp::plugintest::kQueueTable, 0, 0.0};
        Changes outputs{&gatecomp::plugintest::kChangesTable, {}, {&sink}};
        v3_process_data data{};
        data.process_mode = V3_REALTIME;
        data.symbolic_sample_size = V3_SAMPLE_32;
        data.nframes = static_cast<int32_t>(a.run.frames);
        data.num_input_buses = a.mainPortOnly ? 1 : 2;
        data.num_output_buses = 1;
        data.inputs = inputs;
        data.outputs = &output;
        data.input_params = gatecomp::plugintest::asParamChanges(changes_);
        data.output_params = gatecomp::plugintest::asParamChanges(outputs);
        v3_result result = V3_OK;
        {
            NoAllocation watch;
            result = v3_cpp_obj(processor_)->process(processor_, &data);
            checkNoAllocation(watch.count(), "process()", who_);
        }
        changes_.queues.clear();
        changes_.pointers.clear();
        // A block longer than announced may be refused or cut: it must only
        // be safe.
        if (a.run.frames > maxFrames_) return;
        GCFUZZ_CHECK(result == V3_OK, "%s: process() of %u frames failed", who_, a.run.frames);
        history_.add(block, keyConnected);
        checkOutputs(block, connected, history_, who_);
    }

    // Borrowed: the session calls the factories but does not release them.
    v3_plugin_factory** factories_[2];
    const char* who_ = "VST3";
    v3_component** component_ = nullptr;
    v3_audio_processor** processor_ = nullptr;
    v3_edit_controller** controller_ = nullptr;
    bool separateController_ = false;
    std::vector<Param> controls_;
    std::vector<v3_param_id> meters_;
    int32_t channels_ = 1;
    bool active_ = false, processing_ = false, keyOn_ = false, keyBus_ = false;
    std::uint32_t maxFrames_ = 0;
    Changes changes_{&gatecomp::plugintest::kChangesTable, {}, {}};
    std::optional<std::vector<std::uint8_t>> saved_;
    InputHistory history_;
};

}  // namespace

void playOnVst3(const ClapScript& script, v3_plugin_factory** mono, v3_plugin_factory** stereo) {
    Vst3Session session(mono, stereo);
    // The session has no plugin until this call; its destructor takes the last one down when the
    // script ends.
    session.create(script.stereo);
    for (const ClapAction& a : script.actions) {
        if (tracing()) std::fprintf(stderr, "  %s\n", describe(a).c_str());
        session.play(a);
    }
}

}  // namespace gcfuzz
