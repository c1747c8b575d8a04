// The settings every benchmarked subject runs with, given as a host gives
// them (milliseconds, decibels) and converted by the host kit: the library's
// parameter block, its starting state and its gain curve. The Faust
// peer's sliders default to the same values.
#pragma once

#include <vector>

#include "gatecomp/gatecomp.h"
#include "gatecomp/host_kit.h"

namespace gcbench {

struct Settings {
    GateCompParams params;
    GateCompState initialState;
    std::vector<float> curve;
};

// Envelope 1 ms / 100 ms; compressor 4:1 above -18 dBFS with a 6 dB knee,
// 5 ms / 80 ms, 128 curve steps; gate at -45 dBFS down to -40 dB, opening in
// 1 ms and closing in 50 ms; no output shift: as a host gives them.
gatecomp::kit::Settings hostSettings();
// The same, converted by the host kit.
const Settings& settings();

// What a host does between blocks when it shows meters: read them, then
// reset them. Called every kMeterPeriod frames.
inline constexpr int kMeterPeriod = 4096;
void resetMeters(GateCompState& s);

}  // namespace gcbench
