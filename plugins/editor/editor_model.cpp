/*
 * Keeps what the editor displays: limited control values, the latest meter reading with the
 * figures derived from it, and a timed history. setMeters() works from the current control values,
 * so the gate's share and the output level follow the settings at the moment of the call. tick()
 * copies the latest reading into the history at a fixed rate, however often meters arrive.
 */
#include "editor_model.h"

#include <algorithm>
#include <cmath>

#include "control_format.h"
#include "kit_link.h"

namespace gatecomp::editor {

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
}

double EditorModel::outputGainDb() const noexcept {
    return values_[controlIndex(kit::SettingsField::OutputGainSteps)] * kDbPerOutputStep +
           values_[controlIndex(kit::SettingsField::MakeUp)];
}

bool EditorModel::setValue(std::size_t index, double value) noexcept {
    if (index >= kControlCount) return false;
    // Compared after limiting, so pushing further past an end of the range reports no change.
    const double v = limit(control(index), value);
    if (v == values_[index]) return false;
    values_[index] = v;
    return true;
}

// Non-finite readings become silence (-240 dB) or no gain change (0 dB), so they can't reach the
// painting.
void EditorModel::setMeters(float inputDb, float envelopeDb, float gainDb) noexcept {
    const auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    MeterFrame f;
    f.inputDb = std::max(finite(inputDb, -240.0f), -240.0f);
    f.envelopeDb = std::max(finite(envelopeDb, -240.0f), -240.0f);
    f.gainDb = std::min(finite(gainDb, 0.0f), 0.0f);
    // The gate's part: what the gain has below the compressor's static gain
    // at the envelope level.
    const TransferPoint p = staticTransfer(values_, f.envelopeDb);
    // A gain of -50 dB where the compressor alone gives -10 dB leaves -40 dB for the gate. A gain
    // above the compressor's static figure would come out positive, so it is held at 0.
    f.gateDb = static_cast<float>(std::min(0.0, f.gainDb - p.compressorDb));
    const double outGainDb = outputGainDb();
    f.outputDb = static_cast<float>(std::max(-240.0, f.inputDb + f.gainDb + outGainDb));

    const double floorDb = values_[controlIndex(kit::SettingsField::GateFloor)];
    const float before = latest_.gateDb;
    // The ends are tested first, then the direction since the last reading. With a floor of -40
    // dB, -0.3 is open, -39.7 closed, and -20 after -25 opening. Moves of 0.01 dB or less keep the
    // previous state.
    if (f.gateDb > -0.5f) {
        gateState_ = GateState::Open;
    } else if (f.gateDb < floorDb + 0.5) {
        gateState_ = GateState::Closed;
    } else if (f.gateDb > before + 0.01f) {
        gateState_ = GateState::Opening;
    } else if (f.gateDb < before - 0.01f) {
        gateState_ = GateState::Closing;
    }
    latest_ = f;
}

bool EditorModel::tick(double seconds) noexcept {
    // The small tolerances here and below stop rounding from losing a frame that is just due.
    if (lastTick_ >= 0.0 && seconds - lastTick_ + 1e-9 < MeterHistory::kFrameSeconds) return false;
    // After a pause, the missed frames repeat the latest reading.
    int frames = lastTick_ < 0.0 ? 1 : static_cast<int>((seconds - lastTick_) / MeterHistory::kFrameSeconds + 1e-6);
    frames = std::clamp(frames, 1, static_cast<int>(MeterHistory::kCapacity));
    for (int i = 0; i < frames; ++i) history_.push(latest_);
    // Advances by whole frames rather than to the current time: 2.4 frames elapsed push two and
    // leave 0.4 towards the next.
    lastTick_ = lastTick_ < 0.0 ? seconds : lastTick_ + frames * MeterHistory::kFrameSeconds;
    return true;
}

}  // namespace gatecomp::editor
