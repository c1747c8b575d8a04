// A small CLAP host for the tests, on the CLAP headers the plugin framework
// ships: loads a .clap, lists its plugins, parameters (the bypass flagged),
// audio ports, latency and tail, activates one, sets parameters through the
// input events of process(), runs a float WAV file block by block (and a
// second one into the side-chain input port, where the plugin has one), and
// saves or restores the plugin's state. It can also play a careless host: announce a maximum block
// smaller than the blocks it sends, send empty blocks, leave buffers
// unconnected, deactivate and reactivate at another sample rate. Every
// buffer it hands the plugin has guard zones that must stay untouched. As
// CLAP hosts do, it restarts the plugin (deactivates and activates it again
// between two blocks) when the plugin asks, and says on standard error when
// the plugin tells it its latency changed ("host: latency changed to N
// frames") and when it restarted the plugin.
//
//   clap_host PLUGIN.clap [--list] [--in IN.wav --out OUT.wav] [options]
//     --id ID             the plugin (default: the first)
//     --key KEY.wav       into the side-chain port (the input port that is not
//                         the main one): as long as the input or shorter, then
//                         silence; fewer channels than the port leave the
//                         others unconnected. Without it every channel of the
//                         side-chain port is unconnected (a null buffer).
//     --main-port-only    process() gets the main input port alone, as from a
//                         host that knows nothing of a side-chain port
//     --rate HZ           sample rate (default: the input file's)
//     --block N           frames per process() call (default 256)
//     --max-block N       the maximum announced at activation (default: --block)
//     --set MODULE=VALUE  a parameter by its module path (the framework puts
//                         the symbol there), sent in the first block; VALUE
//                         may be nan, inf, -inf; repeatable
//     --set-at BLOCK:MODULE=VALUE   the same, sent with block BLOCK
//     --zero-frames       a process() call of 0 frames before every block
//     --null-input / --null-output  no buffer on the first input / output channel
//     --warmup-rate HZ    first run the whole file at this rate, deactivate,
//                         then activate at --rate and run again (the output is the second run)
//     --load-state F / --save-state F   before the run / after it
//     --flush             the --set values of block 0 through the params
//                         extension's flush() before the plugin is activated,
//                         as a host that sets controls while nothing runs;
//                         they are then not sent again with the first block
//     --values            print every parameter's value after the run
//     --latency           print the plugin's latency after everything else
//                         ("latency N frames")
//     --compensate        the output aligned with the input: the latency the
//                         plugin reports as it is activated is run past the
//                         input's end and left out of the output's start
//     --presets           list the presets the preset discovery factory
//                         offers ("preset LOAD_KEY "NAME" for PLUGIN_ID")
//     --preset-load KEY   load the preset of that load key through the
//                         preset-load extension before the run
//     --automate          as a live host: blocks of 64, 1, 333, 4096, 7 and 128
//                         frames (at most --block), threshold and ratio moved
//                         every block, every other parameter to its minimum,
//                         maximum, default or middle every seventh block
#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/preset-load.h>
#include <clap/ext/state.h>
#include <clap/host.h>
#include <clap/factory/preset-discovery.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>
#include <clap/process.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gatecomp/host_kit.h"
#include "clap_param_symbol.h"
#include "process_hooks.h"
#include "wav_file.h"

namespace {

using gatecomp::plugintest::Audio;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ParamSet {
    int block;
    std::string module;
    double value;
};

struct Options {
    std::string plugin, id, in, out, key, loadState, saveState, presetLoad;
    bool list = false, values = false, latency = false, compensate = false, automate = false, flush = false, presets = false, zeroFrames = false, nullInput = false, nullOutput = false,
         mainPortOnly = false;
    double rate = 0, warmupRate = 0;
    int block = 256, maxBlock = 0;
    std::vector<ParamSet> sets;
};

double parseValue(const std::string& text) {
    if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (text == "inf") return std::numeric_limits<double>::infinity();
    if (text == "-inf") return -std::numeric_limits<double>::infinity();
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end) throw Failure("not a number: " + text);
    return v;
}

ParamSet parseSet(int block, const std::string& text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) throw Failure("--set wants MODULE=VALUE, not " + text);
    return {block, text.substr(0, eq), parseValue(text.substr(eq + 1))};
}

Options parse(int argc, char** argv) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto next = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw Failure(a + " needs a value");
            return args[++i];
        };
        if (a == "--list") o.list = true;
        else if (a == "--values") o.values = true;
        else if (a == "--latency") o.latency = true;
        else if (a == "--compensate") o.compensate = true;
        else if (a == "--automate") o.automate = true;
        else if (a == "--flush") o.flush = true;
        else if (a == "--presets") o.presets = true;
        else if (a == "--preset-load") o.presetLoad = next();
        else if (a == "--zero-frames") o.zeroFrames = true;
        else if (a == "--null-input") o.nullInput = true;
        else if (a == "--null-output") o.nullOutput = true;
        else if (a == "--main-port-only") o.mainPortOnly = true;
        else if (a == "--id") o.id = next();
        else if (a == "--in") o.in = next();
        else if (a == "--key") o.key = next();
        else if (a == "--out") o.out = next();
        else if (a == "--rate") o.rate = parseValue(next());
        else if (a == "--warmup-rate") o.warmupRate = parseValue(next());
        else if (a == "--block") o.block = std::atoi(next().c_str());
        else if (a == "--max-block") o.maxBlock = std::atoi(next().c_str());
        else if (a == "--set") o.sets.push_back(parseSet(0, next()));
        else if (a == "--set-at") {
            const std::string& v = next();
            const std::size_t colon = v.find(':');
            if (colon == std::string::npos) throw Failure("--set-at wants BLOCK:MODULE=VALUE");
            o.sets.push_back(parseSet(std::atoi(v.substr(0, colon).c_str()), v.substr(colon + 1)));
        } else if (a == "--load-state") o.loadState = next();
        else if (a == "--save-state") o.saveState = next();
        else if (o.plugin.empty() && a.rfind("--", 0) != 0) o.plugin = a;
        else throw Failure("unknown argument " + a);
    }
    if (o.plugin.empty()) throw Failure("usage: clap_host PLUGIN.clap [--list] [--in IN.wav --out OUT.wav] [options]");
    if (o.block <= 0) throw Failure("--block must be positive");
    if (o.maxBlock <= 0) o.maxBlock = o.block;
    return o;
}

// The host side the plugin may call back into: the preset-load extension,
// which says on standard error what the plugin reports loaded.
void presetLoadError(const clap_host_t*, uint32_t, const char*, const char* key, int32_t, const char* message) {
    std::fprintf(stderr, "host: preset %s failed: %s\n", key ? key : "(none)", message ? message : "");
}
void presetLoaded(const clap_host_t*, uint32_t, const char*, const char* key) {
    std::fprintf(stderr, "host: preset %s loaded\n", key ? key : "(none)");
}
const clap_host_preset_load_t kHostPresetLoad = {presetLoadError, presetLoaded};
// The latency extension: the plugin tells the host its latency changed
// (which CLAP allows only while the host activates it); the host reads the
// new latency once the activation is done. A restart the plugin asks for
// (from any thread) is done after the block in which it asked.
std::atomic<bool> gLatencyChanged{false}, gRestartRequested{false};
void latencyChanged(const clap_host_t*) { gLatencyChanged = true; }
const clap_host_latency_t kHostLatency = {latencyChanged};
const void* hostExtension(const clap_host_t*, const char* id) {
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &kHostLatency;
    return std::strcmp(id, CLAP_EXT_PRESET_LOAD) == 0 ? &kHostPresetLoad : nullptr;
}
void hostRequest(const clap_host_t*) {}
void hostRequestRestart(const clap_host_t*) { gRestartRequested = true; }

const clap_host_t kHost = {CLAP_VERSION, nullptr, "gatecomp test host", "gatecomp", "", "1.0",
                           hostExtension, hostRequestRestart, hostRequest, hostRequest};

// Input events: parameter values, in time order.
struct EventList {
    std::vector<clap_event_param_value_t> events;
    static uint32_t size(const clap_input_events_t* list) {
        return static_cast<uint32_t>(static_cast<const EventList*>(list->ctx)->events.size());
    }
    static const clap_event_header_t* get(const clap_input_events_t* list, uint32_t index) {
        const auto& events = static_cast<const EventList*>(list->ctx)->events;
        return index < events.size() ? &events[index].header : nullptr;
    }
};

bool dropEvent(const clap_output_events_t*, const clap_event_header_t*) { return true; }

// A channel buffer with guard zones before and after it.
class GuardedBuffer {
public:
    explicit GuardedBuffer(std::size_t frames) : data_(frames + 2 * kGuard, kPattern), frames_(frames) {}
    float* data() { return data_.data() + kGuard; }
    void check(const char* what) const {
        for (std::size_t i = 0; i < kGuard; ++i) {
            if (!same(data_[i]) || !same(data_[kGuard + frames_ + i]))
                throw Failure(std::string("the plugin wrote outside the ") + what + " buffer");
        }
    }

private:
    static constexpr std::size_t kGuard = 64;
    static constexpr float kPattern = 1234.5f;
    static bool same(float v) { return std::memcmp(&v, &kPattern, sizeof v) == 0; }
    std::vector<float> data_;
    std::size_t frames_;
};

class Plugin {
public:
    Plugin(const Options& o) : options_(o) {
        library_.emplace(gatecomp::kit::SharedLibrary::open(o.plugin));
        entry_ = static_cast<const clap_plugin_entry_t*>(library_->symbol("clap_entry"));
        if (!entry_) throw Failure(o.plugin + " exports no clap_entry");
        if (!entry_->init(o.plugin.c_str())) throw Failure("clap_entry.init failed");
        factory_ = static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
        if (!factory_ || factory_->get_plugin_count(factory_) == 0) throw Failure("no plugin factory or no plugin");
        std::string id = o.id;
        if (id.empty()) id = factory_->get_plugin_descriptor(factory_, 0)->id;
        plugin_ = factory_->create_plugin(factory_, &kHost, id.c_str());
        if (!plugin_ || !plugin_->init(plugin_)) throw Failure("cannot create plugin " + id);
        params_ = static_cast<const clap_plugin_params_t*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
        ports_ = static_cast<const clap_plugin_audio_ports_t*>(plugin_->get_extension(plugin_, CLAP_EXT_AUDIO_PORTS));
        state_ = static_cast<const clap_plugin_state_t*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
        latency_ = static_cast<const clap_plugin_latency_t*>(plugin_->get_extension(plugin_, CLAP_EXT_LATENCY));
        if (!params_ || !ports_) throw Failure("the plugin lacks the params or audio-ports extension");
        for (uint32_t i = 0; i < params_->count(plugin_); ++i) {
            clap_param_info_t info{};
            params_->get_info(plugin_, i, &info);
            paramIds_[gatecomp::plugintest::clapParamSymbol(info)] = info.id;
            if (!(info.flags & CLAP_PARAM_IS_READONLY)) inputParams_.push_back(info);
        }
        findPorts();
    }

    ~Plugin() {
        if (plugin_) {
            if (active_) plugin_->deactivate(plugin_);
            plugin_->destroy(plugin_);
        }
        if (entry_) entry_->deinit();
    }

    void list() const {
        for (uint32_t i = 0; i < factory_->get_plugin_count(factory_); ++i) {
            const clap_plugin_descriptor_t* d = factory_->get_plugin_descriptor(factory_, i);
            std::printf("plugin %s \"%s\"\n", d->id, d->name);
            std::printf("descriptor vendor \"%s\" version \"%s\" url \"%s\" description \"%s\" features",
                        d->vendor, d->version, d->url, d->description);
            for (const char* const* f = d->features; f && *f; ++f) std::printf(" %s", *f);
            std::printf("\n");
        }
        for (uint32_t i = 0; i < params_->count(plugin_); ++i) {
            clap_param_info_t info{};
            params_->get_info(plugin_, i, &info);
            std::printf("param %u %s \"%s\" min %g max %g default %g%s%s%s%s\n", info.id,
                        gatecomp::plugintest::clapParamSymbol(info).c_str(), info.name,
                        info.min_value, info.max_value, info.default_value,
                        (info.flags & CLAP_PARAM_IS_READONLY) ? " readonly" : "",
                        (info.flags & CLAP_PARAM_IS_AUTOMATABLE) ? " automatable" : "",
                        (info.flags & CLAP_PARAM_IS_STEPPED) ? " stepped" : "",
                        (info.flags & CLAP_PARAM_IS_BYPASS) ? " bypass" : "");
        }
        // Where a host files each parameter, and its text at both ends and
        // its default; then that text read back.
        for (uint32_t i = 0; i < params_->count(plugin_); ++i) {
            clap_param_info_t info{};
            params_->get_info(plugin_, i, &info);
            std::printf("text %s module \"%s\"", gatecomp::plugintest::clapParamSymbol(info).c_str(), info.module);
            for (const double v : {info.min_value, info.default_value, info.max_value}) {
                char text[256] = "";
                double back = std::numeric_limits<double>::quiet_NaN();
                const bool shown = params_->value_to_text(plugin_, info.id, v, text, sizeof text);
                const bool read = shown && params_->text_to_value(plugin_, info.id, text, &back);
                std::printf(" | %.9g \"%s\" %s", v, shown ? text : "(none)", read ? "" : "unreadable");
                if (read) std::printf("%.9g", back);
            }
            std::printf("\n");
        }
        for (bool input : {true, false}) {
            for (uint32_t i = 0; i < ports_->count(plugin_, input); ++i) {
                clap_audio_port_info_t info{};
                ports_->get(plugin_, i, input, &info);
                std::printf("audio-%s %u \"%s\" channels %u%s type %s\n", input ? "in" : "out", i, info.name,
                            info.channel_count, (info.flags & CLAP_AUDIO_PORT_IS_MAIN) ? " main" : "",
                            info.port_type ? info.port_type : "(none)");
            }
        }
        std::printf("state %s\n", state_ ? "yes" : "no");
        // No latency extension means no latency; no tail extension, no tail.
        std::printf("latency %u frames\n", latency_ ? latency_->get(plugin_) : 0u);
        std::printf("tail %s\n", plugin_->get_extension(plugin_, "clap.tail") ? "reported" : "none");
    }

    void values() const {
        for (uint32_t i = 0; i < params_->count(plugin_); ++i) {
            clap_param_info_t info{};
            params_->get_info(plugin_, i, &info);
            double v = 0;
            params_->get_value(plugin_, info.id, &v);
            std::printf("value %s %.9g\n", gatecomp::plugintest::clapParamSymbol(info).c_str(), v);
        }
    }

    // The presets as a host's preset browser indexes them: the locations
    // the provider declares, then each preset of a location in the plugin.
    void listPresets() const {
        const auto* factory = static_cast<const clap_preset_discovery_factory_t*>(
            entry_->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
        if (!factory) throw Failure("the plugin offers no preset discovery factory");
        struct Indexer {
            std::vector<uint32_t> pluginLocations;
        } found;
        clap_preset_discovery_indexer_t indexer{CLAP_VERSION, "gatecomp test host", "gatecomp", "", "1.0", &found,
            [](const clap_preset_discovery_indexer_t*, const clap_preset_discovery_filetype_t*) { return true; },
            [](const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_location_t* l) {
                std::printf("preset-location \"%s\" kind %u%s\n", l->name, l->kind,
                            (l->flags & CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT) ? " factory" : "");
                static_cast<Indexer*>(i->indexer_data)->pluginLocations.push_back(l->kind);
                return true;
            },
            [](const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*) { return true; },
            [](const clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; }};
        for (uint32_t p = 0; p < factory->count(factory); ++p) {
            const clap_preset_discovery_provider_t* provider =
                factory->create(factory, &indexer, factory->get_descriptor(factory, p)->id);
            if (!provider || !provider->init(provider)) throw Failure("a preset provider did not start");
            struct Receiver {
                std::string name, key;
            } current;
            clap_preset_discovery_metadata_receiver_t receiver{&current,
                [](const clap_preset_discovery_metadata_receiver_t*, int32_t, const char* message) {
                    std::printf("preset-error %s\n", message);
                },
                [](const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* key) {
                    auto* c = static_cast<Receiver*>(r->receiver_data);
                    c->name = name ? name : "";
                    c->key = key ? key : "";
                    return true;
                },
                [](const clap_preset_discovery_metadata_receiver_t* r, const clap_universal_plugin_id_t* id) {
                    const auto* c = static_cast<const Receiver*>(r->receiver_data);
                    std::printf("preset %s \"%s\" for %s:%s\n", c->key.c_str(), c->name.c_str(), id->abi, id->id);
                },
                [](const clap_preset_discovery_metadata_receiver_t*, const char*) {},
                [](const clap_preset_discovery_metadata_receiver_t*, uint32_t) {},
                [](const clap_preset_discovery_metadata_receiver_t*, const char*) {},
                [](const clap_preset_discovery_metadata_receiver_t*, const char*) {},
                [](const clap_preset_discovery_metadata_receiver_t*, clap_timestamp_t, clap_timestamp_t) {},
                [](const clap_preset_discovery_metadata_receiver_t*, const char*) {},
                [](const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {}};
            for (const uint32_t kind : found.pluginLocations) {
                if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN &&
                    !provider->get_metadata(provider, kind, nullptr, &receiver))
                    throw Failure("the preset provider could not list its presets");
            }
            provider->destroy(provider);
        }
    }

    void loadPreset(const std::string& key) const {
        const auto* load = static_cast<const clap_plugin_preset_load_t*>(
            plugin_->get_extension(plugin_, CLAP_EXT_PRESET_LOAD));
        if (!load) throw Failure("the plugin has no preset-load extension");
        if (!load->from_location(plugin_, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, key.c_str()))
            throw Failure("the plugin refused to load preset " + key);
    }

    // The block-0 settings through flush(), the plugin inactive.
    void flush() const {
        EventList events;
        for (const ParamSet& s : options_.sets) {
            if (s.block == 0) events.events.push_back(paramEvent(s));
        }
        const clap_input_events_t inEvents{&events, EventList::size, EventList::get};
        const clap_output_events_t outEvents{nullptr, dropEvent};
        params_->flush(plugin_, &inEvents, &outEvents);
    }

    void loadState(const std::string& path) {
        if (!state_) throw Failure("the plugin has no state extension");
        std::ifstream in(path, std::ios::binary);
        struct Reader {
            std::vector<char> bytes;
            std::size_t at = 0;
        } reader{{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
        clap_istream_t stream{&reader, [](const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
                                  auto* r = static_cast<Reader*>(s->ctx);
                                  const std::size_t n = std::min<std::size_t>(size, r->bytes.size() - r->at);
                                  std::memcpy(buffer, r->bytes.data() + r->at, n);
                                  r->at += n;
                                  return static_cast<int64_t>(n);
                              }};
        if (!state_->load(plugin_, &stream)) throw Failure("the plugin refused the state in " + path);
    }

    void saveState(const std::string& path) const {
        if (!state_) throw Failure("the plugin has no state extension");
        std::string bytes;
        clap_ostream_t stream{&bytes, [](const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t {
                                  static_cast<std::string*>(s->ctx)->append(static_cast<const char*>(buffer), size);
                                  return static_cast<int64_t>(size);
                              }};
        if (!state_->save(plugin_, &stream)) throw Failure("the plugin could not save its state");
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Runs the whole input through the plugin at `rate`, from activation to
    // deactivation, and `key` (or nothing) into the side-chain port.
    Audio run(const Audio& input, const Audio* key, double rate, bool sendSets) {
        if (input.channels != static_cast<int>(inChannels_))
            throw Failure("the input has " + std::to_string(input.channels) + " channels, the plugin " +
                          std::to_string(inChannels_));
        if (key && key->channels > static_cast<int>(keyChannels_))
            throw Failure("the key has " + std::to_string(key->channels) + " channels, the plugin's side-chain port " +
                          std::to_string(keyChannels_));
        if (key && key->frames() > input.frames()) throw Failure("the key is longer than the input");
        if (options_.mainPortOnly && mainIn_ != 0) throw Failure("--main-port-only: the main port is not the first");
        activate(rate);

        const auto block = static_cast<std::size_t>(options_.block);
        std::vector<GuardedBuffer> ins(inChannels_, GuardedBuffer(block)), outs(outChannels_, GuardedBuffer(block));
        std::vector<float*> inPtrs(inChannels_), outPtrs(outChannels_);
        for (uint32_t c = 0; c < inChannels_; ++c) inPtrs[c] = ins[c].data();
        for (uint32_t c = 0; c < outChannels_; ++c) outPtrs[c] = outs[c].data();
        if (options_.nullInput) inPtrs[0] = nullptr;
        if (options_.nullOutput) outPtrs[0] = nullptr;
        // The side-chain's channels that the key does not fill stay unconnected.
        const uint32_t keyed = key ? static_cast<uint32_t>(key->channels) : 0;
        std::vector<GuardedBuffer> keys(keyed, GuardedBuffer(block));
        std::vector<float*> keyPtrs(keyChannels_, nullptr);
        for (uint32_t c = 0; c < keyed; ++c) keyPtrs[c] = keys[c].data();
        // One buffer per input port, in the plugin's port order.
        std::vector<clap_audio_buffer_t> inBuffers(inPorts_);
        inBuffers[mainIn_] = {inPtrs.data(), nullptr, inChannels_, 0, 0};
        if (keyChannels_ > 0) inBuffers[keyIn_] = {keyPtrs.data(), nullptr, keyChannels_, 0, 0};
        clap_audio_buffer_t outBuffer{outPtrs.data(), nullptr, outChannels_, 0, 0};

        EventList events;
        const clap_input_events_t inEvents{&events, EventList::size, EventList::get};
        const clap_output_events_t outEvents{nullptr, dropEvent};

        Audio output;
        output.channels = static_cast<int>(outChannels_);
        output.sampleRate = static_cast<int>(rate);
        output.samples.resize(input.frames() * outChannels_);
        // Compensated, the run goes on for the latency's frames past the
        // input (silence) and the output starts that much later, aligned
        // with the input, as a host that compensates latency exports it.
        const std::size_t delay = options_.compensate ? latency() : 0;
        const std::size_t frames = input.frames() + delay;
        int blockIndex = 0;
        static constexpr std::size_t kLiveBlocks[] = {64, 1, 333, 4096, 7, 128};
        for (std::size_t at = 0, n = 0; at < frames; at += n, ++blockIndex) {
            n = std::min(options_.automate ? std::min(block, kLiveBlocks[blockIndex % 6]) : block, frames - at);
            for (uint32_t c = 0; c < inChannels_; ++c) {
                for (std::size_t i = 0; i < n; ++i)
                    ins[c].data()[i] = at + i < input.frames() ? input.samples[(at + i) * inChannels_ + c] : 0.0f;
            }
            for (uint32_t c = 0; c < keyed; ++c) {
                for (std::size_t i = 0; i < n; ++i)
                    keys[c].data()[i] = at + i < key->frames() ? key->samples[(at + i) * keyed + c] : 0.0f;
            }
            events.events.clear();
            if (sendSets) {
                for (const ParamSet& s : options_.sets) {
                    if (s.block == blockIndex) events.events.push_back(paramEvent(s));
                }
            }
            if (options_.automate) automate(blockIndex, events);
            clap_process_t process{};
            process.steady_time = static_cast<int64_t>(at);
            process.audio_inputs = inBuffers.data();
            process.audio_outputs = &outBuffer;
            process.audio_inputs_count = options_.mainPortOnly ? 1 : inPorts_;
            process.audio_outputs_count = 1;
            process.in_events = &inEvents;
            process.out_events = &outEvents;
            if (options_.zeroFrames) {
                process.frames_count = 0;
                gatecomp::plugintest::processBegin();
                const clap_process_status empty = plugin_->process(plugin_, &process);
                gatecomp::plugintest::processEnd();
                if (empty == CLAP_PROCESS_ERROR) throw Failure("process(0 frames) failed");
                events.events.clear();
            }
            process.frames_count = static_cast<uint32_t>(n);
            gatecomp::plugintest::processBegin();
            const clap_process_status status = plugin_->process(plugin_, &process);
            gatecomp::plugintest::processEnd();
            if (status == CLAP_PROCESS_ERROR) throw Failure("process failed");
            if (gRestartRequested.exchange(false)) {
                plugin_->stop_processing(plugin_);
                plugin_->deactivate(plugin_);
                active_ = false;
                std::fprintf(stderr, "host: restarted after block %d\n", blockIndex);
                activate(rate);
            }
            for (const auto& b : ins) b.check("input");
            for (const auto& b : keys) b.check("side-chain");
            for (const auto& b : outs) b.check("output");
            for (uint32_t c = 0; c < outChannels_; ++c) {
                for (std::size_t i = 0; i < n; ++i) {
                    if (at + i >= delay) output.samples[(at + i - delay) * outChannels_ + c] = outs[c].data()[i];
                }
            }
        }
        plugin_->stop_processing(plugin_);
        plugin_->deactivate(plugin_);
        active_ = false;
        return output;
    }

    // The plugin's latency as the host reads it (none without the extension).
    uint32_t latency() const { return latency_ ? latency_->get(plugin_) : 0u; }

private:
    // Activates the plugin and starts its processing; reads the latency
    // where the plugin told it changed during the activation.
    void activate(double rate) {
        gLatencyChanged = false;
        if (!plugin_->activate(plugin_, rate, 1, static_cast<uint32_t>(options_.maxBlock)))
            throw Failure("activate refused");
        active_ = true;
        if (gLatencyChanged.exchange(false))
            std::fprintf(stderr, "host: latency changed to %u frames\n", latency());
        if (!plugin_->start_processing(plugin_)) throw Failure("start_processing refused");
    }

    // What a live host sends before block `block` (see --automate).
    void automate(int block, EventList& events) const {
        const auto send = [&](const clap_param_info_t& info, double value) {
            events.events.push_back(paramEvent({block, gatecomp::plugintest::clapParamSymbol(info), value}));
        };
        for (const clap_param_info_t& info : inputParams_) {
            const double span = info.max_value - info.min_value;
            const std::string module = gatecomp::plugintest::clapParamSymbol(info);
            if (module == "comp_threshold") send(info, info.min_value + span * ((block * 37) % 101) / 100.0);
            else if (module == "comp_ratio") send(info, info.min_value + span * ((block * 53) % 101) / 100.0);
            else if (block % 7 == 6) {
                const double choices[] = {info.min_value, info.max_value, info.default_value, info.min_value + span / 2};
                send(info, choices[(block / 7) % 4]);
            }
        }
    }

    // The main input port, a side-chain port (an input port that is not the
    // main one) if there is one, and the one output port.
    void findPorts() {
        inPorts_ = ports_->count(plugin_, true);
        for (uint32_t i = 0; i < inPorts_; ++i) {
            clap_audio_port_info_t info{};
            ports_->get(plugin_, i, true, &info);
            if ((info.flags & CLAP_AUDIO_PORT_IS_MAIN) && inChannels_ == 0) {
                mainIn_ = i;
                inChannels_ = info.channel_count;
            } else if (!(info.flags & CLAP_AUDIO_PORT_IS_MAIN) && keyChannels_ == 0) {
                keyIn_ = i;
                keyChannels_ = info.channel_count;
            } else {
                throw Failure("this host handles a main input port and one side-chain port");
            }
        }
        if (inChannels_ == 0) throw Failure("no main input port");
        if (ports_->count(plugin_, false) != 1) throw Failure("this host handles one output port");
        clap_audio_port_info_t info{};
        ports_->get(plugin_, 0, false, &info);
        outChannels_ = info.channel_count;
    }

    clap_event_param_value_t paramEvent(const ParamSet& s) const {
        const auto found = paramIds_.find(s.module);
        if (found == paramIds_.end()) throw Failure("no parameter " + s.module);
        clap_event_param_value_t e{};
        e.header = {sizeof e, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        e.param_id = found->second;
        e.note_id = e.port_index = e.channel = e.key = -1;
        e.value = s.value;
        return e;
    }

    const Options& options_;
    std::optional<gatecomp::kit::SharedLibrary> library_;  // unmapped after the destructor's body
    const clap_plugin_entry_t* entry_ = nullptr;
    const clap_plugin_factory_t* factory_ = nullptr;
    const clap_plugin_t* plugin_ = nullptr;
    const clap_plugin_params_t* params_ = nullptr;
    const clap_plugin_audio_ports_t* ports_ = nullptr;
    const clap_plugin_state_t* state_ = nullptr;
    const clap_plugin_latency_t* latency_ = nullptr;
    std::map<std::string, clap_id> paramIds_;
    std::vector<clap_param_info_t> inputParams_;
    uint32_t inPorts_ = 0, mainIn_ = 0, keyIn_ = 0;
    uint32_t inChannels_ = 0, keyChannels_ = 0, outChannels_ = 0;
    bool active_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Each line out as it is printed: what the plugin reported stays in the
    // output even where the process ends abnormally afterwards (a crash at
    // exit under Wine would otherwise drop a pipe's buffered output).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        const Options options = parse(argc, argv);
        if (!gatecomp::plugintest::processWatchReady()) return 1;
        Plugin plugin(options);
        if (options.list) plugin.list();
        if (!options.loadState.empty()) plugin.loadState(options.loadState);
        if (options.presets) plugin.listPresets();
        if (!options.presetLoad.empty()) plugin.loadPreset(options.presetLoad);
        if (options.flush) plugin.flush();
        if (!options.in.empty()) {
            const Audio input = gatecomp::plugintest::readWav(options.in);
            std::optional<Audio> key;
            if (!options.key.empty()) key = gatecomp::plugintest::readWav(options.key);
            const Audio* keyed = key ? &*key : nullptr;
            const double rate = options.rate > 0 ? options.rate : input.sampleRate;
            if (options.warmupRate > 0) plugin.run(input, keyed, options.warmupRate, !options.flush);
            const Audio output = plugin.run(input, keyed, rate, options.warmupRate <= 0 && !options.flush);
            if (!options.out.empty()) gatecomp::plugintest::writeWav(options.out, output);
            for (float v : output.samples) {
                if (!std::isfinite(v)) throw Failure("the output holds a value that is not finite");
            }
        }
        if (!options.in.empty() &&
            !gatecomp::plugintest::processReport((options.plugin + ", process() over the file").c_str()))
            return 1;
        if (options.values) plugin.values();
        if (!options.saveState.empty()) plugin.saveState(options.saveState);
        if (options.latency) std::printf("latency %u frames\n", plugin.latency());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clap_host: %s\n", e.what());
        return 1;
    }
}
