// What the editor shows, independent of the plugin format: the control
// values (plugin parameter order), the latest meters, the gate's state and
// the history. The format glue feeds it the values and meters it gets from
// the host and ticks it on the editor's thread.
#pragma once

#include <array>
#include <cstddef>

#include "gatecomp/controls.h"
#include "gatecomp/plugin_processor.h"
#include "meter_history.h"

namespace gatecomp::editor {

// Every plugin control, the library's and the richer chain's: the editor's
// control index is the control's row in the table (the formats map it to
// their parameter or port).
inline constexpr std::size_t kControlCount = kit::kAllPluginControlCount;

// The plugin parameter id of a setting's control (kControlCount for none).
constexpr std::size_t controlIndex(kit::SettingsField field) noexcept {
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (kit::kControls[i].field == field) return i;
    }
    return kControlCount;
}

// The CLAP and VST3 parameters come in the plugins' order: the library's
// controls, the kit's meters (input peak, envelope peak, gain), the richer
// chain's controls, then the gate level meter, after every control. (The
// LV2 ports have a layout of their own, with the side-chain key inputs
// among them: plugins/lv2/ports.h, which the LV2 editor follows.)
constexpr std::size_t parameterOf(std::size_t control) noexcept {
    return control < kit::kPluginControlCount ? control : control + kit::kMeterCount;
}
// The meters the editor reads, in MeterLevels' order: the kit's three,
// then the gate level.
inline constexpr std::size_t kGateLevelMeter = kit::kMeterCount;
inline constexpr std::size_t kMeterCount = kit::kMeterCount + 1;
inline constexpr std::size_t kGateLevelParameter =
    kit::kPluginControlCount + kit::kMeterCount + kit::kRichPluginControlCount;
constexpr const kit::MeterInfo& meterInfo(std::size_t meter) noexcept {
    return meter < kit::kMeterCount ? kit::kMeters[meter] : kit::kGateLevelMeter;
}
// What each meter reads before any block has run, as every format starts it.
constexpr std::array<float, kMeterCount> meterRests() noexcept {
    std::array<float, kMeterCount> rests{};
    for (std::size_t m = 0; m < kMeterCount; ++m) rests[m] = static_cast<float>(meterInfo(m).restDb);
    return rests;
}
// The parameter of a meter.
constexpr std::size_t parameterOfMeter(std::size_t meter) noexcept {
    return meter < kit::kMeterCount ? kit::kPluginControlCount + meter : kGateLevelParameter;
}
// The control of a parameter; kControlCount for a meter or none.
constexpr std::size_t controlOfParameter(std::size_t parameter) noexcept {
    if (parameter < kit::kPluginControlCount) return parameter;
    if (parameter < kit::kPluginControlCount + kit::kMeterCount) return kControlCount;
    return parameter - kit::kMeterCount < kControlCount ? parameter - kit::kMeterCount : kControlCount;
}
// The meter of a parameter; kMeterCount for a control or none.
constexpr std::size_t meterOfParameter(std::size_t parameter) noexcept {
    if (parameter == kGateLevelParameter) return kGateLevelMeter;
    const std::size_t m = parameter - kit::kPluginControlCount;
    return parameter >= kit::kPluginControlCount && m < kit::kMeterCount ? m : kMeterCount;
}

enum class GateState { Open, Opening, Closing, Closed };
const char* gateStateName(GateState state) noexcept;

class EditorModel {
public:
    EditorModel();

    const kit::Control& control(std::size_t index) const noexcept { return kit::allPluginControls()[index]; }
    double value(std::size_t index) const noexcept { return values_[index]; }
    const std::array<double, kControlCount>& values() const noexcept { return values_; }
    // A value limited to the control's range; false when it did not change.
    // The host's values and the editor's own edits both come here, and a
    // change names the preset the values now equal (see preset()).
    bool setValue(std::size_t index, double value) noexcept;

    // The gain after the gate and the compressor: the output gain's steps
    // and the make-up gain (dB).
    double outputGainDb() const noexcept;

    // The plugin's meters as the formats deliver them (dB): detector input
    // peak, envelope peak, gain (compressor x gate, before the output gain)
    // and the gate level (what the gate decides on: the gate detector's
    // level, or the envelope with the shared detector). The output level,
    // the gate's part of the gain and the gate's state are worked out here.
    void setMeters(float inputDb, float envelopeDb, float gainDb, float gateLevelDb) noexcept;
    // The same, one reading per meter in the meters' order.
    void setMeters(const std::array<float, kMeterCount>& readings) noexcept {
        setMeters(readings[0], readings[1], readings[2], readings[kGateLevelMeter]);
    }
    const MeterFrame& meters() const noexcept { return latest_; }
    // Open or closed as the gate's part of the gain says; between the two,
    // opening or closing as the gate level says (at or above the threshold,
    // below the close level), and inside the hysteresis band, where the
    // gate keeps the way it went, as its gain moves.
    GateState gateState() const noexcept { return gateState_; }

    // Adds the latest meters to the history once per history frame;
    // `seconds` is a steady clock. True when the history moved.
    bool tick(double seconds) noexcept;
    const MeterHistory& history() const noexcept { return history_; }

    // The preset the preset bar names, -1 for none. Whoever sets the values
    // (a host loading a preset or a program, the editor's stepper), every
    // change names a preset whose values all equal the current ones: the
    // named one while they still equal it, otherwise the first they equal.
    // Values compare as the host carries them: limited to their controls'
    // ranges, at float precision.
    int preset() const noexcept { return preset_; }
    // Names a preset as chosen (a host's program, the editor's stepper),
    // ahead of the values a host sends after it; an index that is no preset
    // names the preset the values equal, if any.
    void setPreset(int index) noexcept;

private:
    bool valuesEqualPreset(std::size_t preset) const noexcept;
    void namePresetOfValues() noexcept;

    std::array<double, kControlCount> values_{};
    MeterFrame latest_{};
    GateState gateState_ = GateState::Closed;
    MeterHistory history_;
    double lastTick_ = -1.0;
    int preset_ = -1;
};

}  // namespace gatecomp::editor
