// The controls: one row per setting, from which everything that presents or
// checks a setting is made. The gatecomp tool builds its options and their
// help from it, the host kit its validation ranges and the default settings,
// the plugins their parameters (range, default, unit, scale) and the presets
// their port values.
//
// The plugin controls come first, in the order of the plugins' parameters: a
// plugin's parameter id is its row's index in this table. The library's
// controls lead (the twelve of release 1.0, whose ids and port places saved
// sessions keep), then the richer chain's. The rows after them are settings
// that no plugin control sets: the curve size fixes the storage a plugin
// allocates when it is created, the sample rate comes from the host (or the
// input file), and 16-bit overs matter only to 16-bit files.
//
// C++20, part of the host kit (gatecomp_host_kit).
#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

namespace gatecomp::kit {

// The settings one by one, for error reports and for hosts that build their
// controls from the table.
enum class SettingsField {
    None,
    SampleRate,
    CompThreshold,
    CompRatio,
    CompKnee,
    CompAttack,
    CompRelease,
    DetectorAttack,
    DetectorRelease,
    GateThreshold,
    GateFloor,
    GateOpen,
    GateClose,
    OutputGainSteps,
    CurveSize,
    CurveStorage,  // not a setting: the caller's curve storage is too small
    // The richer chain's settings (kit::RichSettings, gatecomp/rich_chain.h).
    GateHysteresis,
    GateHold,
    KeyHighPassOn,
    KeyHighPass,
    KeyLowPassOn,
    KeyLowPass,
    KeyListen,
    ExternalKey,
    MakeUp,
    Mix,
    Enabled,
    // Added in release 1.2 (saved states of earlier releases hold no value).
    GateDetector,
    Lookahead,
    Int16Overs,
};

// Whether a field is one of the richer chain's settings rather than one of
// the library's (kit::Settings).
constexpr bool isRichField(SettingsField field) noexcept {
    return field >= SettingsField::GateHysteresis;
}

// How a control's values are best laid out on a slider or knob.
enum class Scale {
    Linear,
    Logarithmic,  // equal ratios take equal distances; the minimum is above 0
};

enum class ValueKind {
    Real,
    Integer,      // whole numbers only
    Enumeration,  // whole numbers, each a named choice (Control::choices)
    Toggle,       // 0 (off) or 1 (on)
};

// Where a plugin presents a control among the others (its editor's groups);
// None for the settings that are no plugin control.
enum class ControlGroup { None, Detector, Key, Compressor, Gate, Output };

// One named value of an enumeration.
struct Choice {
    double value;
    const char* label;
};

// The gatecomp option that sets a control. Most take the control's own unit;
// one may take another (the output gain counts 6 dB steps, its option takes
// dB), given as `perUnit` option units per control unit. A flag takes no
// value and sets the control to `flagValue`. An option that `switches` a
// toggle turns it on when given a value, and off when given "off" (the key
// filters: --key-high-pass 120, --key-high-pass off).
struct ToolOption {
    const char* name = nullptr;  // without the dashes; nullptr: no option
    double perUnit = 1.0;
    const char* unit = nullptr;  // nullptr: the control's unit
    bool flag = false;
    double flagValue = 1.0;
    SettingsField switches = SettingsField::None;
};

inline constexpr double kNoEarlierValue = __builtin_nan("");

struct Control {
    SettingsField field;
    ToolOption option;
    const char* symbol;  // plugin parameter symbol ("comp_ratio"); nullptr: not a plugin control
    const char* label;   // "Compressor ratio": what a plugin host shows
    const char* unit;    // "dB", "ms", "Hz", "" for none
    double min;          // accepted range, both ends included
    double max;
    double defaultValue;
    Scale scale;
    ValueKind kind;
    ControlGroup group;
    const char* description;  // one line on what the control does
    std::span<const Choice> choices = {};  // Enumeration only
    // For a control added after release 1.1: the value that a saved state
    // holding none for it stands for (the sound of the release that saved
    // it). NaN for the controls every saved state holds.
    double earlier = kNoEarlierValue;
};

// The shortest time a time control accepts, 0.00001 ms: shorter than one
// sample at every accepted sample rate, its retention coefficient is exactly
// 0 in float (the target is reached at once), as for a time of 0. Times are
// logarithmic, so they cannot start at 0; their upper end of 10 s keeps
// every coefficient below 1 in float at every accepted sample rate.
inline constexpr double kShortestMs = 0.00001;
inline constexpr double kLongestMs = 10000.0;

inline constexpr Choice kInt16OversChoices[] = {{0.0, "clip at full scale"}, {1.0, "wrap around (the library's)"}};
inline constexpr Choice kGateDetectorChoices[] = {{0.0, "shared"}, {1.0, "peak"}};

// The longest lookahead, and how far it reaches at the highest accepted
// sample rate: the delay storage a processor sets aside once.
inline constexpr double kLongestLookaheadMs = 10.0;

// clang-format off
inline constexpr Control kControls[] = {
    {SettingsField::CompThreshold, {"threshold"}, "comp_threshold", "Compressor threshold", "dB",
     -120.0, 0.0, -18.0, Scale::Linear, ValueKind::Real, ControlGroup::Compressor,
     "envelope level (dBFS) at the centre of the knee"},
    {SettingsField::CompRatio, {"ratio"}, "comp_ratio", "Compressor ratio", "",
     1.0, 100.0, 4.0, Scale::Logarithmic, ValueKind::Real, ControlGroup::Compressor,
     "dB of input over the threshold per dB of output; 1 = no compression"},
    {SettingsField::CompKnee, {"knee"}, "comp_knee", "Compressor knee", "dB",
     0.0, 48.0, 6.0, Scale::Linear, ValueKind::Real, ControlGroup::Compressor,
     "width of the soft knee; 0 = hard knee"},
    {SettingsField::CompAttack, {"attack"}, "comp_attack", "Compressor attack", "ms",
     kShortestMs, kLongestMs, 5.0, Scale::Logarithmic, ValueKind::Real, ControlGroup::Compressor,
     "time of the compressor gain falling"},
    {SettingsField::CompRelease, {"release"}, "comp_release", "Compressor release", "ms",
     kShortestMs, kLongestMs, 120.0, Scale::Logarithmic, ValueKind::Real, ControlGroup::Compressor,
     "time of the compressor gain rising"},
    {SettingsField::DetectorAttack, {"detector-attack"}, "detector_attack", "Detector attack", "ms",
     kShortestMs, kLongestMs, 0.5, Scale::Logarithmic, ValueKind::Real, ControlGroup::Detector,
     "time of the level detector rising"},
    {SettingsField::DetectorRelease, {"detector-release"}, "detector_release", "Detector release", "ms",
     kShortestMs, kLongestMs, 50.0, Scale::Logarithmic, ValueKind::Real, ControlGroup::Detector,
     "time of the level detector falling"},
    {SettingsField::GateThreshold, {"gate-threshold"}, "gate_threshold", "Gate threshold", "dB",
     -140.0, 0.0, -50.0, Scale::Linear, ValueKind::Real, ControlGroup::Gate,
     "envelope level (dBFS) below which the gate closes"},
    {SettingsField::GateFloor, {"gate-floor"}, "gate_floor", "Gate floor", "dB",
     -140.0, 0.0, -70.0, Scale::Linear, ValueKind::Real, ControlGroup::Gate,
     "gain of the closed gate"},
    {SettingsField::GateOpen, {"gate-open"}, "gate_open", "Gate open time", "ms",
     kShortestMs, kLongestMs, 1.0, Scale::Logarithmic, ValueKind::Real, ControlGroup::Gate,
     "time the gate takes to open fully (to within 1 dB)"},
    {SettingsField::GateClose, {"gate-close"}, "gate_close", "Gate close time", "ms",
     kShortestMs, kLongestMs, 60.0, Scale::Logarithmic, ValueKind::Real, ControlGroup::Gate,
     "time the gate takes to reach its floor (to within 1 dB)"},
    // The library's power-of-two output multiplier is meaningful up to 30 doublings.
    {SettingsField::OutputGainSteps, {"output-gain", 6.0, "dB"}, "output_gain", "Output gain (6 dB steps)", "",
     0.0, 30.0, 0.0, Scale::Linear, ValueKind::Integer, ControlGroup::Output,
     "each step doubles the output (+6.02 dB)"},
    // The richer chain's controls. Each has a neutral value that leaves the
    // chain's output as the library's (the "library" preset sets them all);
    // the defaults are chosen for guitar: 3 dB of hysteresis and the peak
    // gate detector keep the gate from chattering on a note that hovers at
    // the threshold, and let it close as soon as the note ends.
    {SettingsField::GateHysteresis, {"gate-hysteresis"}, "gate_hysteresis", "Gate hysteresis", "dB",
     0.0, 20.0, 3.0, Scale::Linear, ValueKind::Real, ControlGroup::Gate,
     "the open gate closes only this far below the threshold; 0 = one threshold"},
    // Shorter than one sample at every accepted rate, the shortest hold holds nothing.
    {SettingsField::GateHold, {"gate-hold"}, "gate_hold", "Gate hold", "ms",
     kShortestMs, 2000.0, kShortestMs, Scale::Logarithmic, ValueKind::Real, ControlGroup::Gate,
     "the gate stays open this long after the level falls below the close level"},
    {SettingsField::KeyHighPassOn, {}, "key_high_pass_on", "Key high-pass on", "",
     0.0, 1.0, 0.0, Scale::Linear, ValueKind::Toggle, ControlGroup::Key,
     "the detector hears the key through the high-pass filter"},
    {SettingsField::KeyHighPass, {.name = "key-high-pass", .switches = SettingsField::KeyHighPassOn},
     "key_high_pass", "Key high-pass", "Hz",
     20.0, 5000.0, 100.0, Scale::Logarithmic, ValueKind::Real, ControlGroup::Key,
     "corner of the detector's second-order high-pass; never on the audio path"},
    {SettingsField::KeyLowPassOn, {}, "key_low_pass_on", "Key low-pass on", "",
     0.0, 1.0, 0.0, Scale::Linear, ValueKind::Toggle, ControlGroup::Key,
     "the detector hears the key through the low-pass filter"},
    {SettingsField::KeyLowPass, {.name = "key-low-pass", .switches = SettingsField::KeyLowPassOn},
     "key_low_pass", "Key low-pass", "Hz",
     200.0, 20000.0, 5000.0, Scale::Logarithmic, ValueKind::Real, ControlGroup::Key,
     "corner of the detector's second-order low-pass; never on the audio path"},
    {SettingsField::KeyListen, {.name = "key-listen", .flag = true}, "key_listen", "Key listen", "",
     0.0, 1.0, 0.0, Scale::Linear, ValueKind::Toggle, ControlGroup::Key,
     "outputs the filtered key: what the detector hears"},
    // The tool sets it with --key FILE.
    {SettingsField::ExternalKey, {}, "key_external", "External key", "",
     0.0, 1.0, 0.0, Scale::Linear, ValueKind::Toggle, ControlGroup::Key,
     "the detector listens to the side-chain input instead of the processed input"},
    {SettingsField::MakeUp, {"make-up"}, "make_up", "Make-up gain", "dB",
     -24.0, 24.0, 0.0, Scale::Linear, ValueKind::Real, ControlGroup::Output,
     "gain after the gate and compressor, beside the 6 dB steps"},
    {SettingsField::Mix, {"mix"}, "mix", "Mix", "%",
     0.0, 100.0, 100.0, Scale::Linear, ValueKind::Real, ControlGroup::Output,
     "share of the processed signal; the rest is the dry input, aligned sample for sample"},
    {SettingsField::Enabled, {.name = "bypass", .flag = true, .flagValue = 0.0}, "enabled", "Enabled", "",
     0.0, 1.0, 1.0, Scale::Linear, ValueKind::Toggle, ControlGroup::Output,
     "0 = bypassed: the dry input, with a short crossfade either way"},
    // The controls added in release 1.2. A saved state without a value for
    // one of them means its `earlier` value, which gives that release's
    // sound; new instances take the default.
    {SettingsField::GateDetector, {"gate-detector"}, "gate_detector", "Gate detector", "",
     0.0, 1.0, 1.0, Scale::Linear, ValueKind::Enumeration, ControlGroup::Gate,
     "what the gate decides on: peak = the peak of the last 7.5 to 15 ms, which falls as soon as a note "
     "ends; shared = the level detector the compressor uses (the library's gate)",
     kGateDetectorChoices, 0.0},
    {SettingsField::Lookahead, {"lookahead"}, "lookahead", "Lookahead", "ms",
     0.0, kLongestLookaheadMs, 0.0, Scale::Linear, ValueKind::Real, ControlGroup::Detector,
     "the gate and compressor hear the signal this much early, so the gate is open when the pick hits; "
     "delays the output as much (reported to the host as latency)",
     {}, 0.0},
    {SettingsField::CurveSize, {"curve-size"}, nullptr, "Curve size", "",
     1.0, 65536.0, 1024.0, Scale::Linear, ValueKind::Integer, ControlGroup::None,
     "steps of the gain curve, which has one entry more"},
    {SettingsField::SampleRate, {}, nullptr, "Sample rate", "Hz",
     1000.0, 768000.0, 48000.0, Scale::Linear, ValueKind::Real, ControlGroup::None,
     "samples per second, set by the host or the input file"},
    {SettingsField::Int16Overs, {.name = "wrap-16-bit", .flag = true}, nullptr, "16-bit overs", "",
     0.0, 1.0, 0.0, Scale::Linear, ValueKind::Enumeration, ControlGroup::None,
     "16-bit samples past full scale: clipped and counted, or wrapped as the library's 16-bit path stores them",
     kInt16OversChoices},
};
// clang-format on

inline constexpr std::size_t kControlCount = std::size(kControls);

// The row of a setting; nullptr for None and CurveStorage.
constexpr const Control* findControl(SettingsField field) noexcept {
    for (const Control& c : kControls) {
        if (c.field == field) return &c;
    }
    return nullptr;
}

// The row of a setting that has one (a constant expression fails to compile
// for a field without a row).
constexpr const Control& controlOf(SettingsField field) noexcept { return *findControl(field); }

constexpr double defaultOf(SettingsField field) noexcept { return controlOf(field).defaultValue; }

// Whether a control is one that saved states of release 1.1 and before hold
// no value for, and so stand for its `earlier` value.
constexpr bool hasEarlierValue(const Control& c) noexcept { return c.earlier == c.earlier; }

// The number of the library's plugin controls: the leading rows with a
// symbol and a library setting.
constexpr std::size_t countPluginControls() noexcept {
    std::size_t n = 0;
    while (n < kControlCount && kControls[n].symbol && !isRichField(kControls[n].field)) ++n;
    return n;
}
inline constexpr std::size_t kPluginControlCount = countPluginControls();

// The number of the richer chain's plugin controls, the rows with a symbol
// after the library's.
constexpr std::size_t countRichPluginControls() noexcept {
    std::size_t n = 0;
    while (kPluginControlCount + n < kControlCount && kControls[kPluginControlCount + n].symbol) ++n;
    return n;
}
inline constexpr std::size_t kRichPluginControlCount = countRichPluginControls();
inline constexpr std::size_t kAllPluginControlCount = kPluginControlCount + kRichPluginControlCount;

// The table's rules, checked where it is compiled.
namespace controls_check {
constexpr bool whole(double v) { return v == static_cast<double>(static_cast<long long>(v)); }
constexpr bool rowIsSound(const Control& c) {
    if (!(c.min <= c.defaultValue && c.defaultValue <= c.max)) return false;
    if (c.scale == Scale::Logarithmic && !(c.min > 0.0)) return false;
    if (c.kind != ValueKind::Real && !(whole(c.min) && whole(c.max) && whole(c.defaultValue))) return false;
    if ((c.kind == ValueKind::Enumeration) != !c.choices.empty()) return false;
    if (c.kind == ValueKind::Toggle && !(c.min == 0.0 && c.max == 1.0)) return false;
    if (c.option.switches != SettingsField::None && c.option.flag) return false;
    for (const Choice& choice : c.choices) {
        if (!whole(choice.value) || choice.value < c.min || choice.value > c.max) return false;
    }
    if ((c.group == ControlGroup::None) != (c.symbol == nullptr)) return false;
    if (c.earlier == c.earlier && !(c.min <= c.earlier && c.earlier <= c.max && c.symbol)) return false;
    return c.label && c.unit && c.description && c.field != SettingsField::None &&
           c.field != SettingsField::CurveStorage;
}
constexpr bool tableIsSound() {
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (!rowIsSound(kControls[i])) return false;
        if (i >= kAllPluginControlCount && kControls[i].symbol) return false;  // plugin controls come first
        if (i >= kPluginControlCount && i < kAllPluginControlCount && !isRichField(kControls[i].field)) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (kControls[j].field == kControls[i].field) return false;
        }
    }
    return true;
}
}  // namespace controls_check
static_assert(controls_check::tableIsSound(),
              "every control's default lies in its range, logarithmic ranges start above 0, integer "
              "ranges are whole, plugin controls (and only they) have a group, each setting has one row, and the plugin controls come first");

// The table; the library's plugin controls (its first kPluginControlCount
// rows); the richer chain's (the kRichPluginControlCount rows after them);
// both (the first kAllPluginControlCount rows).
constexpr std::span<const Control> allControls() noexcept { return kControls; }
constexpr std::span<const Control> pluginControls() noexcept {
    return std::span<const Control>(kControls).first(kPluginControlCount);
}
constexpr std::span<const Control> richPluginControls() noexcept {
    return std::span<const Control>(kControls).subspan(kPluginControlCount, kRichPluginControlCount);
}
constexpr std::span<const Control> allPluginControls() noexcept {
    return std::span<const Control>(kControls).first(kAllPluginControlCount);
}

// The plugin control of a symbol or the setting of a tool option name;
// nullptr when there is none.
const Control* findControlBySymbol(std::string_view symbol) noexcept;
const Control* findControlByOption(std::string_view option) noexcept;
// The index of a setting's row (kControlCount for none).
std::size_t indexOf(SettingsField field) noexcept;

// A value limited to the control's range, rounded to a whole number for the
// integer kinds. NaN gives the minimum: callers that ignore NaN test first.
double clampToRange(const Control& control, double value) noexcept;

// A number as the tool's help and the plugin descriptions write it: the
// shortest decimal that reads back as the same double, never in exponent
// form ("0.00001", "768000", "-18").
std::string formatNumber(double value);

}  // namespace gatecomp::kit
