#include "kit_link.h"

#include <cmath>

#include "../../lv2/controls.h"
#include "gatecomp/host_kit.h"
#include "gatecomp/presets.h"

namespace gatecomp::editor {

namespace {

namespace kit = gatecomp::kit;
using gatecomp::lv2::kControlCount;
using gatecomp::lv2::kControlPorts;

void setField(kit::Settings& s, kit::SettingsField field, double v) {
    using F = kit::SettingsField;
    switch (field) {
        case F::CompThreshold: s.compThresholdDb = v; break;
        case F::CompRatio: s.compRatio = v; break;
        case F::CompKnee: s.compKneeDb = v; break;
        case F::CompAttack: s.compAttackMs = v; break;
        case F::CompRelease: s.compReleaseMs = v; break;
        case F::DetectorAttack: s.detectorAttackMs = v; break;
        case F::DetectorRelease: s.detectorReleaseMs = v; break;
        case F::GateThreshold: s.gateThresholdDb = v; break;
        case F::GateFloor: s.gateFloorDb = v; break;
        case F::GateOpen: s.gateOpenMs = v; break;
        case F::GateClose: s.gateCloseMs = v; break;
        case F::OutputGainSteps: s.outputGainSteps = static_cast<int>(std::lround(v)); break;
        default: break;
    }
}

kit::Settings settingsOf(std::span<const double> values) {
    kit::Settings s;
    for (std::size_t i = 0; i < kControlCount && i < values.size(); ++i) setField(s, kControlPorts[i].field, values[i]);
    return s;
}

}  // namespace

TransferPoint staticTransfer(std::span<const double> values, double inputDb) noexcept {
    const kit::Settings s = settingsOf(values);
    TransferPoint p{};
    p.compressorDb = -kit::gainReductionDb(s, inputDb);
    p.gateDb = inputDb < s.gateThresholdDb ? s.gateFloorDb : 0.0;
    p.outputDb = inputDb + p.compressorDb + p.gateDb + kit::linearToDb(kit::outputGain(s.outputGainSteps));
    return p;
}

std::size_t presetCount() noexcept { return kit::allPresets().size(); }

std::string presetLabel(std::size_t index) { return std::string(kit::allPresets()[index].label); }

void presetValues(std::size_t index, std::span<double> values) noexcept {
    const kit::Settings& s = kit::allPresets()[index].settings;
    for (std::size_t i = 0; i < kControlCount && i < values.size(); ++i) values[i] = kit::valueOf(s, kControlPorts[i].field);
}

}  // namespace gatecomp::editor
