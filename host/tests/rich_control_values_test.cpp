// The richer chain's controls as they are documented, written out here by
// hand (the tool's help and using-the-tool.md give each option's range,
// unit and default; host-kit.md the ranges; plugins.md which controls
// release 1.2 added and that a saved state of 1.1 means the shared gate
// detector; the key filters' corners, which the help shows as "off", start
// at the 100 Hz and 5 kHz the released plugins' controls carry): the control
// table, from which the tool, the plugins and the kit take them, must agree,
// and so must the settings a RichSettings starts with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gatecomp/controls.h"
#include "gatecomp/rich_chain.h"

namespace {

namespace kit = gatecomp::kit;
using kit::SettingsField;

constexpr double kNone = __builtin_nan("");

struct Documented {
    SettingsField field;
    const char* symbol;  // nullptr: no plugin control
    const char* option;  // nullptr: no option of its own
    const char* unit;
    double min, max, defaultValue;
    double earlier;  // what a saved state of release 1.1 stands for; NaN: every saved state holds it
};

// clang-format off
const std::vector<Documented> kDocumented = {
    {SettingsField::GateHysteresis, "gate_hysteresis",  "gate-hysteresis", "dB", 0.0,     20.0,    3.0,     kNone},
    {SettingsField::GateHold,       "gate_hold",        "gate-hold",       "ms", 0.00001, 2000.0,  0.00001, kNone},
    {SettingsField::KeyHighPassOn,  "key_high_pass_on", nullptr,           "",   0.0,     1.0,     0.0,     kNone},
    {SettingsField::KeyHighPass,    "key_high_pass",    "key-high-pass",   "Hz", 20.0,    5000.0,  100.0,   kNone},
    {SettingsField::KeyLowPassOn,   "key_low_pass_on",  nullptr,           "",   0.0,     1.0,     0.0,     kNone},
    {SettingsField::KeyLowPass,     "key_low_pass",     "key-low-pass",    "Hz", 200.0,   20000.0, 5000.0,  kNone},
    {SettingsField::KeyListen,      "key_listen",       "key-listen",      "",   0.0,     1.0,     0.0,     kNone},
    {SettingsField::ExternalKey,    "key_external",     nullptr,           "",   0.0,     1.0,     0.0,     kNone},
    {SettingsField::MakeUp,         "make_up",          "make-up",         "dB", -24.0,   24.0,    0.0,     kNone},
    {SettingsField::Mix,            "mix",              "mix",             "%",  0.0,     100.0,   100.0,   kNone},
    {SettingsField::Enabled,        "enabled",          "bypass",          "",   0.0,     1.0,     1.0,     kNone},
    {SettingsField::GateDetector,   "gate_detector",    "gate-detector",   "",   0.0,     1.0,     1.0,     0.0},
    {SettingsField::Lookahead,      "lookahead",        "lookahead",       "ms", 0.0,     10.0,    0.0,     0.0},
    {SettingsField::Int16Overs,     nullptr,            "wrap-16-bit",     "",   0.0,     1.0,     0.0,     kNone},
};
// clang-format on

std::string text(const char* s) { return s ? s : "(none)"; }

// Equal, NaN included (no earlier value).
bool same(double a, double b) { return a == b || (a != a && b != b); }

TEST(RichControlValues, TheTableHoldsTheDocumentedRangeUnitAndDefault) {
    for (const Documented& d : kDocumented) {
        const kit::Control* c = kit::findControl(d.field);
        const std::string name = d.symbol ? d.symbol : d.option;
        ASSERT_NE(c, nullptr) << name << ": no row";
        EXPECT_EQ(text(c->symbol), text(d.symbol)) << name;
        EXPECT_EQ(text(c->option.name), text(d.option)) << name;
        EXPECT_STREQ(c->unit, d.unit) << name;
        EXPECT_EQ(c->min, d.min) << name << ": lowest value";
        EXPECT_EQ(c->max, d.max) << name << ": highest value";
        EXPECT_EQ(c->defaultValue, d.defaultValue) << name << ": default";
        EXPECT_TRUE(same(c->earlier, d.earlier)) << name << ": value of a release 1.1 state " << c->earlier;
        // What the kit, the tool and a fresh plugin start from.
        EXPECT_EQ(kit::valueOf(kit::RichSettings{}, d.field), d.defaultValue) << name << ": RichSettings default";
    }
    // No richer control without a documented row.
    for (const kit::Control& c : kit::allControls()) {
        if (!kit::isRichField(c.field)) continue;
        bool documented = false;
        for (const Documented& d : kDocumented) documented = documented || d.field == c.field;
        EXPECT_TRUE(documented) << c.label << ": a richer control with no documented values";
    }
}

}  // namespace
