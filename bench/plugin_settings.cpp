#include "plugin_settings.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "gatecomp/controls.h"

namespace gcbench {

namespace {

// The settings of settings.h, in the controls' units, by symbol.
const std::map<std::string, double>& benchSettings() {
    static const std::map<std::string, double> values{
        {"comp_threshold", -18.0}, {"comp_ratio", 4.0},     {"comp_knee", 6.0},
        {"comp_attack", 5.0},      {"comp_release", 80.0},  {"gate_threshold", -45.0},
        {"gate_floor", -40.0},     {"gate_open", 1.0},      {"gate_close", 50.0},
        {"output_gain", 0.0}};
    return values;
}

// What the busy configuration sets on top: the gate's hysteresis and hold and
// both key filters, the steps that cost most per frame.
const std::map<std::string, double>& busySettings() {
    static const std::map<std::string, double> values{
        {"gate_hysteresis", 6.0}, {"gate_hold", 50.0},     {"key_high_pass_on", 1.0},
        {"key_high_pass", 100.0}, {"key_low_pass_on", 1.0}, {"key_low_pass", 5000.0}};
    return values;
}

}  // namespace

std::string configSuffix(PluginConfig config) { return config == PluginConfig::Busy ? "_busy" : ""; }

const char* configName(PluginConfig config) { return config == PluginConfig::Busy ? "busy" : "defaults"; }

// A value given for a control the table does not have would time another
// job than the one named: the program ends, naming it.
std::vector<PluginSetting> ownPluginSettings(PluginConfig config) {
    std::vector<PluginSetting> settings;
    const auto controls = gatecomp::kit::allPluginControls();
    for (const auto* given : {&benchSettings(), &busySettings()}) {
        for (const auto& [symbol, value] : *given) {
            bool found = false;
            for (const auto& c : controls) found = found || symbol == c.symbol;
            if (!found) {
                std::fprintf(stderr, "gatecomp_bench: error: our plugins cannot be timed: no plugin control \"%s\"\n",
                             symbol.c_str());
                std::exit(1);
            }
        }
    }
    for (std::size_t row = 0; row < controls.size(); ++row) {
        const char* symbol = controls[row].symbol;
        double value = controls[row].defaultValue;
        if (const auto given = benchSettings().find(symbol); given != benchSettings().end()) value = given->second;
        if (config == PluginConfig::Busy) {
            if (const auto busy = busySettings().find(symbol); busy != busySettings().end()) value = busy->second;
        }
        settings.push_back({row, symbol, value});
    }
    return settings;
}

}  // namespace gcbench
