#include "kit_link.h"

#include <cmath>

#include "gatecomp/host_kit.h"
#include "gatecomp/presets.h"

// The kit reads and sets a setting by its field where it has setValue (the
// kit over the control table); until then the LV2 port list gives each
// control's field and the settings are set here.
#if __has_include("../../lv2/controls.h")
#include "../../lv2/controls.h"
#define GATECOMP_EDITOR_OWN_SETTER 1
#endif

namespace gatecomp::editor {

namespace {

namespace kit = gatecomp::kit;

#ifdef GATECOMP_EDITOR_OWN_SETTER
constexpr std::size_t kCount = gatecomp::lv2::kControlCount;
kit::SettingsField fieldOf(std::size_t i) { return gatecomp::lv2::kControlPorts[i].field; }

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
#else
constexpr std::size_t kCount = kit::kPluginControlCount;
kit::SettingsField fieldOf(std::size_t i) { return kit::pluginControls()[i].field; }
void setField(kit::Settings& s, kit::SettingsField field, double v) { kit::setValue(s, field, v); }
#endif

kit::Settings settingsOf(std::span<const double> values) {
    kit::Settings s;
    for (std::size_t i = 0; i < kCount && i < values.size(); ++i) setField(s, fieldOf(i), values[i]);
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
    for (std::size_t i = 0; i < kCount && i < values.size(); ++i) values[i] = kit::valueOf(s, fieldOf(i));
}

}  // namespace gatecomp::editor
