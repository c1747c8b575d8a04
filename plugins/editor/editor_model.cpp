/*
 * Keeps the control values, works out the meter readings and gate state from what the plugin
 * reports, and names the preset that the values match. A changed value leads to a new look at the
 * preset name, by comparison with a table built once. setMeters() replaces the latest reading, and
 * tick() copies that reading into the history at a fixed frame rate, so meters may arrive at any
 * pace without altering the history's time scale.
 */
#include "editor_model.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control_format.h"
#include "kit_link.h"

namespace gatecomp::editor {

namespace {

// A preset's control values as a host carries them: limited to each
// control's range, at float precision.
using PresetValues = std::array<float, kControlCount>;

// Both sides of a preset comparison go through here. A double such as 0.1 differs from its float
// copy, so comparing without the same rounding would miss a match once a host had returned the
// value as a float.
float asHostCarriesIt(const kit::Control& control, double value) noexcept {
    return static_cast<float>(limit(control, value));
}

// Every preset's values, worked out once: naming the preset of the values
// then costs a few float comparisons per preset.
const std::vector<PresetValues>& presetTable() {
    // Built on the first call, which comes from the first model's constructor, and shared by every
    // model after that.
    static const std::vector<PresetValues> table = [] {
        std::vector<PresetValues> presets(presetCount());
        std::array<double, kControlCount> values{};
        for (std::size_t p = 0; p < presets.size(); ++p) {
            presetValues(p, values);
            for (std::size_t i = 0; i < kControlCount; ++i) {
                presets[p][i] = asHostCarriesIt(kit::allPluginControls()[i], values[i]);
            }
        }
        return presets;
    }();
    return table;
}

}  // namespace

const char* gateStateName(GateState state) noexcept {
    switch (state) {
        case GateState::Open: return "open";
        case GateState::Opening: return "opening";
        case GateState::Closing: return "closing";
        case GateState::Closed: return "closed";
    }
    return "";
}

EditorModel::EditorModel() {
    for (std::size_t i = 0; i < kControlCount; ++i) values_[i] = control(i).defaultValue;
    namePresetOfValues();
}

double EditorModel::outputGainDb() const noexcept {
    return values_[controlIndex(kit::SettingsField::OutputGainSteps)] * kDbPerOutputStep +
           values_[controlIndex(kit::SettingsField::MakeUp)];
}

bool EditorModel::setValue(std::size_t index, double value) noexcept {
    if (index >= kControlCount) return false;
    const double v = limit(control(index), value);
    // Compared after limiting, so pushing a control further past the end it already sits at
    // reports no change.
    if (v == values_[index]) return false;
    values_[index] = v;
    namePresetOfValues();
    return true;
}

void EditorModel::setPreset(int index) noexcept {
    // A valid index is taken without comparing values; the next setValue() that changes something
    // checks it.
    if (index >= 0 && static_cast<std::size_t>(index) < presetTable().size()) {
        preset_ = index;
        return;
    }
    // Cleared first, or namePresetOfValues() would keep the old name while it still matched.
    preset_ = -1;
    namePresetOfValues();
}

bool EditorModel::valuesEqualPreset(std::size_t preset) const noexcept {
    const PresetValues& p = presetTable()[preset];
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (asHostCarriesIt(control(i), values_[i]) != p[i]) return false;
    }
    return true;
}

void EditorModel::namePresetOfValues() noexcept {
    // If presets 2 and 5 hold equal values and 5 is named, it stays 5; the search below would give
    // 2.
    if (preset_ >= 0 && valuesEqualPreset(static_cast<std::size_t>(preset_))) return;
    preset_ = -1;
    for (std::size_t p = 0; p < presetTable().size(); ++p) {
        if (valuesEqualPreset(p)) {
            preset_ = static_cast<int>(p);
            return;
        }
    }
}

void EditorModel::setMeters(float inputDb, float envelopeDb, float gainDb, float gateLevelDb) noexcept {
    // NaN and both infinities take the fallback: the -240 dB bottom for levels, no reduction for
    // the gain.
    const auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    MeterFrame f;
    f.inputDb = std::max(finite(inputDb, -240.0f), -240.0f);
    f.envelopeDb = std::max(finite(envelopeDb, -240.0f), -240.0f);
    f.gainDb = std::min(finite(gainDb, 0.0f), 0.0f);
    f.gateLevelDb = std::max(finite(gateLevelDb, -240.0f), -240.0f);
    // The gate's part: what the gain has below the compressor's static gain
    // at the envelope level (the compressor follows the envelope whatever
    // the gate detector).
    const TransferPoint p = staticTransfer(values_, f.envelopeDb);
    // With a gain of -26 dB and a static compressor gain of -6 dB, the gate's part is -20 dB. A
    // gain above the static one would come out positive and is held at 0.
    f.gateDb = static_cast<float>(std::min(0.0, f.gainDb - p.compressorDb));
    const double outGainDb = outputGainDb();
    f.outputDb = static_cast<float>(std::max(-240.0, f.inputDb + f.gainDb + outGainDb));

    const double floorDb = values_[controlIndex(kit::SettingsField::GateFloor)];
    const double thresholdDb = values_[controlIndex(kit::SettingsField::GateThreshold)];
    const double closeDb = thresholdDb - values_[controlIndex(kit::SettingsField::GateHysteresis)];
    const float before = latest_.gateDb;
    // The order of the tests matters: the ends of the gain range come first, then the level, then
    // the gain's movement. With threshold -40, hysteresis 6 and the gate's part at -20 between the
    // ends, a level of -38 reads as opening and -50 as closing, while -43 lies in the band and is
    // judged against the previous reading. A movement within 0.01 dB there keeps the last state.
    if (f.gateDb > -0.5f) {
        gateState_ = GateState::Open;
    } else if (f.gateDb < floorDb + 0.5) {
        gateState_ = GateState::Closed;
    } else if (f.gateLevelDb >= thresholdDb) {
        gateState_ = GateState::Opening;
    } else if (f.gateLevelDb < closeDb) {
        gateState_ = GateState::Closing;
    } else if (f.gateDb > before + 0.01f) {
        gateState_ = GateState::Opening;
    } else if (f.gateDb < before - 0.01f) {
        gateState_ = GateState::Closing;
    }
    latest_ = f;
}

bool EditorModel::tick(double seconds) noexcept {
    // The small allowance accepts a tick that rounding puts just short of a full frame. A negative
    // lastTick_ means no tick has come yet, and the first one adds a single frame.
    if (lastTick_ >= 0.0 && seconds - lastTick_ + 1e-9 < MeterHistory::kFrameSeconds) return false;
    // After a pause, the missed frames repeat the latest reading.
    int frames = lastTick_ < 0.0 ? 1 : static_cast<int>((seconds - lastTick_) / MeterHistory::kFrameSeconds + 1e-6);
    frames = std::clamp(frames, 1, static_cast<int>(MeterHistory::kCapacity));
    for (int i = 0; i < frames; ++i) history_.push(latest_);
    // Advances by whole frames rather than to the present time, so the remainder is kept: a tick
    // 2.5 frames late adds 2 and leaves half a frame towards the next.
    lastTick_ = lastTick_ < 0.0 ? seconds : lastTick_ + frames * MeterHistory::kFrameSeconds;
    return true;
}

}  // namespace gatecomp::editor
