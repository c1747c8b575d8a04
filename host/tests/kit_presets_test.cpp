// What every preset sets, as released, written out here by hand: in the kit's
// table and as `gatecomp presets` lists it. The gate times are those of
// release 1.0 converted (kit_gate_times_test.cpp checks the conversion); the
// LV2 presets are checked against `gatecomp process --preset` by
// plugins/lv2/tests/apply.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gatecomp/controls.h"
#include "gatecomp/gate_times.h"
#include "gatecomp/host_kit.h"
#include "gatecomp/presets.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

namespace kit = gatecomp::kit;
using namespace hosttest;

namespace {

// A preset's values by plugin symbol; every control it leaves out keeps its
// default.
struct Released {
    const char* name;
    std::map<std::string, double> values;
};

// clang-format off
const std::vector<Released> kReleased = {
    {"tight-gate", {{"comp_threshold", -12.0}, {"comp_ratio", 2.0}, {"comp_knee", 6.0}, {"comp_attack", 5.0},
                    {"comp_release", 80.0}, {"detector_attack", 0.25}, {"detector_release", 15.0},
                    {"gate_threshold", -40.0}, {"gate_floor", -90.0},
                    {"gate_open", 0.55467009544372559}, {"gate_close", 20.0}}},
    {"clean-compressor", {{"comp_threshold", -24.0}, {"comp_ratio", 4.0}, {"comp_knee", 12.0}, {"comp_attack", 10.0},
                          {"comp_release", 200.0}, {"detector_attack", 0.5}, {"detector_release", 50.0},
                          {"gate_threshold", -65.0}, {"gate_floor", -80.0},
                          {"gate_open", 2.2186126708984375}, {"gate_close", 1131.25}}},
    {"bass", {{"comp_threshold", -20.0}, {"comp_ratio", 5.0}, {"comp_knee", 6.0}, {"comp_attack", 20.0},
              {"comp_release", 300.0}, {"detector_attack", 2.0}, {"detector_release", 150.0},
              {"gate_threshold", -55.0}, {"gate_floor", -75.0},
              {"gate_open", 4.4370574951171875}, {"gate_close", 2147.5}, {"gate_detector", 0.0}}},
    {"leveller", {{"comp_threshold", -30.0}, {"comp_ratio", 2.0}, {"comp_knee", 24.0}, {"comp_attack", 50.0},
                  {"comp_release", 1000.0}, {"detector_attack", 10.0}, {"detector_release", 300.0},
                  {"gate_threshold", -80.0}, {"gate_floor", -90.0},
                  {"gate_open", 11.093414306640625}, {"gate_close", 6232.0}}},
    {"rhythm-gate", {{"comp_threshold", -14.0}, {"comp_ratio", 3.0}, {"comp_knee", 6.0}, {"comp_attack", 4.0},
                     {"comp_release", 80.0}, {"detector_attack", 0.25}, {"detector_release", 10.0},
                     {"gate_threshold", -42.0}, {"gate_floor", -90.0}, {"gate_open", 0.5}, {"gate_close", 40.0},
                     {"gate_hysteresis", 6.0}, {"gate_hold", 15.0}, {"key_high_pass_on", 1.0},
                     {"key_high_pass", 150.0}}},
    {"library", {{"gate_hysteresis", 0.0}, {"gate_detector", 0.0}}},
};
// clang-format on

double expected(const Released& r, const kit::Control& c) {
    if (c.symbol) {
        const auto it = r.values.find(c.symbol);
        if (it != r.values.end()) return it->second;
    }
    return c.defaultValue;
}

TEST(Presets, EachSetsTheReleasedValues) {
    ASSERT_EQ(kit::allPresets().size(), kReleased.size());
    for (std::size_t i = 0; i < kReleased.size(); ++i) {
        const Released& r = kReleased[i];
        const kit::Preset& p = kit::allPresets()[i];
        ASSERT_EQ(p.name, r.name);
        for (const auto& [symbol, value] : r.values) {
            bool known = false;
            for (const kit::Control& c : kit::allPluginControls()) known = known || symbol == c.symbol;
            EXPECT_TRUE(known) << r.name << ": no control " << symbol;
        }
        // Every setting, those no plugin control sets included.
        for (const kit::Control& c : kit::allControls()) {
            EXPECT_EQ(kit::valueOf(p.settings, c.field), expected(r, c)) << r.name << ": " << c.label;
        }
    }
}

// The values that `gatecomp presets` writes as options, read back through the
// control table's option names and units.
std::map<const kit::Control*, double> listedValues(const std::string& options) {
    std::map<const kit::Control*, double> values;
    std::istringstream words(options);
    for (std::string word; words >> word;) {
        const kit::Control* control = nullptr;
        for (const kit::Control& c : kit::allControls()) {
            if (c.option.name && word == std::string("--") + c.option.name) control = &c;
        }
        if (!control) {
            ADD_FAILURE() << "not an option: " << word;
            continue;
        }
        if (control->option.flag) {
            values[control] = control->option.flagValue;
            continue;
        }
        std::string value;
        words >> value;
        if (!control->choices.empty()) {
            const auto choice = std::find_if(control->choices.begin(), control->choices.end(),
                                             [&](const kit::Choice& c) { return value == c.label; });
            if (choice == control->choices.end()) {
                ADD_FAILURE() << "not a choice of " << word << ": " << value;
            } else {
                values[control] = choice->value;
            }
            continue;
        }
        const kit::Control* switched =
            control->option.switches == kit::SettingsField::None ? nullptr : kit::findControl(control->option.switches);
        if (switched) values[switched] = value == "off" ? 0.0 : 1.0;
        if (value != "off") values[control] = std::stod(value) / control->option.perUnit;
    }
    return values;
}

// Whether a time listed as `shown` gives what the released value gives.
bool sameProcessing(const Released& preset, const kit::Control& c, double shown) {
    const double exact = expected(preset, c);
    if (static_cast<float>(shown) != static_cast<float>(exact)) return false;
    const double floorDb = expected(preset, *kit::findControl(kit::SettingsField::GateFloor));
    for (int rate = 1000; rate <= 768000; ++rate) {
        switch (c.field) {
            case kit::SettingsField::GateOpen:
                if (kit::gateOpenCoefficient(shown, floorDb, rate) != kit::gateOpenCoefficient(exact, floorDb, rate)) {
                    return false;
                }
                break;
            case kit::SettingsField::GateClose:
                if (kit::gateCloseCoefficient(shown, floorDb, rate) != kit::gateCloseCoefficient(exact, floorDb, rate)) {
                    return false;
                }
                break;
            case kit::SettingsField::CompAttack:
            case kit::SettingsField::CompRelease:
            case kit::SettingsField::DetectorAttack:
            case kit::SettingsField::DetectorRelease:
                if (kit::retentionCoefficient(shown, rate) != kit::retentionCoefficient(exact, rate)) return false;
                break;
            default: return false;
        }
    }
    return true;
}

TEST(Presets, TheToolListsTheReleasedValues) {
    ScratchDir dir;
    const ToolResult r = runTool({"presets"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream text(r.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    for (const Released& preset : kReleased) {
        std::size_t heading = 0;
        while (heading < lines.size() && !lines[heading].starts_with(std::string(preset.name) + " (")) ++heading;
        ASSERT_LT(heading + 2, lines.size()) << preset.name << "\n" << r.out;
        const std::map<const kit::Control*, double> listed = listedValues(lines[heading + 2]);
        // A flag, or the value of a filter that is off, is listed only where
        // it matters; the others stay at their defaults.
        for (const kit::Control& c : kit::allControls()) {
            const auto it = listed.find(&c);
            const double shown = it == listed.end() ? c.defaultValue : it->second;
            if (shown == expected(preset, c)) continue;
            // A time the listing shortens must be the same float (what a
            // plugin control holds) and give the same coefficient at every
            // sample rate a file can have.
            EXPECT_TRUE(sameProcessing(preset, c, shown))
                << preset.name << ": " << c.label << " " << shown << " in " << lines[heading + 2];
        }
    }
}

}  // namespace
