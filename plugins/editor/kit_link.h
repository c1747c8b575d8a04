// What the editor asks of the host kit, with the control values in plugin
// parameter order (the plugin rows of the control table): the static
// transfer of the settings they make (the gate at its threshold, the
// make-up gain included), and the presets.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace gatecomp::editor {

// The static transfer at an envelope level (dBFS) of the settings the
// values make: the compressor's and the gate's gain and the output level.
struct TransferPoint {
    double compressorDb;
    double gateDb;
    double outputDb;
};
TransferPoint staticTransfer(std::span<const double> values, double inputDb) noexcept;

// The kit's presets: how many, a preset's label, and its control values.
std::size_t presetCount() noexcept;
std::string presetLabel(std::size_t index);
void presetValues(std::size_t index, std::span<double> values) noexcept;

}  // namespace gatecomp::editor
