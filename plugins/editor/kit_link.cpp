/*
 * Passes control values between flat rows and the kit's settings, for the transfer curve and for
 * presets. Value i belongs to entry i of the kit's plugin control table, whose field says which
 * setting it is. Both directions stop at the shorter of row and table, so a short row leaves the
 * remaining settings at their defaults.
 */
#include "kit_link.h"

#include <cmath>

#include "gatecomp/host_kit.h"
#include "gatecomp/presets.h"
#include "gatecomp/rich_chain.h"

namespace gatecomp::editor {

namespace {

namespace kit = gatecomp::kit;

kit::RichSettings settingsOf(std::span<const double> values) {
    kit::RichSettings s;
    const auto controls = kit::allPluginControls();
    for (std::size_t i = 0; i < controls.size() && i < values.size(); ++i) kit::setValue(s, controls[i].field, values[i]);
    return s;
}

}  // namespace

TransferPoint staticTransfer(std::span<const double> values, double inputDb) noexcept {
    const kit::RichSettings s = settingsOf(values);
    TransferPoint p{};
    // The kit's reduction changes sign here, so that all the terms of the output level simply add
    // up in dB.
    p.compressorDb = -kit::gainReductionDb(s, inputDb);
    // An input exactly at the threshold counts as open: with a threshold of -50 and a floor of
    // -60, -50 gives 0 and -51 gives -60.
    p.gateDb = inputDb < s.gateThresholdDb ? s.gateFloorDb : 0.0;
    p.outputDb = inputDb + p.compressorDb + p.gateDb + kit::linearToDb(kit::outputGain(s.outputGainSteps)) + s.makeUpDb;
    return p;
}

std::size_t presetCount() noexcept { return kit::allPresets().size(); }

// Needs index < presetCount(), as does presetValues().
std::string presetLabel(std::size_t index) { return std::string(kit::allPresets()[index].label); }

void presetValues(std::size_t index, std::span<double> values) noexcept {
    const kit::RichSettings& s = kit::allPresets()[index].settings;
    const auto controls = kit::allPluginControls();
    for (std::size_t i = 0; i < controls.size() && i < values.size(); ++i) values[i] = kit::valueOf(s, controls[i].field);
}

}  // namespace gatecomp::editor
