// The control table, the gatecomp tool's help and the plugins' generated
// description say the same of every setting: name, range, default, unit and
// description in the help; symbol, place, label, range, default, unit, scale
// and kind in the plugin description (read with lilv, as hosts read it).
//
//   gatecomp_lv2_controls_test BUNDLE_DIR
#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gatecomp/control_text.h"
#include "gatecomp/controls.h"
#include "gatecomp/host_kit.h"
#include "gatecomp/plugin_processor.h"
#include "tool_runner.h"

namespace kit = gatecomp::kit;

namespace {

std::string gBundle;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A value as the help names it (this test's own copy): on or off for a
// toggle, the choice's label for an enumeration.
std::string valueLabel(const kit::Control& c, double value) {
    if (c.kind == kit::ValueKind::Toggle) return value != 0.0 ? "on" : "off";
    for (const kit::Choice& choice : c.choices) {
        if (choice.value == value) return choice.label;
    }
    return kit::formatNumber(value);
}

TEST(Controls, ToolHelpShowsEverySettingOfTheTable) {
    const hosttest::ToolResult help = hosttest::runTool({"process", "--help"}, ".");
    ASSERT_EQ(help.exitCode, 0) << help.err;
    const std::vector<std::string> text = lines(help.out);
    for (const kit::Control& c : kit::allControls()) {
        if (!c.option.name) {
            EXPECT_EQ(help.out.find(kit::nameOf(c.field) + ","), std::string::npos) << c.label << " has no option";
            continue;
        }
        const std::string head = std::string("  --") + c.option.name + " ";
        std::size_t at = 0;
        while (at < text.size() && text[at].rfind(head, 0) != 0) ++at;
        ASSERT_LT(at + 1, text.size()) << "no line for " << head;
        const std::string unit = c.option.unit ? c.option.unit : c.unit;
        const double per = c.option.perUnit;
        // A flag: the value it sets and the default; an option with a value:
        // its range and default (the default "off" where it switches a
        // toggle that is off by default).
        std::string expected = kit::nameOf(c.field) + ", " + kit::formatNumber(c.min * per) + " to " +
                               kit::formatNumber(c.max * per) + (unit.empty() ? "" : " " + unit);
        std::string defaultText = "[" + kit::formatNumber(c.defaultValue * per) + "]";
        // A value that reads "off" (the shortest hold) is offered and shown as off.
        if (c.kind == kit::ValueKind::Real && kit::formatValue(c, c.defaultValue) == "off") {
            EXPECT_NE(text[at].find("|off"), std::string::npos) << text[at];
            defaultText = "[off]";
        }
        if (c.option.flag) {
            // A flag's line says what it does, in a sentence of its own (no
            // value, no default, no description line).
            EXPECT_GT(text[at].size(), head.size() + 20) << text[at];
            continue;
        } else if (c.option.switches != kit::SettingsField::None) {
            EXPECT_NE(text[at].find("|off"), std::string::npos) << text[at];
            if (kit::defaultOf(c.option.switches) == 0.0) defaultText = "[off]";
        }
        // An enumeration that takes a value takes it by its choices' names,
        // which its line names, and names its default by its choice's name.
        if (c.kind == kit::ValueKind::Enumeration && !c.option.flag) {
            expected = kit::nameOf(c.field);
            for (const kit::Choice& choice : c.choices)
                EXPECT_NE(text[at].find(choice.label), std::string::npos) << text[at] << "\nwants " << choice.label;
            defaultText = "[" + valueLabel(c, c.defaultValue) + "]";
        }
        EXPECT_NE(text[at].find(expected), std::string::npos) << text[at] << "\nwants " << expected;
        EXPECT_NE(text[at].find(defaultText), std::string::npos) << text[at] << "\nwants " << defaultText;
        EXPECT_NE(text[at + 1].find(c.description), std::string::npos)
            << text[at + 1] << "\nwants " << c.description;
    }
}

// The LV2 unit URI of a table unit (this test's own copy).
std::string unitUri(const std::string& unit) {
    if (unit == "dB") return "http://lv2plug.in/ns/extensions/units#db";
    if (unit == "ms") return "http://lv2plug.in/ns/extensions/units#ms";
    if (unit == "Hz") return "http://lv2plug.in/ns/extensions/units#hz";
    if (unit == "%") return "http://lv2plug.in/ns/extensions/units#pc";
    return "";
}

class Bundle {
public:
    Bundle() : world_(lilv_world_new()) {
        const std::string dir = std::filesystem::absolute(gBundle).string() + "/";
        LilvNode* uri = lilv_new_file_uri(world_, nullptr, dir.c_str());
        lilv_world_load_bundle(world_, uri);
        lilv_node_free(uri);
    }
    ~Bundle() {
        for (LilvNode* n : nodes_) lilv_node_free(n);
        lilv_world_free(world_);
    }
    LilvNode* uri(const char* text) { return nodes_.emplace_back(lilv_new_uri(world_, text)); }
    const LilvPlugin* plugin(const char* text) {
        return lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri(text));
    }
    LilvWorld* world() { return world_; }

private:
    LilvWorld* world_;
    std::vector<LilvNode*> nodes_;
};

TEST(Controls, PluginDescriptionShowsEveryPluginControlOfTheTable) {
    Bundle bundle;
    LilvNode* input = bundle.uri(LILV_URI_INPUT_PORT);
    LilvNode* output = bundle.uri(LILV_URI_OUTPUT_PORT);
    LilvNode* reportsLatency = bundle.uri("http://lv2plug.in/ns/lv2core#reportsLatency");
    LilvNode* notOnGui = bundle.uri("http://lv2plug.in/ns/ext/port-props#notOnGUI");
    LilvNode* control = bundle.uri(LILV_URI_CONTROL_PORT);
    LilvNode* audio = bundle.uri(LILV_URI_AUDIO_PORT);
    LilvNode* logarithmic = bundle.uri("http://lv2plug.in/ns/ext/port-props#logarithmic");
    LilvNode* integer = bundle.uri("http://lv2plug.in/ns/lv2core#integer");
    LilvNode* enumeration = bundle.uri("http://lv2plug.in/ns/lv2core#enumeration");
    LilvNode* toggled = bundle.uri("http://lv2plug.in/ns/lv2core#toggled");
    LilvNode* designation = bundle.uri("http://lv2plug.in/ns/lv2core#designation");
    LilvNode* sideChain = bundle.uri("http://lv2plug.in/ns/lv2core#isSideChain");
    LilvNode* optional = bundle.uri("http://lv2plug.in/ns/lv2core#connectionOptional");
    LilvNode* unitPredicate = bundle.uri("http://lv2plug.in/ns/extensions/units#unit");
    LilvNode* comment = bundle.uri("http://www.w3.org/2000/01/rdf-schema#comment");
    for (const char* uri : {"urn:gatecomp:lv2:mono", "urn:gatecomp:lv2:stereo"}) {
        const LilvPlugin* plugin = bundle.plugin(uri);
        ASSERT_NE(plugin, nullptr) << uri;
        const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
        std::uint32_t audioPorts = 0, controlInputs = 0;
        for (std::uint32_t i = 0; i < ports; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            audioPorts += lilv_port_is_a(plugin, port, audio);
            controlInputs += lilv_port_is_a(plugin, port, control) && lilv_port_is_a(plugin, port, input);
        }
        EXPECT_EQ(controlInputs, kit::kAllPluginControlCount) << uri;
        // The audio ports of release 1.0, the library's controls, the meters,
        // the richer chain's controls of release 1.1, the side-chain inputs:
        // each where that release had it. Then the controls added since
        // (those with an earlier value), the gate level and the latency.
        const std::uint32_t keys = uri == std::string("urn:gatecomp:lv2:mono") ? 1 : 2;
        const std::uint32_t mainAudio = audioPorts - keys;
        const std::uint32_t meters = static_cast<std::uint32_t>(kit::kMeterCount);
        std::uint32_t olderRich = 0;
        for (const kit::Control& c : kit::richPluginControls()) olderRich += !kit::hasEarlierValue(c);
        const std::uint32_t keysFrom = mainAudio + static_cast<std::uint32_t>(kit::kPluginControlCount) + meters + olderRich;
        const std::uint32_t gateLevel = keysFrom + keys + static_cast<std::uint32_t>(kit::kRichPluginControlCount) - olderRich;
        EXPECT_EQ(ports, audioPorts + controlInputs + meters + 2) << uri;
        EXPECT_EQ(gateLevel + 2, ports) << uri;
        for (std::uint32_t i = keysFrom; i < keysFrom + keys; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            EXPECT_TRUE(lilv_port_is_a(plugin, port, audio) && lilv_port_is_a(plugin, port, input)) << i;
            EXPECT_TRUE(lilv_port_has_property(plugin, port, sideChain)) << uri << " " << i;
            EXPECT_TRUE(lilv_port_has_property(plugin, port, optional)) << uri << " " << i;
        }
        std::vector<float> min(ports), max(ports), def(ports);
        lilv_plugin_get_port_ranges_float(plugin, min.data(), max.data(), def.data());
        for (std::size_t k = 0; k < kit::kAllPluginControlCount; ++k) {
            const kit::Control& c = kit::allPluginControls()[k];
            const bool rich = k >= kit::kPluginControlCount;
            const std::uint32_t index = kit::hasEarlierValue(c)
                                            ? gateLevel - static_cast<std::uint32_t>(kit::kAllPluginControlCount - k)
                                            : mainAudio + static_cast<std::uint32_t>(k) + (rich ? meters : 0u);
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
            ASSERT_NE(port, nullptr) << uri << " " << c.symbol;
            EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), c.symbol) << uri << " " << index;
            EXPECT_TRUE(lilv_port_is_a(plugin, port, control) && lilv_port_is_a(plugin, port, input)) << c.symbol;
            LilvNode* name = lilv_port_get_name(plugin, port);
            EXPECT_STREQ(lilv_node_as_string(name), c.label) << c.symbol;
            lilv_node_free(name);
            EXPECT_EQ(min[index], static_cast<float>(c.min)) << c.symbol;
            EXPECT_EQ(max[index], static_cast<float>(c.max)) << c.symbol;
            // A host fills a port that a session of an earlier release holds
            // no value for with the default: a control added since defaults
            // to its earlier value, that release's sound.
            EXPECT_EQ(def[index], static_cast<float>(kit::hasEarlierValue(c) ? c.earlier : c.defaultValue)) << c.symbol;
            EXPECT_EQ(lilv_port_has_property(plugin, port, logarithmic), c.scale == kit::Scale::Logarithmic)
                << c.symbol;
            EXPECT_EQ(lilv_port_has_property(plugin, port, integer), c.kind != kit::ValueKind::Real) << c.symbol;
            EXPECT_EQ(lilv_port_has_property(plugin, port, enumeration), c.kind == kit::ValueKind::Enumeration)
                << c.symbol;
            EXPECT_EQ(lilv_port_has_property(plugin, port, toggled), c.kind == kit::ValueKind::Toggle) << c.symbol;
            LilvNodes* designations = lilv_port_get_value(plugin, port, designation);
            const std::string designated = designations ? lilv_node_as_uri(lilv_nodes_get_first(designations)) : "";
            EXPECT_EQ(designated, c.field == kit::SettingsField::Enabled ? "http://lv2plug.in/ns/lv2core#enabled" : "")
                << c.symbol;
            lilv_nodes_free(designations);
            LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
            EXPECT_EQ(points ? lilv_scale_points_size(points) : 0u, c.choices.size()) << c.symbol;
            lilv_scale_points_free(points);
            LilvNodes* units = lilv_port_get_value(plugin, port, unitPredicate);
            const std::string unit = units ? lilv_node_as_uri(lilv_nodes_get_first(units)) : "";
            EXPECT_EQ(unit, unitUri(c.unit)) << c.symbol;
            lilv_nodes_free(units);
            LilvNodes* comments = lilv_port_get_value(plugin, port, comment);
            ASSERT_NE(comments, nullptr) << c.symbol;
            EXPECT_STREQ(lilv_node_as_string(lilv_nodes_get_first(comments)), c.description) << c.symbol;
            lilv_nodes_free(comments);
        }
        // The meters: the kit's after the library's controls, the gate level
        // after every control; then the latency, which hosts read as such.
        for (std::uint32_t m = 0; m <= meters; ++m) {
            const kit::MeterInfo& info = m < meters ? kit::kMeters[m] : kit::kGateLevelMeter;
            const std::uint32_t index = m < meters ? mainAudio + static_cast<std::uint32_t>(kit::kPluginControlCount) + m : gateLevel;
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
            ASSERT_NE(port, nullptr) << uri << " " << info.symbol;
            EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), info.symbol) << uri << " " << index;
            EXPECT_TRUE(lilv_port_is_a(plugin, port, control) && lilv_port_is_a(plugin, port, output)) << info.symbol;
            EXPECT_EQ(def[index], static_cast<float>(info.restDb)) << info.symbol;
        }
        const LilvPort* latency = lilv_plugin_get_port_by_index(plugin, gateLevel + 1);
        ASSERT_NE(latency, nullptr) << uri;
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, latency)), "latency") << uri;
        EXPECT_TRUE(lilv_port_is_a(plugin, latency, control) && lilv_port_is_a(plugin, latency, output)) << uri;
        EXPECT_TRUE(lilv_port_has_property(plugin, latency, reportsLatency)) << uri;
        EXPECT_TRUE(lilv_port_has_property(plugin, latency, notOnGui)) << uri;
        LilvNodes* designations = lilv_port_get_value(plugin, latency, designation);
        ASSERT_NE(designations, nullptr) << uri;
        EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(designations)), "http://lv2plug.in/ns/lv2core#latency");
        lilv_nodes_free(designations);
        EXPECT_EQ(lilv_plugin_get_latency_port_index(plugin), gateLevel + 1) << uri;
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gatecomp_lv2_controls_test BUNDLE_DIR\n");
        return 2;
    }
    gBundle = argv[1];
    return RUN_ALL_TESTS();
}
