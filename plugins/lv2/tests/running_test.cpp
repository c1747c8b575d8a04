// The LV2 plugins while running, loaded from the bundle with lilv as a host
// loads them, every port connected: whatever a host puts in a control port
// (past either end of the range, at the ends, NaN, infinite), run() writes
// every output sample and every meter port, the host's poison in those
// buffers before each block notwithstanding, and sounds as the host kit's
// plugin processor set to the value the control stands for: the nearer end
// of its range for a value beyond it, the value before for NaN.
//
//   gatecomp_lv2_running_test BUNDLE_DIR
#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "gatecomp/controls.h"
#include "gatecomp/plugin_processor.h"

namespace kit = gatecomp::kit;

namespace {

std::string gBundle;

constexpr double kRate = 48000.0;
// The signal changes level every 400 frames, so with blocks of 300 the changes at frames 400 and
// 800 fall inside the second and third block, not on an edge.
constexpr std::uint32_t kBlock = 300;
// What a careless host leaves in its buffers: far from any sample or level.
constexpr float kPoison = -3.5e31f;
constexpr float kInf = std::numeric_limits<float>::infinity();

// A host's port value, and the value the control must then hold; NaN as
// the expectation: the value it held before.
struct Row {
    const char* name;
    float (*port)(const kit::Control&);
    // Gives the table's own double, not the float sent to the port, so where an end of the range
    // has no exact float the processor is still compared at the table's value.
    double (*holds)(const kit::Control&);
};

double span(const kit::Control& c) { return c.max - c.min; }
// NaN marks "no new value" for the test loop, which then leaves the reference processor as it was.
double keep(const kit::Control&) { return std::nan(""); }
double minOf(const kit::Control& c) { return c.min; }
double maxOf(const kit::Control& c) { return c.max; }

// The lambdas capture nothing, so they convert to the plain function pointers in Row. The near
// misses are one float step from the end, the smallest overshoot a port can carry; the far ones go
// a whole range plus 1 beyond it, so for a range of 0 to 10 they send 21 and -11.
const Row kRows[] = {
    {"at the maximum", [](const kit::Control& c) { return static_cast<float>(c.max); }, maxOf},
    {"at the minimum", [](const kit::Control& c) { return static_cast<float>(c.min); }, minOf},
    {"one float step above the maximum",
     [](const kit::Control& c) { return std::nextafter(static_cast<float>(c.max), kInf); }, maxOf},
    {"one float step below the minimum",
     [](const kit::Control& c) { return std::nextafter(static_cast<float>(c.min), -kInf); }, minOf},
    {"far above the maximum", [](const kit::Control& c) { return static_cast<float>(c.max + span(c) + 1.0); }, maxOf},
    {"far below the minimum", [](const kit::Control& c) { return static_cast<float>(c.min - span(c) - 1.0); }, minOf},
    {"+infinity", [](const kit::Control&) { return kInf; }, maxOf},
    {"-infinity", [](const kit::Control&) { return -kInf; }, minOf},
    {"NaN", [](const kit::Control&) { return std::numeric_limits<float>::quiet_NaN(); }, keep},
};

// The control value of each block: the row's from the first block, then the
// default for one block, then the row's again.
constexpr int kBlocks = 4;
// The second block repeats the row's value, which leaves the held value as it is; the third goes
// back to the default, so the fourth shows the value being taken up again by a running plugin. In
// the NaN row the default is held throughout.
constexpr bool kRowAt[kBlocks] = {true, true, false, true};

// Tones that rise above the thresholds and fall into the gate, one signal
// per channel and another for the side-chain key.
std::vector<float> signal(std::uint32_t frames, double hz, double level) {
    std::vector<float> out(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Integer division numbers the 400-frame stretches: stretch 0 gets 1.0, stretch 1 gets
        // 0.2, stretch 2 gets 0.001. The 1200 frames of a run hold each once, so at level 0.9 the
        // peaks are about 0.9, 0.18 and 0.0009.
        const double burst = (i / 400) % 3 == 2 ? 0.001 : ((i / 400) % 2 ? 0.2 : 1.0);
        out[i] = static_cast<float>(level * burst * std::sin(2.0 * std::numbers::pi * hz * i / kRate));
    }
    return out;
}

// Compares the bits, so there is no tolerance, and 0.0 and -0.0 count as different.
bool same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Owns the lilv world and the URI nodes used to classify ports. Plugins and ports looked up
// through it belong to the world, so it must outlive each use of them.
class World {
public:
    World() : world_(lilv_world_new()) {
        // lilv takes a bundle as the URI of its directory with a trailing slash, hence the
        // absolute path and the added "/".
        const std::string dir = std::filesystem::absolute(gBundle).string() + "/";
        LilvNode* uri = lilv_new_file_uri(world_, nullptr, dir.c_str());
        lilv_world_load_bundle(world_, uri);
        lilv_node_free(uri);
        // The accessors below pick these nodes by position, so this order and their indices must
        // change together.
        for (const char* u : {LILV_URI_INPUT_PORT, LILV_URI_AUDIO_PORT, LILV_URI_CONTROL_PORT,
                              "http://lv2plug.in/ns/lv2core#isSideChain"}) {
            nodes_.push_back(lilv_new_uri(world_, u));
        }
    }
    ~World() {
        for (LilvNode* n : nodes_) lilv_node_free(n);
        lilv_world_free(world_);
    }
    // Returns null when the bundle has no plugin of that URI; the caller must not free the result.
    const LilvPlugin* plugin(const char* uri) {
        LilvNode* node = lilv_new_uri(world_, uri);
        const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
        lilv_node_free(node);
        return p;
    }
    const LilvNode* input() const { return nodes_[0]; }
    const LilvNode* audio() const { return nodes_[1]; }
    const LilvNode* control() const { return nodes_[2]; }
    const LilvNode* sideChain() const { return nodes_[3]; }

private:
    LilvWorld* world_;
    std::vector<LilvNode*> nodes_;
};

// One instance of a plugin with a buffer on every port.
class Running {
public:
    // Sorts the ports by class and direction and connects each one to its buffer. If instantiation
    // fails it stops at once, so ok() must be asked before any other use.
    Running(World& world, const LilvPlugin* plugin) {
        instance_ = lilv_plugin_instantiate(plugin, kRate, nullptr);
        if (!instance_) return;
        const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
        // Sized before the first connect and never resized later: the plugin keeps the addresses
        // of these elements.
        controls_.assign(ports, 0.0f);
        audio_.resize(ports);
        for (std::uint32_t i = 0; i < ports; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const bool input = lilv_port_is_a(plugin, port, world.input());
            if (lilv_port_is_a(plugin, port, world.audio())) {
                audio_[i].resize(kBlock);
                // The three lists fill in port order, and run() pairs their entries by channel, so
                // the n-th input, key and output port must belong to the same channel.
                if (!input) outputs_.push_back(i);
                else if (lilv_port_has_property(plugin, port, world.sideChain())) keys_.push_back(i);
                else inputs_.push_back(i);
                lilv_instance_connect_port(instance_, i, audio_[i].data());
                continue;
            }
            if (!input) {
                meters_.push_back(i);
                meterSymbols_.emplace_back(lilv_node_as_string(lilv_port_get_symbol(plugin, port)));
            } else {
                const char* symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
                const kit::Control* c = kit::findControlBySymbol(symbol);
                // The control's place in the kit's table is the index that set() takes, so the
                // test can address a port without knowing the plugin's port numbers.
                controlPort_[c - kit::kControls] = i;
                controls_[i] = static_cast<float>(c->defaultValue);
            }
            lilv_instance_connect_port(instance_, i, &controls_[i]);
        }
    }
    ~Running() {
        if (instance_) {
            lilv_instance_deactivate(instance_);
            lilv_instance_free(instance_);
        }
    }
    bool ok() const { return instance_ != nullptr; }
    void set(std::size_t control, float value) { controls_[controlPort_[control]] = value; }
    void activate() { lilv_instance_activate(instance_); }
    // One block of the given channel and key signals from frame `at`, every
    // output and meter poisoned first.
    void run(const std::vector<std::vector<float>>& in, const std::vector<std::vector<float>>& key, std::size_t at) {
        for (std::size_t c = 0; c < inputs_.size(); ++c) {
            std::copy_n(in[c].begin() + at, kBlock, audio_[inputs_[c]].begin());
            std::copy_n(key[c].begin() + at, kBlock, audio_[keys_[c]].begin());
            // The buffer already has kBlock elements, so assign() overwrites in place and the
            // connected address stays valid.
            audio_[outputs_[c]].assign(kBlock, kPoison);
        }
        for (std::uint32_t m : meters_) controls_[m] = kPoison;
        lilv_instance_run(instance_, kBlock);
    }
    std::size_t channels() const { return inputs_.size(); }
    const std::vector<float>& output(std::size_t channel) const { return audio_[outputs_[channel]]; }
    // The output controls (the meters and the latency) and their symbols.
    std::vector<float> meters() const {
        std::vector<float> m;
        for (std::uint32_t p : meters_) m.push_back(controls_[p]);
        return m;
    }
    const std::vector<std::string>& meterSymbols() const { return meterSymbols_; }

private:
    LilvInstance* instance_ = nullptr;
    std::vector<float> controls_;
    std::vector<std::vector<float>> audio_;
    std::vector<std::uint32_t> inputs_, outputs_, keys_, meters_;
    std::vector<std::string> meterSymbols_;
    std::uint32_t controlPort_[kit::kAllPluginControlCount] = {};
};

TEST(Running, EveryOutputAndMeterWrittenAndEveryControlHeldInItsRange) {
    World world;
    const std::string deliverables = gBundle + "/deliverables";
    for (const char* uri : {"urn:gatecomp:lv2:mono", "urn:gatecomp:lv2:stereo"}) {
        const LilvPlugin* plugin = world.plugin(uri);
        ASSERT_NE(plugin, nullptr) << uri;
        const bool pair = std::string(uri) == "urn:gatecomp:lv2:stereo";
        const std::uint32_t frames = kBlock * kBlocks;
        std::vector<std::vector<float>> in{signal(frames, 220.0, 0.9)}, key{signal(frames, 330.0, 0.5)};
        if (pair) {
            in.push_back(signal(frames, 275.0, 0.6));
            key.push_back(signal(frames, 410.0, 0.3));
        }
        for (std::size_t c = 0; c < kit::kAllPluginControlCount; ++c) {
            const kit::Control& control = kit::allPluginControls()[c];
            for (const Row& row : kRows) {
                const std::string what = std::string(uri) + ", " + control.symbol + " " + row.name;
                // A new instance and a new reference for each control and row, so that no state
                // carries over from an earlier case.
                Running lv2(world, plugin);
                ASSERT_TRUE(lv2.ok()) << what;
                ASSERT_EQ(lv2.channels(), in.size()) << what;
                kit::PluginProcessor reference(pair ? kit::Channels::LinkedPair : kit::Channels::Mono, deliverables);
                reference.activate(kRate);
                lv2.set(c, row.port(control));
                lv2.activate();
                // Both sides start from the control's default, which is also what a NaN in the
                // first block must leave in place.
                double held = control.defaultValue;
                std::vector<float> out(kBlock * in.size());
                for (int b = 0; b < kBlocks; ++b) {
                    const std::size_t at = static_cast<std::size_t>(b) * kBlock;
                    lv2.set(c, kRowAt[b] ? row.port(control) : static_cast<float>(control.defaultValue));
                    lv2.run(in, key, at);
                    const double now = kRowAt[b] ? row.holds(control) : control.defaultValue;
                    // The reference is set only when the value changes. For the row at the
                    // maximum, with a maximum other than the default, that is before blocks 0, 2
                    // and 3; in the NaN row it never happens, as blocks 0, 1 and 3 are skipped and
                    // block 2 asks for the default already held.
                    if (!std::isnan(now) && now != held) reference.setControl(c, held = now);
                    const float* ins[2] = {in[0].data() + at, pair ? in[1].data() + at : nullptr};
                    const float* keys[2] = {key[0].data() + at, pair ? key[1].data() + at : nullptr};
                    float* outs[2] = {out.data(), out.data() + kBlock};
                    reference.run(ins, outs, kBlock, keys);
                    for (std::size_t ch = 0; ch < in.size(); ++ch) {
                        for (std::uint32_t i = 0; i < kBlock; ++i) {
                            const float got = lv2.output(ch)[i];
                            // The poison is a finite number, so isfinite() alone would let an
                            // unwritten sample through.
                            ASSERT_TRUE(std::isfinite(got) && got != kPoison)
                                << what << ": block " << b << ", channel " << ch << ", frame " << i << " is " << got;
                            ASSERT_TRUE(same(got, outs[ch][i]))
                                << what << ": block " << b << ", channel " << ch << ", frame " << i << ": " << got
                                << ", the processor at " << held << " gives " << outs[ch][i];
                        }
                    }
                    // Each meter and the latency (the lookahead's frames), by symbol.
                    const kit::MeterLevels m = reference.meters();
                    // Matched by symbol, so the order of the plugin's output ports does not
                    // matter; the count and the lookup below catch an extra or unknown port.
                    const std::pair<std::string, float> expected[] = {
                        {kit::kMeters[0].symbol, m.inputPeakDb},
                        {kit::kMeters[1].symbol, m.envelopePeakDb},
                        {kit::kMeters[2].symbol, m.gainDb},
                        {kit::kGateLevelMeter.symbol, m.gateLevelDb},
                        {"latency", static_cast<float>(reference.latencyFrames())}};
                    const std::vector<float> meters = lv2.meters();
                    ASSERT_EQ(meters.size(), std::size(expected)) << what;
                    for (std::size_t k = 0; k < meters.size(); ++k) {
                        const std::string& symbol = lv2.meterSymbols()[k];
                        const auto level = std::find_if(std::begin(expected), std::end(expected),
                                                        [&](const auto& e) { return e.first == symbol; });
                        ASSERT_NE(level, std::end(expected)) << what << ": output control " << symbol;
                        ASSERT_TRUE(std::isfinite(meters[k]) && meters[k] != kPoison)
                            << what << ": block " << b << ", " << symbol << " is " << meters[k];
                        ASSERT_TRUE(same(meters[k], level->second))
                            << what << ": block " << b << ", " << symbol << " " << meters[k] << ", the processor's "
                            << level->second;
                    }
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest() has taken its own flags out of argv, so just the program name and the
    // bundle remain. Exit code 2 sets wrong usage apart from failed tests, which give 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: gatecomp_lv2_running_test BUNDLE_DIR\n");
        return 2;
    }
    gBundle = argv[1];
    return RUN_ALL_TESTS();
}
