// A small VST3 host for the tests, on the framework's VST3 interface
// headers: loads each bundle given, lists its classes, the parameters of its
// audio module (plain ranges through the controller; the bypass flagged) and
// its audio buses (main or auxiliary), and, given a float WAV file, runs it
// through the first bundle's plugin in 256-frame process() calls, the
// parameters sent as parameter changes of the first call. Every input bus is
// handed to process(), as hosts do: the main one, and an auxiliary one (the
// side-chain) inactive with unconnected (null) channels unless a key is given.
//
//   vst3_loader BUNDLE.vst3... [--in IN.wav --out OUT.wav] [--key KEY.wav] [--set INDEX=VALUE]... [--automate]
//     VALUE in the parameter's own units; INDEX counts the listed parameters.
//     --set-normalised INDEX=VALUE: VALUE sent as the normalised value itself,
//     as a careless host may send it: past 0 or 1, nan, inf or -inf.
//     Every output buffer is filled with a poison value before each
//     process() call; a frame the plugin leaves unwritten fails the run.
//     --key: the auxiliary input bus is activated and reads KEY.wav (as long
//     as the input or shorter, then silence); channels of the bus beyond the
//     key's stay unconnected.
//     --automate: as a live host, blocks of 64, 1, 333, 4096, 7 and 128
//     frames, threshold and ratio moved every block, every other control to
//     its minimum, maximum, default or middle every seventh block, the next
//     program (preset) every twentieth.
//     --program N: before the run, the controller loads program N (0 is the
//     defaults, then the presets), as a host's preset menu does.
//     --latency: after the run, prints the latency ("latency N frames").
//   As a host does, the loader hands the values the plugin reports from
//   process() to the controller after each call, and when the controller
//   restarts the component with the latency changed, it says so ("host:
//   latency changed to N frames") and activates the component again.
#include <travesty/audio_processor.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/factory.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gatecomp/host_kit.h"
#include "process_hooks.h"
#include "vst3_param_changes.h"
#include "wav_file.h"

namespace {

// A parameter change of the first block, in the parameter's units or
// normalised.
struct Set {
    // Position in the plugin's parameter list; run() checks its range, as the list is unknown
    // while arguments are parsed.
    int index;
    double value;
    // True sends value untouched; false has run() convert it through the controller.
    bool normalised;
};

// What a careless host leaves in its output buffers.
constexpr float kPoison = -3.5e31f;

using gatecomp::plugintest::Audio;
using namespace gatecomp::plugintest;

// Thrown to end the run; main() prints the message and returns 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The host's component handler: edits are dropped; the flags of restarts
// the controller asks for are kept until the host acts on them.
struct HandlerTable;
struct Handler {
    const HandlerTable* vtable;
    int32_t restartFlags = 0;
};
struct HandlerTable {
    v3_funknown unknown{
        [](void* self, const v3_tuid iid, void** obj) -> v3_result {
            if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_component_handler_iid)) {
                *obj = self;
                return V3_OK;
            }
            *obj = nullptr;
            return V3_NO_INTERFACE;
        },
        oneRef, oneRef};
    v3_component_handler handler{
        [](void*, v3_param_id) -> v3_result { return V3_OK; },
        [](void*, v3_param_id, double) -> v3_result { return V3_OK; },
        [](void*, v3_param_id) -> v3_result { return V3_OK; },
        [](void* self, int32_t flags) -> v3_result {
            static_cast<Handler*>(self)->restartFlags |= flags;
            return V3_OK;
        }};
};
const HandlerTable kHandlerTable;

// A VST3 string (UTF-16, characters of the basic plane) as UTF-8.
std::string narrow(const int16_t* text) {
    std::string out;
    for (int i = 0; i < 128 && text[i]; ++i) {
        const auto c = static_cast<uint16_t>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// UTF-8 text (of the basic plane) as a VST3 string.
void widen(const std::string& text, int16_t* out, std::size_t size) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size() && n + 1 < size;) {
        const auto b = static_cast<unsigned char>(text[i]);
        uint16_t c = b;
        if (b >= 0xe0 && i + 2 < text.size()) {
            c = static_cast<uint16_t>(((b & 0x0f) << 12) | ((text[i + 1] & 0x3f) << 6) | (text[i + 2] & 0x3f));
            i += 3;
        } else if (b >= 0xc0 && i + 1 < text.size()) {
            c = static_cast<uint16_t>(((b & 0x1f) << 6) | (text[i + 1] & 0x3f));
            i += 2;
        } else {
            ++i;
        }
        out[n++] = static_cast<int16_t>(c);
    }
    out[n] = 0;
}

// The binary inside a bundle: Contents/<arch>-<os>/<name>.<suffix>.
std::string binaryOf(const std::string& bundle) {
    std::string name = bundle;
    while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    const std::size_t slash = name.find_last_of("/\\");
    std::string stem = name.substr(slash == std::string::npos ? 0 : slash + 1);
    stem = stem.substr(0, stem.rfind(".vst3"));
#if defined(_WIN32)
    return name + "/Contents/x86_64-win/" + stem + ".vst3";
#elif defined(__aarch64__)
    return name + "/Contents/aarch64-linux/" + stem + ".so";
#elif defined(__arm__)
    return name + "/Contents/armv7l-linux/" + stem + ".so";
#else
    return name + "/Contents/x86_64-linux/" + stem + ".so";
#endif
}

// The range and default are in plain units, as the controller converts them.
struct Param {
    v3_param_id id;
    std::string title;
    double min, max, def;
    bool readOnly;
};

// Owns the loaded binary and its factory. It must outlive each object made by that factory, since
// their code lives in the mapped library.
class Module {
public:
    explicit Module(const std::string& bundle) {
        const std::string binary = binaryOf(bundle);
        library_.emplace(gatecomp::kit::SharedLibrary::open(binary));
#ifdef _WIN32
        using Entry = bool (*)();
        if (auto entry = reinterpret_cast<Entry>(library_->symbol("InitDll")); !entry || !entry())
            throw Failure(binary + ": InitDll failed");
#else
        using Entry = bool (*)(void*);
        // The entry function must exist and succeed before the factory is asked for; it receives
        // the library's native handle.
        if (auto entry = reinterpret_cast<Entry>(library_->symbol("ModuleEntry")); !entry || !entry(library_->nativeHandle()))
            throw Failure(binary + ": ModuleEntry failed");
#endif
        using GetFactory = v3_plugin_factory** (*)();
        auto get = reinterpret_cast<GetFactory>(library_->symbol("GetPluginFactory"));
        factory_ = get ? get() : nullptr;
        if (!factory_) throw Failure(binary + ": no plugin factory");
    }
    // The order matters: the factory is released first, then the module's exit function runs, and
    // only then does library_ unmap the code both calls need. A missing exit function is
    // tolerated, unlike a missing entry.
    ~Module() {
        if (factory_) v3_cpp_obj_unref(factory_);
#ifdef _WIN32
        if (auto exit = reinterpret_cast<bool (*)()>(library_->symbol("ExitDll"))) exit();
#else
        if (auto exit = reinterpret_cast<bool (*)()>(library_->symbol("ModuleExit"))) exit();
#endif
    }
    // A copy would release the factory and call the exit function a second time.
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Lent without an added reference, so it is valid only while this Module lives.
    v3_plugin_factory** factory() const { return factory_; }

private:
    std::optional<gatecomp::kit::SharedLibrary> library_;  // unmapped after the destructor's body
    v3_plugin_factory** factory_ = nullptr;
};

class Plugin {
public:
    explicit Plugin(v3_plugin_factory** factory) {
        const int32_t classes = v3_cpp_obj(factory)->num_classes(factory);
        for (int32_t i = 0; i < classes; ++i) {
            v3_class_info info{};
            v3_cpp_obj(factory)->get_class_info(factory, i, &info);
            std::printf("class \"%s\" %s\n", info.name, info.category);
            if (std::strcmp(info.category, "Audio Module Class") == 0 && !component_) {
                if (v3_cpp_obj(factory)->create_instance(factory, info.class_id, v3_component_iid,
                                                         reinterpret_cast<void**>(&component_)) != V3_OK)
                    throw Failure(std::string("cannot create ") + info.name);
            }
        }
        if (!component_) throw Failure("no audio module");
        if (v3_cpp_obj_initialize(component_, nullptr) != V3_OK) throw Failure("the component refused to initialise");
        if (v3_cpp_obj_query_interface(component_, v3_audio_processor_iid, &processor_) != V3_OK)
            throw Failure("no audio processor");
        // The controller is the component itself, or an object of its own.
        if (v3_cpp_obj_query_interface(component_, v3_edit_controller_iid, &controller_) != V3_OK) {
            v3_tuid controllerId{};
            if (v3_cpp_obj(component_)->get_controller_class_id(component_, controllerId) != V3_OK ||
                v3_cpp_obj(factory)->create_instance(factory, controllerId, v3_edit_controller_iid,
                                                     reinterpret_cast<void**>(&controller_)) != V3_OK ||
                v3_cpp_obj_initialize(controller_, nullptr) != V3_OK)
                throw Failure("no edit controller");
            separateController_ = true;
        }
        v3_cpp_obj(controller_)->set_component_handler(controller_, reinterpret_cast<v3_component_handler**>(&handler_));
        const int32_t count = v3_cpp_obj(controller_)->get_parameter_count(controller_);
        for (int32_t i = 0; i < count; ++i) {
            v3_param_info info{};
            v3_cpp_obj(controller_)->get_parameter_info(controller_, i, &info);
            auto plain = [&](double n) { return v3_cpp_obj(controller_)->normalised_parameter_to_plain(controller_, info.param_id, n); };
            params_.push_back({info.param_id, narrow(info.title), plain(0.0), plain(1.0), plain(info.default_normalised_value),
                               (info.flags & V3_PARAM_READ_ONLY) != 0});
            std::printf("param %d \"%s\" min %g max %g default %g%s%s%s\n", i, params_.back().title.c_str(),
                        params_.back().min, params_.back().max, params_.back().def,
                        params_.back().readOnly ? " readonly" : "",
                        (info.flags & V3_PARAM_PROGRAM_CHANGE) ? " program" : "",
                        (info.flags & V3_PARAM_IS_BYPASS) ? " bypass" : "");
            std::printf("param-id %d %u\n", i, info.param_id);
            // Its text at the default and halfway along a host's slider, and
            // the default's text read back: "text "TITLE" default PLAIN "TEXT"
            // back PLAIN middle PLAIN "TEXT"".
            auto text = [&](double n) {
                int16_t out[128] = {};
                if (v3_cpp_obj(controller_)->get_parameter_string_for_value(controller_, info.param_id, n, out) != V3_OK)
                    return std::string("(none)");
                return narrow(out);
            };
            const std::string shown = text(info.default_normalised_value);
            int16_t typed[128];
            widen(shown, typed, 128);
            double back = -1.0;
            const bool read =
                v3_cpp_obj(controller_)->get_parameter_value_for_string(controller_, info.param_id, typed, &back) == V3_OK;
            std::printf("text \"%s\" default %.9g \"%s\" back %.9g middle %.9g \"%s\"\n", params_.back().title.c_str(),
                        params_.back().def, shown.c_str(), read ? plain(back) : std::nan(""), plain(0.5),
                        text(0.5).c_str());
        }
        for (int32_t dir : {V3_INPUT, V3_OUTPUT}) {
            for (int32_t b = 0; b < v3_cpp_obj(component_)->get_bus_count(component_, V3_AUDIO, dir); ++b) {
                v3_bus_info bus{};
                v3_cpp_obj(component_)->get_bus_info(component_, V3_AUDIO, dir, b, &bus);
                const bool aux = bus.bus_type == V3_AUX;
                std::printf("audio-%s %d \"%s\" channels %d %s\n", dir == V3_INPUT ? "in" : "out", b,
                            narrow(bus.bus_name).c_str(), bus.channel_count, aux ? "aux" : "main");
                if (dir == V3_OUTPUT) {
                    if (b > 0) throw Failure("this loader handles one output bus");
                    outChannels_ = bus.channel_count;
                } else if (b == 0 && !aux) {
                    inChannels_ = bus.channel_count;
                } else if (b == 1 && aux) {
                    keyChannels_ = bus.channel_count;
                } else {
                    throw Failure("this loader handles a main input bus and one auxiliary one");
                }
            }
        }
        std::printf("latency %u frames\n", v3_cpp_obj(processor_)->get_latency_samples(processor_));
        std::printf("tail %u frames\n", v3_cpp_obj(processor_)->get_tail_samples(processor_));
    }

    // Each interface is released once, the component last. Terminate comes before the final
    // release, while the object still exists.
    ~Plugin() {
        if (controller_) {
            if (separateController_) v3_cpp_obj_terminate(controller_);
            v3_cpp_obj_unref(controller_);
        }
        if (processor_) v3_cpp_obj_unref(processor_);
        if (component_) {
            v3_cpp_obj_terminate(component_);
            v3_cpp_obj_unref(component_);
        }
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Program `program` through the controller's program-change parameter.
    void loadProgram(int program) {
        // The program parameter is taken to be the first one, as in automateBlock(). With no
        // parameters, at() throws and main() reports it.
        const Param& p = params_.at(0);
        const double normalised = v3_cpp_obj(controller_)->plain_parameter_to_normalised(controller_, p.id, program);
        // Only the controller is told; nothing is queued here for process().
        if (v3_cpp_obj(controller_)->set_parameter_normalised(controller_, p.id, normalised) != V3_OK)
            throw Failure("the controller refused program " + std::to_string(program));
    }

    Audio run(const Audio& input, const Audio* key, const std::vector<Set>& sets, bool automate) {
        if (input.channels != inChannels_) throw Failure("the input's channels are not the plugin's");
        if (key && key->channels > keyChannels_) throw Failure("the key has more channels than the auxiliary bus");
        if (key && key->frames() > input.frames()) throw Failure("the key is longer than the input");
        const int32_t kBlock = automate ? 4096 : 256;
        v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, kBlock, static_cast<double>(input.sampleRate)};
        if (v3_cpp_obj(processor_)->setup_processing(processor_, &setup) != V3_OK) throw Failure("setup_processing");
        if (key && v3_cpp_obj(component_)->activate_bus(component_, V3_AUDIO, V3_INPUT, 1, true) != V3_OK)
            throw Failure("the auxiliary input bus cannot be activated");
        if (v3_cpp_obj(component_)->set_active(component_, true) != V3_OK) throw Failure("set_active");
        v3_cpp_obj(processor_)->set_processing(processor_, true);

        Changes changes{&kChangesTable, {}, {}};
        for (const Set& set : sets) {
            if (set.index < 0 || set.index >= static_cast<int>(params_.size()))
                throw Failure("no parameter " + std::to_string(set.index));
            const Param& p = params_[static_cast<std::size_t>(set.index)];
            changes.queues.push_back({&kQueueTable, p.id,
                                      set.normalised ? set.value
                                                     : v3_cpp_obj(controller_)->plain_parameter_to_normalised(
                                                           controller_, p.id, set.value)});
        }
        for (Queue& q : changes.queues) changes.pointers.push_back(&q);
        auto* changesObject = asParamChanges(changes);
        RecordedChanges outputs(params_.size());
        auto* outputsObject = asParamChanges(outputs);

        std::vector<std::vector<float>> in(static_cast<std::size_t>(inChannels_), std::vector<float>(kBlock));
        std::vector<std::vector<float>> out(static_cast<std::size_t>(outChannels_), std::vector<float>(kBlock));
        std::vector<float*> inPtrs, outPtrs;
        for (auto& c : in) inPtrs.push_back(c.data());
        for (auto& c : out) outPtrs.push_back(c.data());
        const auto keyed = static_cast<std::size_t>(key ? key->channels : 0);
        std::vector<std::vector<float>> keys(keyed, std::vector<float>(kBlock));
        std::vector<float*> keyPtrs(static_cast<std::size_t>(keyChannels_), nullptr);
        for (std::size_t c = 0; c < keyed; ++c) keyPtrs[c] = keys[c].data();
        v3_audio_bus_buffers inBuses[2] = {{inChannels_, 0, {inPtrs.data()}}, {keyChannels_, 0, {keyPtrs.data()}}};
        v3_audio_bus_buffers outBus{outChannels_, 0, {outPtrs.data()}};

        Audio output;
        output.channels = outChannels_;
        output.sampleRate = input.sampleRate;
        output.samples.resize(input.frames() * static_cast<std::size_t>(outChannels_));
        const auto channels = static_cast<std::size_t>(inChannels_);
        static constexpr std::size_t kLiveBlocks[] = {64, 1, 333, 4096, 7, 128};
        Changes live{&kChangesTable, {}, {}};
        int block = 0;
        for (std::size_t at = 0, n = 0; at < input.frames(); at += n, ++block) {
            n = std::min<std::size_t>(automate ? kLiveBlocks[block % 6] : static_cast<std::size_t>(kBlock),
                                      input.frames() - at);
            if (automate) automateBlock(block, live);
            for (std::size_t c = 0; c < channels; ++c) {
                for (std::size_t i = 0; i < n; ++i) in[c][i] = input.samples[(at + i) * channels + c];
            }
            for (std::size_t c = 0; c < keyed; ++c) {
                for (std::size_t i = 0; i < n; ++i)
                    keys[c][i] = at + i < key->frames() ? key->samples[(at + i) * keyed + c] : 0.0f;
            }
            for (auto& c : out) std::fill(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(n), kPoison);
            v3_process_data data{};
            data.process_mode = V3_REALTIME;
            data.symbolic_sample_size = V3_SAMPLE_32;
            data.nframes = static_cast<int32_t>(n);
            data.num_input_buses = keyChannels_ > 0 ? 2 : 1;
            data.num_output_buses = 1;
            data.inputs = inBuses;
            data.outputs = &outBus;
            data.input_params = at == 0 ? changesObject : nullptr;
            if (automate && at > 0) data.input_params = asParamChanges(live);
            data.output_params = outputsObject;
            gatecomp::plugintest::processBegin();
            const v3_result result = v3_cpp_obj(processor_)->process(processor_, &data);
            gatecomp::plugintest::processEnd();
            if (result != V3_OK) throw Failure("process failed");
            handOutputsToController(outputs);
            if (handler_.restartFlags & V3_RESTART_LATENCY_CHANGED) {
                handler_.restartFlags &= ~V3_RESTART_LATENCY_CHANGED;
                std::fprintf(stderr, "host: latency changed to %u frames\n", latency());
                // Reactivated for the new latency.
                v3_cpp_obj(processor_)->set_processing(processor_, false);
                v3_cpp_obj(component_)->set_active(component_, false);
                if (v3_cpp_obj(component_)->set_active(component_, true) != V3_OK) throw Failure("set_active");
                v3_cpp_obj(processor_)->set_processing(processor_, true);
            }
            for (std::size_t c = 0; c < channels; ++c) {
                for (std::size_t i = 0; i < n; ++i) {
                    if (out[c][i] == kPoison)
                        throw Failure("process() left output frame " + std::to_string(at + i) + " unwritten");
                    output.samples[(at + i) * channels + c] = out[c][i];
                }
            }
        }
        v3_cpp_obj(processor_)->set_processing(processor_, false);
        v3_cpp_obj(component_)->set_active(component_, false);
        if (key) v3_cpp_obj(component_)->activate_bus(component_, V3_AUDIO, V3_INPUT, 1, false);
        return output;
    }

    uint32_t latency() const { return v3_cpp_obj(processor_)->get_latency_samples(processor_); }

private:
    // The values the plugin reported in a process() call, to the controller
    // (on the host's main thread, here between two calls).
    void handOutputsToController(RecordedChanges& outputs) {
        for (std::size_t i = 0; i < outputs.used; ++i) {
            const Queue& q = outputs.queues[i];
            if (q.value == q.value) v3_cpp_obj(controller_)->set_parameter_normalised(controller_, q.id, q.value);
        }
        outputs.clear();
    }

    // The changes a live host sends before block `block` (see --automate),
    // in normalised values.
    void automateBlock(int block, Changes& changes) const {
        // Both lists are emptied together, since the old pointers refer to the queues being
        // discarded.
        changes.queues.clear();
        changes.pointers.clear();
        for (std::size_t i = 0; i < params_.size(); ++i) {
            const Param& p = params_[i];
            // Read-only parameters are the plugin's to report, so the host sends them nothing.
            if (p.readOnly) continue;
            if (i == 0) {
                // Fires at blocks 19, 39, 59, 79 and 99 with 0, 0.25, 0.5, 0.75 and 1, then starts
                // over at 119. These are the normalised steps of five programs.
                if (block % 20 == 19) changes.queues.push_back({&kQueueTable, p.id, ((block / 20) % 5) / 4.0});
            } else if (i == 1 || i == 2) {
                // Since 101 is prime, each multiplier visits all 101 steps from 0 to 1 before
                // repeating, and in a different order. Block 3 gives 111 % 101 = 10, so 0.10, and
                // 159 % 101 = 58, so 0.58.
                changes.queues.push_back({&kQueueTable, p.id, ((block * (i == 1 ? 37 : 53)) % 101) / 100.0});
            } else if (block % 7 == 6) {
                // Maps the plain default back linearly: -15 in a range from -60 to 0 gives 0.75.
                const double def = (p.def - p.min) / (p.max - p.min);
                const double choices[] = {0.0, 1.0, def, 0.5};
                // Block 6 sends the minimum, 13 the maximum, 20 the default, 27 the middle, and 34
                // the minimum again; all remaining controls move together.
                changes.queues.push_back({&kQueueTable, p.id, choices[(block / 7) % 4]});
            }
        }
        // Done after the loop for the same reason as in run(): push_back may move the queues.
        for (Queue& q : changes.queues) changes.pointers.push_back(&q);
    }

    v3_component** component_ = nullptr;
    v3_audio_processor** processor_ = nullptr;
    v3_edit_controller** controller_ = nullptr;
    std::vector<Param> params_;
    Handler handler_{&kHandlerTable};
    int32_t inChannels_ = 0, keyChannels_ = 0, outChannels_ = 0;
    bool separateController_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Each line out as it is printed: what the plugin reported stays in the
    // output even where the process ends abnormally afterwards (a crash at
    // exit under Wine would otherwise drop a pipe's buffered output).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        std::vector<std::string> bundles;
        std::string in, out, key;
        std::vector<Set> sets;
        bool automate = false, printLatency = false;
        int program = -1;
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            const bool valued = a == "--in" || a == "--out" || a == "--key" || a == "--set" || a == "--set-normalised";
            if (valued && i + 1 >= argc)
                throw Failure(a + " needs a value");
            if (a == "--automate") automate = true;
            else if (a == "--latency") printLatency = true;
            else if (a == "--program" && i + 1 < argc) program = std::atoi(argv[++i]);
            else if (a == "--in") in = argv[++i];
            else if (a == "--out") out = argv[++i];
            else if (a == "--key") key = argv[++i];
            else if (a == "--set" || a == "--set-normalised") {
                const std::string v = argv[++i];
                const std::size_t eq = v.find('=');
                if (eq == std::string::npos) throw Failure(a + " wants INDEX=VALUE");
                const std::string number = v.substr(eq + 1);
                constexpr double kInf = std::numeric_limits<double>::infinity();
                const double value = number == "nan"    ? std::numeric_limits<double>::quiet_NaN()
                                     : number == "inf"  ? kInf
                                     : number == "-inf" ? -kInf
                                                        : std::strtod(number.c_str(), nullptr);
                sets.push_back({std::atoi(v.substr(0, eq).c_str()), value, a == "--set-normalised"});
            } else bundles.push_back(a);
        }
        if (bundles.empty())
            throw Failure("usage: vst3_loader BUNDLE.vst3... [--in IN.wav --out OUT.wav] [--key KEY.wav] "
                          "[--set INDEX=VALUE]... [--automate]");
        if (!gatecomp::plugintest::processWatchReady()) return 1;
        for (std::size_t b = 0; b < bundles.size(); ++b) {
            std::printf("bundle %s\n", bundles[b].c_str());
            Module module(bundles[b]);
            Plugin plugin(module.factory());
            if (b == 0 && program >= 0) plugin.loadProgram(program);
            if (b == 0 && !in.empty()) {
                std::optional<Audio> keyAudio;
                if (!key.empty()) keyAudio = gatecomp::plugintest::readWav(key);
                const Audio output =
                    plugin.run(gatecomp::plugintest::readWav(in), keyAudio ? &*keyAudio : nullptr, sets, automate);
                if (!gatecomp::plugintest::processReport((bundles[b] + ", process() over the file").c_str())) return 1;
                for (float v : output.samples) {
                    if (!std::isfinite(v)) throw Failure("the output holds a value that is not finite");
                }
                if (!out.empty()) gatecomp::plugintest::writeWav(out, output);
            }
            if (b == 0 && printLatency) std::printf("latency %u frames\n", plugin.latency());
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vst3_loader: %s\n", e.what());
        return 1;
    }
}
