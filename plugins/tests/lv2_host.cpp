// A small LV2 host for the tests, on the LV2 headers alone (no RDF
// library, so that it builds for any target): reads the bundle's manifest
// and the files it points to (turtle_graph.h) for the plugin's binary, ports
// and presets, loads the binary with dlopen, instantiates the plugin through
// its lv2_descriptor, connects every port (the side-chain inputs only to a
// key file's channels: they are connectionOptional), sets the input
// controls before activating it, as LV2 hosts do, and runs a float WAV file
// through it block by block.
//
//   lv2_host BUNDLE URI --in IN.wav --out OUT.wav [options]
//     --key KEY.wav        into the side-chain inputs (lv2:isSideChain), as
//                          long as the input or shorter, then silence; fewer
//                          channels than those ports leave the others
//                          unconnected. Without it none is connected.
//     --set SYMBOL=VALUE   an input control by its port symbol; repeatable
//     --preset URI         the control values of a preset (pset:Preset) of
//                          the bundle, before the --set values
//     --block N            frames per run() call (default 256)
//     --compensate         the output aligned with the input: the latency the
//                          plugin reports on its latency port once activated
//                          is run past the input's end and left out of the
//                          output's start
//     --latency            print that latency ("latency N frames")
#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "process_hooks.h"
#include "turtle_graph.h"
#include "wav_file.h"

namespace {

using gatecomp::plugintest::Audio;
using gatecomp::plugintest::TurtleGraph;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const std::string kLv2 = "http://lv2plug.in/ns/lv2core#";
const std::string kPset = "http://lv2plug.in/ns/ext/presets#";
const std::string kSeeAlso = "http://www.w3.org/2000/01/rdf-schema#seeAlso";

struct Options {
    std::string bundle, uri, in, out, key, preset;
    std::vector<std::pair<std::string, float>> sets;
    std::size_t block = 256;
    bool compensate = false, latency = false;
};

Options parse(int argc, char** argv) {
    if (argc < 3) {
        throw Failure("usage: lv2_host BUNDLE URI --in IN.wav --out OUT.wav [--key KEY.wav] [--set SYMBOL=VALUE]... "
                      "[--preset URI] [--block N] [--compensate] [--latency]");
    }
    Options o;
    o.bundle = argv[1];
    while (o.bundle.size() > 1 && o.bundle.back() == '/') o.bundle.pop_back();
    o.uri = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw Failure(a + " needs a value");
            return argv[++i];
        };
        if (a == "--in") o.in = next();
        else if (a == "--out") o.out = next();
        else if (a == "--key") o.key = next();
        else if (a == "--preset") o.preset = next();
        else if (a == "--block") o.block = static_cast<std::size_t>(std::atol(next().c_str()));
        else if (a == "--compensate") o.compensate = true;
        else if (a == "--latency") o.latency = true;
        else if (a == "--set") {
            const std::string s = next();
            const std::size_t eq = s.find('=');
            if (eq == std::string::npos) throw Failure("--set wants SYMBOL=VALUE, not " + s);
            o.sets.emplace_back(s.substr(0, eq), std::strtof(s.c_str() + eq + 1, nullptr));
        } else {
            throw Failure("unknown option " + a);
        }
    }
    if (o.block == 0) throw Failure("--block must be at least 1");
    return o;
}

// A port as the plugin's description gives it.
struct Port {
    std::uint32_t index = 0;
    std::string symbol;
    bool audio = false, input = false, sideChain = false, reportsLatency = false;
    float defaultValue = 0.0f;
};

// What the bundle says of one plugin: its binary, its ports in index order,
// and its presets' values by URI.
struct Description {
    std::string binary;
    std::vector<Port> ports;
    std::map<std::string, std::vector<std::pair<std::string, float>>> presets;
};

float number(const std::string& term, const std::string& what) {
    const std::string text = TurtleGraph::literal(term);
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != '\0') throw Failure(what + ": not a number: " + term);
    return v;
}

Description describe(const std::string& bundle, const std::string& uri) {
    TurtleGraph graph;
    graph.load(bundle + "/manifest.ttl");
    if (!graph.has(uri, gatecomp::plugintest::kRdfType, kLv2 + "Plugin")) {
        throw Failure(bundle + "/manifest.ttl announces no plugin " + uri);
    }
    // The files the manifest points to, for the plugin and its presets.
    std::vector<std::string> files = graph.objects(uri, kSeeAlso);
    const std::vector<std::string> presets = graph.subjects(kLv2 + "appliesTo", uri);
    for (const std::string& preset : presets) {
        for (const std::string& f : graph.objects(preset, kSeeAlso)) files.push_back(f);
    }
    std::vector<std::string> loaded;
    for (const std::string& f : files) {
        bool seen = false;
        for (const std::string& l : loaded) seen = seen || l == f;
        if (!seen) {
            graph.load(f);
            loaded.push_back(f);
        }
    }

    Description d;
    d.binary = graph.object(uri, kLv2 + "binary");
    if (d.binary.empty()) throw Failure(uri + ": no lv2:binary");
    for (const std::string& node : graph.objects(uri, kLv2 + "port")) {
        Port p;
        p.symbol = TurtleGraph::literal(graph.object(node, kLv2 + "symbol"));
        p.index = static_cast<std::uint32_t>(number(graph.object(node, kLv2 + "index"), p.symbol + " lv2:index"));
        const std::string type = gatecomp::plugintest::kRdfType;
        p.audio = graph.has(node, type, kLv2 + "AudioPort");
        p.input = graph.has(node, type, kLv2 + "InputPort");
        if (!p.audio && !graph.has(node, type, kLv2 + "ControlPort")) throw Failure(p.symbol + ": a port of a kind this host lacks");
        if (p.input == graph.has(node, type, kLv2 + "OutputPort")) throw Failure(p.symbol + ": neither input nor output");
        p.sideChain = graph.has(node, kLv2 + "portProperty", kLv2 + "isSideChain");
        p.reportsLatency = graph.has(node, kLv2 + "portProperty", kLv2 + "reportsLatency") ||
                           graph.has(node, kLv2 + "designation", kLv2 + "latency");
        if (const std::string def = graph.object(node, kLv2 + "default"); !def.empty()) {
            p.defaultValue = number(def, p.symbol + " lv2:default");
        }
        d.ports.push_back(p);
    }
    std::vector<Port> ordered(d.ports.size());
    std::vector<bool> filled(d.ports.size());
    for (const Port& p : d.ports) {
        if (p.index >= ordered.size() || filled[p.index]) throw Failure(uri + ": port indices are not 0 to N-1");
        ordered[p.index] = p;
        filled[p.index] = true;
    }
    d.ports = std::move(ordered);
    for (const std::string& preset : presets) {
        auto& values = d.presets[preset];
        for (const std::string& node : graph.objects(preset, kLv2 + "port")) {
            const std::string symbol = TurtleGraph::literal(graph.object(node, kLv2 + "symbol"));
            values.emplace_back(symbol, number(graph.object(node, kPset + "value"), preset + " " + symbol));
        }
    }
    return d;
}

// The plugin's binary, loaded, and its descriptor of `uri`.
class Library {
public:
    Library(const std::string& path, const std::string& uri) {
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) throw Failure(std::string("dlopen: ") + dlerror());
        const auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(handle_, "lv2_descriptor"));
        if (!entry) throw Failure(path + ": no lv2_descriptor");
        for (std::uint32_t i = 0; (descriptor_ = entry(i)) != nullptr; ++i) {
            if (uri == descriptor_->URI) return;
        }
        throw Failure(path + ": no descriptor of " + uri);
    }
    ~Library() {
        if (handle_) dlclose(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const LV2_Descriptor& descriptor() const { return *descriptor_; }

private:
    void* handle_ = nullptr;
    const LV2_Descriptor* descriptor_ = nullptr;
};

struct Run {
    Audio output;
    std::uint32_t latency = 0;
};

Run run(const Options& o, const Description& d, const LV2_Descriptor& plugin, const Audio& input,
        const std::optional<Audio>& key) {
    std::vector<float> values(d.ports.size());
    std::vector<std::vector<float>> buffers(d.ports.size());
    std::vector<std::uint32_t> ins, outs, keys;
    std::optional<std::uint32_t> latencyPort;
    for (const Port& p : d.ports) {
        values[p.index] = p.defaultValue;
        if (!p.audio) {
            if (!p.input && p.reportsLatency) latencyPort = p.index;
            continue;
        }
        (p.sideChain ? keys : p.input ? ins : outs).push_back(p.index);
        buffers[p.index].resize(o.block);
    }
    if (ins.size() != static_cast<std::size_t>(input.channels)) {
        throw Failure(o.uri + " has " + std::to_string(ins.size()) + " audio inputs, " + o.in + " " +
                      std::to_string(input.channels) + " channels");
    }
    const auto setControl = [&](const std::string& symbol, float value) {
        for (const Port& p : d.ports) {
            if (p.symbol == symbol && !p.audio && p.input) {
                values[p.index] = value;
                return;
            }
        }
        throw Failure(o.uri + " has no input control " + symbol);
    };
    if (!o.preset.empty()) {
        const auto preset = d.presets.find(o.preset);
        if (preset == d.presets.end()) throw Failure("no preset " + o.preset + " of " + o.uri);
        for (const auto& [symbol, value] : preset->second) setControl(symbol, value);
    }
    for (const auto& [symbol, value] : o.sets) setControl(symbol, value);
    const std::size_t keyed = key ? std::min<std::size_t>(static_cast<std::size_t>(key->channels), keys.size()) : 0;

    static const LV2_Feature* const kNoFeatures[] = {nullptr};
    const std::string bundlePath = o.bundle + "/";
    LV2_Handle h = plugin.instantiate(&plugin, input.sampleRate, bundlePath.c_str(), kNoFeatures);
    if (!h) throw Failure("instantiate failed");
    for (const Port& p : d.ports) {
        void* data = p.audio ? static_cast<void*>(buffers[p.index].data()) : &values[p.index];
        if (p.sideChain) {
            std::size_t c = 0;
            while (keys[c] != p.index) ++c;
            if (c >= keyed) data = nullptr;
        }
        plugin.connect_port(h, p.index, data);
    }
    if (plugin.activate) plugin.activate(h);

    Run r;
    if (latencyPort) r.latency = static_cast<std::uint32_t>(values[*latencyPort]);
    const std::size_t delay = o.compensate ? r.latency : 0;
    const std::size_t frames = input.frames() + delay;
    r.output.channels = static_cast<int>(outs.size());
    r.output.sampleRate = input.sampleRate;
    r.output.samples.resize(input.frames() * outs.size());
    for (std::size_t at = 0; at < frames; at += o.block) {
        const std::size_t n = std::min(o.block, frames - at);
        for (std::size_t c = 0; c < ins.size(); ++c) {
            for (std::size_t i = 0; i < n; ++i)
                buffers[ins[c]][i] = at + i < input.frames() ? input.samples[(at + i) * ins.size() + c] : 0.0f;
        }
        for (std::size_t c = 0; c < keyed; ++c) {
            const auto width = static_cast<std::size_t>(key->channels);
            for (std::size_t i = 0; i < n; ++i)
                buffers[keys[c]][i] = at + i < key->frames() ? key->samples[(at + i) * width + c] : 0.0f;
        }
        gatecomp::plugintest::processBegin();
        plugin.run(h, static_cast<std::uint32_t>(n));
        gatecomp::plugintest::processEnd();
        for (std::size_t c = 0; c < outs.size(); ++c) {
            for (std::size_t i = 0; i < n; ++i) {
                if (at + i >= delay) r.output.samples[(at + i - delay) * outs.size() + c] = buffers[outs[c]][i];
            }
        }
    }
    if (plugin.deactivate) plugin.deactivate(h);
    plugin.cleanup(h);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options o = parse(argc, argv);
        const Description d = describe(o.bundle, o.uri);
        if (!gatecomp::plugintest::processWatchReady()) return 1;
        const Library library(d.binary, o.uri);
        if (o.in.empty()) throw Failure("no --in file");
        const Audio input = gatecomp::plugintest::readWav(o.in);
        std::optional<Audio> key;
        if (!o.key.empty()) key = gatecomp::plugintest::readWav(o.key);
        const Run r = run(o, d, library.descriptor(), input, key);
        for (float v : r.output.samples) {
            if (!std::isfinite(v)) throw Failure("the output holds a value that is not finite");
        }
        if (!o.out.empty()) gatecomp::plugintest::writeWav(o.out, r.output);
        if (!gatecomp::plugintest::processReport((o.uri + ", run() over the file").c_str())) return 1;
        if (o.latency) std::printf("latency %u frames\n", r.latency);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lv2_host: %s\n", e.what());
        return 1;
    }
}
