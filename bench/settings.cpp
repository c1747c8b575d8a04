/*
 * Turns one set of host-style values into the parameter block, starting state and gain curve that
 * the benchmark reads, converting them a single time through the host kit and handing out the
 * shared result by const reference.
 */
#include "settings.h"

#include <utility>

#include "gatecomp/host_kit.h"
#include "signals.h"

namespace gcbench {

namespace {

Settings make() {
    const gatecomp::kit::Settings s = hostSettings();
    gatecomp::kit::Setup setup = gatecomp::kit::makeSetup(s);
    // The gate starts open, as the peer's does.
    const GateCompState open{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, -1.0f};
    return Settings{setup.params, open, std::move(setup.curve)};
}

}  // namespace

gatecomp::kit::Settings hostSettings() {
    gatecomp::kit::Settings s;
    s.sampleRate = kSampleRate;
    s.compThresholdDb = -18.0;
    s.compRatio = 4.0;
    s.compKneeDb = 6.0;
    s.compAttackMs = 5.0;
    s.compReleaseMs = 80.0;
    s.detectorAttackMs = 1.0;
    s.detectorReleaseMs = 100.0;
    s.gateThresholdDb = -45.0;
    s.gateFloorDb = -40.0;
    s.gateOpenMs = 1.0;
    s.gateCloseMs = 50.0;
    s.outputGainSteps = 0;
    s.curveSize = 128;
    return s;
}

const Settings& settings() {
    // Built on the first call and kept until the program ends, so references to it and pointers
    // into its curve stay valid.
    static const Settings s = make();
    return s;
}

void resetMeters(GateCompState& s) { gatecomp::kit::resetMeters(s); }

}  // namespace gcbench
