/*
 * Builds LV2 plugin chains that a benchmark can time through one block-processing call. A single
 * host object keeps the plugin world, the URI-to-number map and the feature list that instances
 * receive. Each instance connects its control and atom ports once, at construction, and its main
 * audio ports again on every run, because those buffers change. A chain owns its instances in
 * processing order and passes audio from one to the next through buffers of its own. The loader
 * walks a table of rows, builds a mono and a stereo chain for each, and yields either a runnable
 * subject or an entry with the reason it is absent.
 */
#include "lv2_subjects.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

#include "signals.h"

namespace gcbench {

namespace {

// The URID map a host hands its plugins; the plugins here map a few dozen
// URIs while they are instantiated, never in run().
class UridMap {
public:
    // The C callback gets back to this object through `handle`, so the map must stay at one
    // address for as long as a plugin may call it. The captureless lambda converts to the plain
    // function pointer the LV2 struct needs.
    UridMap() {
        map_.handle = this;
        map_.map = [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*>(h)->id(uri); };
    }
    LV2_URID id(const char* uri) {
        // Numbers start at 1 because LV2 reserves 0 for "no URID". The size is read before the
        // insertion, so the first URI gets 1 and the second 2; a URI seen before keeps its old
        // number, since try_emplace leaves an existing entry alone.
        const auto [it, added] = ids_.try_emplace(uri, static_cast<LV2_URID>(ids_.size() + 1));
        (void)added;
        return it->second;
    }
    LV2_URID_Map* feature() { return &map_; }

private:
    LV2_URID_Map map_{};
    std::map<std::string, LV2_URID> ids_;
};

// Everything a plugin instance may ask of the host: the URID map, the block
// length bounds and the sample rate as options.
class Host {
public:
    // The options and features built here hold pointers to this object's own members, which is why
    // copying is deleted: a copy would still point into the original.
    Host() : world_(lilv_world_new()) {
        const std::int32_t maxBlock = Lv2Chain::kMaxBlock;
        minBlock_ = 1;
        maxBlock_ = maxBlock;
        rate_ = static_cast<float>(kSampleRate);
        const LV2_URID intType = urids_.id(LV2_ATOM__Int), floatType = urids_.id(LV2_ATOM__Float);
        // The values are passed by address, so they live in members and not in locals of this
        // constructor. The entry with key 0 and a null value ends the array, which carries no
        // length.
        options_ = {
            LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, urids_.id(LV2_BUF_SIZE__minBlockLength), sizeof(std::int32_t),
                               intType, &minBlock_},
            LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, urids_.id(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t),
                               intType, &maxBlock_},
            LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, urids_.id("http://lv2plug.in/ns/ext/parameters#sampleRate"),
                               sizeof(float), floatType, &rate_},
            LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
        };
        mapFeature_ = {LV2_URID__map, urids_.feature()};
        // Takes the address of the vector's storage, so `options_` must be complete by now and
        // must not grow afterwards.
        optionsFeature_ = {LV2_OPTIONS__options, options_.data()};
        // This feature has no data. It promises plugins that no block exceeds the maxBlockLength
        // option, 4096 frames, so callers of run() must keep to that limit.
        boundedFeature_ = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
        // LV2 feature lists end with a null pointer; plugins walk the array until they meet it.
        features_ = {&mapFeature_, &optionsFeature_, &boundedFeature_, nullptr};
        // Discovers the bundles installed on the system; a bundle elsewhere has to be added
        // through loadBundle() before its plugins can be looked up.
        lilv_world_load_all(world_);
    }
    ~Host() { lilv_world_free(world_); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    LilvWorld* world() { return world_; }
    UridMap& urids() { return urids_; }
    const LV2_Feature* const* features() const { return features_.data(); }

    void loadBundle(const std::string& dir) {
        std::string uri = "file://" + dir;
        if (uri.back() != '/') uri += '/';
        LilvNode* node = lilv_new_uri(world_, uri.c_str());
        lilv_world_load_bundle(world_, node);
        lilv_node_free(node);
    }

    // Returns null when no loaded bundle describes the URI. The plugin belongs to the world, so
    // callers must not free it; the node is just the search key and is released here.
    const LilvPlugin* plugin(const char* uri) {
        LilvNode* node = lilv_new_uri(world_, uri);
        const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
        lilv_node_free(node);
        return p;
    }

private:
    LilvWorld* world_;
    UridMap urids_;
    std::int32_t minBlock_, maxBlock_;
    float rate_;
    std::vector<LV2_Options_Option> options_;
    LV2_Feature mapFeature_, optionsFeature_, boundedFeature_;
    std::vector<const LV2_Feature*> features_;
};

// Built on the first call. The object is deliberately not destroyed at exit, so the world and the
// feature data outlast instances that are torn down during static destruction.
Host& host() {
    static Host* h = new Host;  // kept for the life of the program, as the instances are
    return *h;
}

// A control value to set by port symbol; every other control keeps its default.
struct Setting {
    // Borrowed, not copied: the text must outlive the setting.
    const char* symbol;
    float value;
};

// Amplitude ratio, hence the division by 20: -40 dB gives 0.01 and -18 dB about 0.126.
float dbToLinear(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

// One instance with its ports connected: the main audio ports to the chain's
// buffers, side-chain inputs left unconnected where the plugin allows it (as
// a host with nothing to send them does) or to silence, control ports to
// values of their own, atom ports to an empty sequence (in) or a buffer with
// room for what the plugin writes (out). `error()` says why an instance
// cannot be run.
class Instance {
public:
    Instance(const LilvPlugin* plugin, const std::vector<Setting>& settings, std::size_t channels, bool strict) {
        Host& h = host();
        LilvWorld* w = h.world();
        const std::string uri = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
        instance_ = lilv_plugin_instantiate(plugin, kSampleRate, h.features());
        if (!instance_) {
            error_ = uri + " does not instantiate";
            // `instance_` is still null here, which tells the destructor that there is nothing to
            // deactivate or free.
            return;
        }
        LilvNode* audio = lilv_new_uri(w, LILV_URI_AUDIO_PORT);
        LilvNode* control = lilv_new_uri(w, LILV_URI_CONTROL_PORT);
        LilvNode* atom = lilv_new_uri(w, LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri(w, LILV_URI_INPUT_PORT);
        LilvNode* sideChain = lilv_new_uri(w, LV2_CORE_PREFIX "isSideChain");
        LilvNode* optional = lilv_new_uri(w, LV2_CORE__connectionOptional);
        const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
        // Sized once, before any port is connected: the plugin keeps the address of its element,
        // and a later reallocation would leave it pointing at freed memory.
        controls_.assign(ports, 0.0f);
        atoms_.resize(ports);
        sequenceType_ = h.urids().id(LV2_ATOM__Sequence);
        std::vector<bool> settingFound(settings.size(), false);
        for (std::uint32_t i = 0; i < ports; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const bool isInput = lilv_port_is_a(plugin, port, input);
            if (lilv_port_is_a(plugin, port, audio)) {
                if (isInput && lilv_port_has_property(plugin, port, sideChain)) {
                    const bool mayLeaveOpen = lilv_port_has_property(plugin, port, optional);
                    // Allocated once, when the first such port turns up, and shared by the others.
                    // It holds a full block because the plugin may read as many samples as run()
                    // is given frames.
                    if (!mayLeaveOpen && silence_.empty()) silence_.assign(kMaxBlock, 0.0f);
                    lilv_instance_connect_port(instance_, i, mayLeaveOpen ? nullptr : silence_.data());
                } else {
                    (isInput ? audioIn_ : audioOut_).push_back(i);
                }
            } else if (lilv_port_is_a(plugin, port, control)) {
                LilvNode* def = nullptr;
                lilv_port_get_range(plugin, port, &def, nullptr, nullptr);
                // A port without a default leaves `def` null and its value at the 0 assigned
                // above.
                if (def) controls_[i] = lilv_node_as_float(def);
                lilv_node_free(def);
                const char* symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
                for (std::size_t k = 0; k < settings.size(); ++k) {
                    if (std::strcmp(settings[k].symbol, symbol) != 0) continue;
                    controls_[i] = settings[k].value;
                    // A symbol that names an output port does not count as found, so a strict
                    // instance still reports that setting as missing.
                    settingFound[k] = isInput;
                }
                lilv_instance_connect_port(instance_, i, &controls_[i]);
            } else if (lilv_port_is_a(plugin, port, atom)) {
                // 8192 bytes make 1024 elements of 64 bits; that element type gives the buffer the
                // 8-byte alignment atoms require.
                atoms_[i].assign(kAtomBytes / sizeof(std::uint64_t), 0);
                (isInput ? atomIn_ : atomOut_).push_back(i);
                lilv_instance_connect_port(instance_, i, atoms_[i].data());
            } else {
                lilv_instance_connect_port(instance_, i, nullptr);
            }
        }
        lilv_node_free(audio);
        lilv_node_free(control);
        lilv_node_free(atom);
        lilv_node_free(input);
        lilv_node_free(sideChain);
        lilv_node_free(optional);
        // Side-chain inputs were not collected, so they do not count here. Equal input and output
        // counts are also what lets run() use one index for both lists.
        if (audioIn_.size() != channels || audioOut_.size() != channels) {
            error_ = uri + " has " + std::to_string(audioIn_.size()) + " main audio input(s) and " +
                     std::to_string(audioOut_.size()) + " output(s), not " + std::to_string(channels) + " each";
        }
        // Our own plugins must take every setting: one left at its default
        // would time another job.
        for (std::size_t k = 0; strict && error_.empty() && k < settings.size(); ++k) {
            // The loop condition tests `error_`, so the first missing setting is the one reported.
            // Instances that are not strict ignore symbols the plugin lacks.
            if (!settingFound[k]) error_ = uri + " has no input control port \"" + settings[k].symbol + "\"";
        }
        resetAtoms();
        // Reached even when `error_` is set, so that the deactivate in the destructor always has a
        // matching activate.
        lilv_instance_activate(instance_);
    }
    ~Instance() {
        if (!instance_) return;
        lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Empty when the instance can be run.
    const std::string& error() const { return error_; }

    // Call only when error() is empty: `in` and `out` must have an entry for each main port found,
    // and `frames` must not exceed kMaxBlock.
    void run(std::int32_t frames, const float* const* in, float* const* out) {
        for (std::size_t c = 0; c < audioIn_.size(); ++c) {
            // The cast is needed because connect_port takes a non-const pointer for either
            // direction; a plugin just reads its input ports.
            lilv_instance_connect_port(instance_, audioIn_[c], const_cast<float*>(in[c]));
            lilv_instance_connect_port(instance_, audioOut_[c], out[c]);
        }
        resetAtoms();
        lilv_instance_run(instance_, static_cast<std::uint32_t>(frames));
    }

private:
    static constexpr std::size_t kAtomBytes = 8192;
    static constexpr std::size_t kMaxBlock = static_cast<std::size_t>(Lv2Chain::kMaxBlock);

    // Before each run(), as a host does: the input sequence empty, the output
    // buffer's size set to its capacity.
    void resetAtoms() {
        for (std::uint32_t i : atomIn_) {
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(atoms_[i].data());
            // An atom's size leaves out its own 8-byte header. Counting the sequence body alone,
            // with no events after it, makes the sequence empty.
            seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
            seq->atom.type = sequenceType_;
            seq->body.unit = 0;
            seq->body.pad = 0;
        }
        for (std::uint32_t i : atomOut_) {
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(atoms_[i].data());
            // The capacity likewise excludes the header: 8192 - 8 = 8184 bytes. The plugin
            // overwrites this size with what it wrote, so it has to be restored before the next
            // run.
            seq->atom.size = kAtomBytes - sizeof(LV2_Atom);
            seq->atom.type = 0;
        }
    }

    LilvInstance* instance_ = nullptr;
    std::string error_;
    std::vector<float> controls_;
    std::vector<float> silence_;  // what side-chain inputs that must be connected read
    std::vector<std::vector<std::uint64_t>> atoms_;
    std::vector<std::uint32_t> audioIn_, audioOut_, atomIn_, atomOut_;
    LV2_URID sequenceType_ = 0;
};

// With `strict` set, an instance that lacks one of the requested controls is refused.
class PluginChain : public Lv2Chain {
public:
    PluginChain(int channels, bool strict) : channels_(channels), strict_(strict) {
        for (auto& b : between_) b.assign(kMaxBlock, 0.0f);
    }
    // Empty, or why the plugin cannot be run.
    std::string add(const LilvPlugin* plugin, const std::vector<Setting>& settings) {
        auto instance = std::make_unique<Instance>(plugin, settings, static_cast<std::size_t>(channels_), strict_);
        // The rejected instance is destroyed on return, and the chain keeps the stages it had.
        if (!instance->error().empty()) return instance->error();
        stages_.push_back(std::move(instance));
        return {};
    }
    void run(std::int32_t frames, const float* const* in, float* const* out) override {
        // Every stage but the last writes to the buffers between the stages,
        // which the next one reads.
        float* between[2] = {between_[0].data(), between_[1].data()};
        const float* const* from = in;
        for (std::size_t k = 0; k < stages_.size(); ++k) {
            // With two stages, the first reads `in` and writes `between`, and the second reads
            // `between` and writes `out`. A single stage goes straight from `in` to `out`.
            const bool last = k + 1 == stages_.size();
            float* const* to = last ? out : between;
            stages_[k]->run(frames, from, to);
            from = to;
        }
    }

private:
    int channels_;
    bool strict_;
    std::vector<std::unique_ptr<Instance>> stages_;
    std::vector<float> between_[2];
};

// Our LV2 plugins' control ports: every plugin control.
std::vector<Setting> ourSettings(PluginConfig config) {
    std::vector<Setting> settings;
    for (const PluginSetting& s : ownPluginSettings(config)) settings.push_back({s.symbol, static_cast<float>(s.value)});
    return settings;
}

// The gate's threshold and reduction, the compressor's threshold and ratio,
// and both attack and release times; lsp's levels are linear gains.
std::vector<Setting> lspGateSettings() {
    // As gains, the -45 dB threshold is about 0.0056 and the -40 dB reduction 0.01; the attack and
    // release times are in milliseconds.
    return {{"gt", dbToLinear(-45.0)}, {"gr", dbToLinear(-40.0)}, {"at", 1.0f}, {"rt", 50.0f}};
}
std::vector<Setting> lspCompressorSettings() {
    return {{"al", dbToLinear(-18.0)}, {"cr", 4.0f}, {"at", 5.0f}, {"rt", 80.0f}};
}
// darc's times are in seconds.
std::vector<Setting> darcSettings() { return {{"threshold", -18.0f}, {"attack", 0.005f}, {"release", 0.08f}}; }

// The chain of `uris` for `channels`, or null with `why` set.
std::shared_ptr<Lv2Chain> makeChain(int channels, bool ours, const std::vector<const char*>& uris,
                                    const std::vector<std::vector<Setting>>& settings, std::string& why) {
    // `settings[k]` belongs to `uris[k]`, so there must be at least as many settings lists as
    // URIs. `ours` doubles as the strict flag: peers may lack a control, our plugins may not.
    auto chain = std::make_shared<PluginChain>(channels, ours);
    for (std::size_t k = 0; k < uris.size(); ++k) {
        const LilvPlugin* plugin = host().plugin(uris[k]);
        if (!plugin) {
            why = ours ? std::string(uris[k]) + " is not in the bundle" : "not installed (no plugin " + std::string(uris[k]) + ")";
            return nullptr;
        }
        // An empty string means the plugin was added, so `why` is empty again when the whole chain
        // succeeds.
        why = chain->add(plugin, settings[k]);
        if (!why.empty()) return nullptr;
    }
    return chain;
}

}  // namespace

std::vector<Lv2Subject> loadLv2Subjects(const std::string& ownBundleDir, std::vector<Absent>& absent) {
    const std::string bundle = ownBundleDir + "/gatecomp.lv2";
    const bool haveBundle = std::filesystem::is_regular_file(bundle + "/manifest.ttl");
    if (haveBundle) {
        host().loadBundle(bundle);
    } else {
        // Every configuration is recorded here because the matching rows are skipped below and
        // would otherwise vanish without a reason.
        for (PluginConfig config : kPluginConfigs)
            absent.push_back({"lv2_gatecomp" + configSuffix(config), true, "no bundle at " + bundle});
    }
    const auto lspGate = lspGateSettings(), lspComp = lspCompressorSettings();
    struct Row {
        const char* name;
        bool chain, ours;
        std::vector<const char*> mono, stereo;
        // The mono and stereo plugins of a row share these settings, matched by position in the
        // URI lists.
        std::vector<std::vector<Setting>> settings;  // per plugin of the row
        PluginConfig config = PluginConfig::Defaults;
    };
    const std::vector<const char*> ourMono{"urn:gatecomp:lv2:mono"}, ourStereo{"urn:gatecomp:lv2:stereo"};
    const std::vector<Row> rows{
        {"lv2_gatecomp", true, true, ourMono, ourStereo, {ourSettings(PluginConfig::Defaults)}},
        {"lv2_gatecomp_busy", true, true, ourMono, ourStereo, {ourSettings(PluginConfig::Busy)}, PluginConfig::Busy},
        {"lsp_gate+compressor",
         true,
         false,
         {"http://lsp-plug.in/plugins/lv2/gate_mono", "http://lsp-plug.in/plugins/lv2/compressor_mono"},
         {"http://lsp-plug.in/plugins/lv2/gate_stereo", "http://lsp-plug.in/plugins/lv2/compressor_stereo"},
         {lspGate, lspComp}},
        {"lsp_gate",
         false,
         false,
         {"http://lsp-plug.in/plugins/lv2/gate_mono"},
         {"http://lsp-plug.in/plugins/lv2/gate_stereo"},
         {lspGate}},
        {"lsp_compressor",
         false,
         false,
         {"http://lsp-plug.in/plugins/lv2/compressor_mono"},
         {"http://lsp-plug.in/plugins/lv2/compressor_stereo"},
         {lspComp}},
        {"x42_darc",
         false,
         false,
         {"http://gareus.org/oss/lv2/darc#mono"},
         {"http://gareus.org/oss/lv2/darc#stereo"},
         {darcSettings()}},
    };
    std::vector<Lv2Subject> subjects;
    for (const Row& r : rows) {
        // Already listed as absent above; going on would add it a second time.
        if (r.ours && !haveBundle) continue;
        std::string why;
        auto mono = makeChain(1, r.ours, r.mono, r.settings, why);
        // Stereo is tried only once mono has succeeded, so `why` still holds the mono failure when
        // there is one. One failing layout drops the whole row.
        auto stereo = mono ? makeChain(2, r.ours, r.stereo, r.settings, why) : nullptr;
        if (!mono || !stereo) {
            absent.push_back({r.name, r.ours, why});
            continue;
        }
        subjects.push_back(Lv2Subject{r.name, r.chain, r.ours, std::move(mono), std::move(stereo), r.config});
    }
    return subjects;
}

}  // namespace gcbench
