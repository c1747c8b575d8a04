// An LV2 host (lilv) that runs each plugin of a bundle over a take, changing
// controls between blocks as a live host does (threshold and ratio every
// block, every other control now and then, the bundle's presets when it has
// any), and counts every allocation, lock and system call made inside run()
// after activate(): there must be none.
//
//   gatecomp_lv2_run_watch BUNDLE_DIR PROBE_MODULE
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "call_watch.h"
#include "watch_report.h"

namespace {

// The take is two seconds long: 96000 frames at 48000 per second.
constexpr double kRate = 48000.0;
constexpr int kFrames = 96000;
constexpr int kMaxBlock = 4096;
// The sizes are used in turn and sum to 4629 frames. Twenty rounds cover 92580 frames; the 3420
// left take 64, 1 and 333, then a block cut to 3022, so a plugin runs 124 blocks. The largest size
// must stay kMaxBlock, because the audio buffers are allocated with that length.
constexpr int kBlockSizes[] = {64, 1, 333, kMaxBlock, 7, 128};

// The URID map the plugins and lilv's preset loading get; used outside run().
struct UridMap {
    std::unordered_map<std::string, LV2_URID> ids;
    // The handle is this object's own address, so a UridMap must stay where it was built: a copy
    // would still map into the original's table. The lambda captures nothing, which lets it
    // convert to the plain function pointer LV2 expects.
    LV2_URID_Map feature{this, [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
                             auto& ids = static_cast<UridMap*>(h)->ids;
                             // Ids start at 1 because LV2 reserves 0 for "no URID". emplace leaves
                             // a known URI's entry alone and returns it, so the first URI gets 1,
                             // the next new one 2, and asking for the first again still gives 1.
                             return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
                         }};
    LV2_URID map(const char* uri) { return feature.map(feature.handle, uri); }
};

// One preset as port values.
using Preset = std::vector<std::pair<std::uint32_t, float>>;

// Carries what the port value callback needs through its single void pointer, and collects the
// values it accepts.
struct PresetReader {
    const LilvPlugin* plugin;
    LilvWorld* world;
    LV2_URID floatType;
    Preset values;
};

// Returns one entry for each preset whose state could be read. An entry may be empty when none of
// its values fitted a port; watchPlugin rejects such a preset.
std::vector<Preset> loadPresets(LilvWorld* world, const LilvPlugin* plugin, UridMap& urids) {
    std::vector<Preset> presets;
    LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
    LilvNodes* related = lilv_plugin_get_related(plugin, presetClass);
    LILV_FOREACH (nodes, i, related) {
        const LilvNode* node = lilv_nodes_get(related, i);
        // The preset's own data has to be loaded into the world before a state can be built from
        // its node; the bundle's manifest may only point to it.
        lilv_world_load_resource(world, node);
        LilvState* state = lilv_state_new_from_world(world, &urids.feature, node);
        if (!state) continue;
        // The float type is mapped through the same table that lilv was given for the state, so
        // the ids compared in the callback come from one numbering.
        PresetReader reader{plugin, world, urids.map(LV2_ATOM__Float), {}};
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* user, const void* value, std::uint32_t size, std::uint32_t type) {
                auto* r = static_cast<PresetReader*>(user);
                LilvNode* sym = lilv_new_string(r->world, symbol);
                const LilvPort* port = lilv_plugin_get_port_by_symbol(r->plugin, sym);
                lilv_node_free(sym);
                // Values for symbols the plugin lacks, and values that are not plain floats, are
                // dropped. The type and size test has to come before the cast that reads the value
                // as a float.
                if (port && type == r->floatType && size == sizeof(float)) {
                    r->values.emplace_back(lilv_port_get_index(r->plugin, port), *static_cast<const float*>(value));
                }
            },
            &reader);
        presets.push_back(std::move(reader.values));
        lilv_state_free(state);
    }
    lilv_nodes_free(related);
    lilv_node_free(presetClass);
    return presets;
}

// A take for `channels` inputs: notes that start loud and die into hiss.
float takeSample(int frame, int channel) {
    const double t = frame / kRate;
    // The note restarts every half second, or 24000 frames, so the take holds four of them. By its
    // end each has decayed by exp(-4), from 0.9 to about 0.016.
    const double inNote = std::fmod(t, 0.5);
    const double note = 0.9 * std::exp(-8.0 * inNote) * std::sin(2 * 3.141592653589793 * (110.0 + 55.0 * channel) * t);
    // The hiss is computed from the frame and channel alone, so a sample doesn't depend on how the
    // take is cut into blocks. The top 24 bits of the product give a fraction from 0 up to 1,
    // scaled to between -0.001 and 0.001.
    const unsigned hash = static_cast<unsigned>(frame * 2 + channel) * 2654435761u;
    return static_cast<float>(note + (static_cast<double>(hash >> 8) / 16777216.0 - 0.5) * 0.002);
}

// The ranges are indexed by port number, while the other lists hold port numbers. UINT32_MAX in
// threshold or ratio means the plugin has no such control, and sweep then does nothing.
struct Ports {
    std::vector<float> min, max, def;
    std::vector<std::uint32_t> audioIn, audioOut, controlIn;
    std::uint32_t threshold = UINT32_MAX, ratio = UINT32_MAX;
};

Ports describePorts(LilvWorld* world, const LilvPlugin* plugin) {
    Ports p;
    const std::uint32_t n = lilv_plugin_get_num_ports(plugin);
    p.min.resize(n);
    p.max.resize(n);
    p.def.resize(n);
    // lilv writes NaN where a port declares no minimum, maximum or default.
    lilv_plugin_get_port_ranges_float(plugin, p.min.data(), p.max.data(), p.def.data());
    LilvNode* audio = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
    LilvNode* control = lilv_new_uri(world, LILV_URI_CONTROL_PORT);
    LilvNode* input = lilv_new_uri(world, LILV_URI_INPUT_PORT);
    for (std::uint32_t i = 0; i < n; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const bool in = lilv_port_is_a(plugin, port, input);
        if (lilv_port_is_a(plugin, port, audio)) {
            (in ? p.audioIn : p.audioOut).push_back(i);
        } else if (lilv_port_is_a(plugin, port, control) && in) {
            p.controlIn.push_back(i);
            const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
            if (symbol == "comp_threshold") p.threshold = i;
            if (symbol == "comp_ratio") p.ratio = i;
        }
        // A missing default becomes the minimum, or 0 when that is missing too, so the values
        // connected at the start are not NaN for want of a default.
        if (std::isnan(p.def[i])) p.def[i] = std::isnan(p.min[i]) ? 0.0f : p.min[i];
    }
    lilv_node_free(audio);
    lilv_node_free(control);
    lilv_node_free(input);
    return p;
}

// The control values a host sets before block `block`: threshold and ratio
// sweep their ranges block by block; every seventh block all other controls
// jump to their minimum, maximum, default or middle; every twentieth block the
// next preset is applied where there are presets.
void setControls(int block, const Ports& p, const std::vector<Preset>& presets, std::vector<float>& values) {
    // Since 101 is prime, 101 successive blocks visit every hundredth of the range once, both ends
    // included. The two steps differ so that the controls don't move together: at block 3 the
    // threshold stands at 111 % 101 = 10 hundredths and the ratio at 159 % 101 = 58.
    const auto sweep = [&](std::uint32_t port, int step) {
        if (port == UINT32_MAX) return;
        values[port] = p.min[port] + (p.max[port] - p.min[port]) * static_cast<float>((block * step) % 101) / 100.0f;
    };
    sweep(p.threshold, 37);
    sweep(p.ratio, 53);
    // Blocks 6, 13, 20 and 27 choose minimum, maximum, default and middle in that order, then the
    // cycle repeats. In between, the controls keep their last values.
    if (block % 7 == 6) {
        for (std::uint32_t port : p.controlIn) {
            if (port == p.threshold || port == p.ratio) continue;
            const float choices[] = {p.min[port], p.max[port], p.def[port], (p.min[port] + p.max[port]) / 2};
            values[port] = choices[(block / 7) % 4];
        }
    }
    // Block 19 applies the first preset and block 39 the second, wrapping round at the end of the
    // list. This comes last so that the preset overrides the sweep in its own block; from the next
    // block on, threshold and ratio sweep again.
    if (!presets.empty() && block % 20 == 19) {
        for (const auto& [port, value] : presets[(block / 20) % presets.size()]) values[port] = value;
    }
}

// Instantiates one plugin, connects its ports, runs the take and reports the counts. The result is
// false for an empty preset, a failed instantiation, a counted call or too many silent blocks.
bool watchPlugin(LilvWorld* world, const LilvPlugin* plugin, UridMap& urids) {
    const std::string uri = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
    const Ports ports = describePorts(world, plugin);
    const std::vector<Preset> presets = loadPresets(world, plugin, urids);
    for (const Preset& preset : presets) {
        if (preset.empty()) {
            std::fprintf(stderr, "%s: a preset without control values\n", uri.c_str());
            return false;
        }
    }

    LV2_Feature mapFeature{LV2_URID__map, &urids.feature};
    // LV2 feature lists end with a null pointer.
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    LilvInstance* instance = lilv_plugin_instantiate(plugin, kRate, features);
    if (!instance) {
        std::fprintf(stderr, "%s: cannot instantiate\n", uri.c_str());
        return false;
    }
    std::vector<float> values = ports.def;  // every control port, inputs and outputs
    std::vector<std::vector<float>> in(ports.audioIn.size(), std::vector<float>(kMaxBlock));
    std::vector<std::vector<float>> out(ports.audioOut.size(), std::vector<float>(kMaxBlock));
    // Every port first gets a float of its own, and the audio ports are then reconnected to their
    // buffers. The plugin keeps these addresses, so values, in and out must not be resized while
    // the instance lives; setControls only writes elements in place.
    for (std::uint32_t i = 0; i < values.size(); ++i) lilv_instance_connect_port(instance, i, &values[i]);
    for (std::size_t c = 0; c < in.size(); ++c) lilv_instance_connect_port(instance, ports.audioIn[c], in[c].data());
    for (std::size_t c = 0; c < out.size(); ++c) lilv_instance_connect_port(instance, ports.audioOut[c], out[c].data());
    lilv_instance_activate(instance);

    // Reset once, ahead of the loop, so that the counts add up over all blocks.
    call_watch_reset();
    int block = 0, audibleBlocks = 0;
    for (int frame = 0; frame < kFrames; ++block) {
        const int frames = std::min(kBlockSizes[block % std::size(kBlockSizes)], kFrames - frame);
        // Controls and input are prepared before the watch begins, so only run() lies between
        // begin and end.
        setControls(block, ports, presets, values);
        for (std::size_t c = 0; c < in.size(); ++c) {
            for (int i = 0; i < frames; ++i) in[c][i] = takeSample(frame + i, static_cast<int>(c));
        }
        // Without this clearing, sound left over from an earlier block could make a plugin that
        // writes nothing look audible.
        std::fill(out[0].begin(), out[0].begin() + frames, 0.0f);
        call_watch_begin();
        lilv_instance_run(instance, static_cast<std::uint32_t>(frames));
        call_watch_end();
        if (std::any_of(out[0].begin(), out[0].begin() + frames, [](float v) { return v != 0.0f; })) ++audibleBlocks;
        frame += frames;
    }
    const bool clean = gatecomp::realtime::reportClean(uri + ", run() over " + std::to_string(block) + " blocks with " +
                                                       std::to_string(presets.size()) + " presets");
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    // A plugin that gave up on its controls would process nothing and pass.
    if (audibleBlocks < block / 2) {
        std::fprintf(stderr, "%s: only %d of %d blocks produced sound\n", uri.c_str(), audibleBlocks, block);
        return false;
    }
    return clean;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BUNDLE_DIR PROBE_MODULE\n", argv[0]);
        return 2;
    }
    // A count of zero means something only once the watch has been shown to see calls from a
    // loaded module, so this check comes first.
    if (!gatecomp::realtime::watchSeesModule(argv[2])) return 1;

    UridMap urids;
    LilvWorld* world = lilv_world_new();
    // A file URI needs an absolute path, whereas the argument may be relative.
    std::string bundlePath = std::filesystem::absolute(argv[1]).lexically_normal().string();
    if (!bundlePath.ends_with('/')) bundlePath += '/';  // lilv takes a bundle URI with its slash
    const std::string bundleUri = "file://" + bundlePath;
    LilvNode* bundle = lilv_new_uri(world, bundleUri.c_str());
    lilv_world_load_bundle(world, bundle);
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
    // A bundle without plugins fails here; otherwise the loop below would run zero times and pass.
    bool clean = lilv_plugins_size(plugins) > 0;
    if (!clean) std::fprintf(stderr, "no plugins in %s\n", bundleUri.c_str());
    // The compound assignment doesn't short-circuit, so the remaining plugins are still run and
    // reported after one fails.
    LILV_FOREACH (plugins, i, plugins) clean &= watchPlugin(world, lilv_plugins_get(plugins, i), urids);
    lilv_node_free(bundle);
    lilv_world_free(world);
    std::printf(clean ? "no run() allocated, locked or entered the kernel\n" : "FAILED: see above\n");
    return clean ? 0 : 1;
}
