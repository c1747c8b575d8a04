// What the editor shows, independent of the plugin format: the control
// values (plugin parameter order), the latest meters, the gate's state and
// the history. The format glue feeds it the values and meters it gets from
// the host and ticks it on the editor's thread.
#pragma once

#include <array>
#include <cstddef>

#include "gatecomp/controls.h"
#include "meter_history.h"

namespace gatecomp::editor {

inline constexpr std::size_t kControlCount = kit::kPluginControlCount;

// The plugin parameter id of a setting's control (kControlCount for none).
constexpr std::size_t controlIndex(kit::SettingsField field) noexcept {
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (kit::kControls[i].field == field) return i;
    }
    return kControlCount;
}

enum class GateState { Open, Opening, Closing, Closed };
const char* gateStateName(GateState state) noexcept;

class EditorModel {
public:
    EditorModel();

    const kit::Control& control(std::size_t index) const noexcept { return kit::pluginControls()[index]; }
    double value(std::size_t index) const noexcept { return values_[index]; }
    const std::array<double, kControlCount>& values() const noexcept { return values_; }
    // A value limited to the control's range; false when it did not change.
    bool setValue(std::size_t index, double value) noexcept;

    // The plugin's meters as the formats deliver them (dB): detector input
    // peak, envelope peak and gain (compressor x gate, before the output
    // gain). The output level and the gate's part are worked out here.
    void setMeters(float inputDb, float envelopeDb, float gainDb) noexcept;
    const MeterFrame& meters() const noexcept { return latest_; }
    GateState gateState() const noexcept { return gateState_; }

    // Adds the latest meters to the history once per history frame;
    // `seconds` is a steady clock. True when the history moved.
    bool tick(double seconds) noexcept;
    const MeterHistory& history() const noexcept { return history_; }

    int preset() const noexcept { return preset_; }  // -1: none chosen
    void setPreset(int index) noexcept { preset_ = index; }

private:
    std::array<double, kControlCount> values_{};
    MeterFrame latest_{};
    GateState gateState_ = GateState::Closed;
    MeterHistory history_;
    double lastTick_ = -1.0;
    int preset_ = -1;
};

}  // namespace gatecomp::editor
