/*
 * Works out one point of the static transfer by arithmetic alone, with the lookup and the gate
 * test on linear levels and the final sum in dB. It reads the setup and keeps no state.
 */
#include "transfer_curve.h"

#include <algorithm>

namespace gatecomp::cli {

TransferPoint transferAt(const kit::Setup& setup, double inputDb) {
    const GateCompParams& p = setup.params;
    const double level = kit::dbToLinear(inputDb);
    // The lookup: the level limited to curveMinLevel .. 1 and 0 .. 1, rounded
    // to the nearest entry.
    const double limited = std::clamp(std::max(level, static_cast<double>(p.curveMinLevel)), 0.0, 1.0);
    // With curveSize 16, a level of 0.6 gives 9.6 + 0.5, cut to entry 10. Level 1 gives entry 16,
    // so the curve needs curveSize + 1 entries from curveOffset.
    const int entry = static_cast<int>(limited * p.curveSize + 0.5);
    const double curveGain = setup.curve[static_cast<std::size_t>(p.curveOffset + entry)] * p.curveGainScale;
    // The gate compares the unlimited level, and a level equal to the threshold counts as open.
    const double gateGain = p.gateThreshold > level ? p.gateFloorGain : 1.0;
    TransferPoint point{};
    point.inputDb = inputDb;
    point.entry = entry;
    point.compressorDb = kit::linearToDb(curveGain);
    point.gateDb = kit::linearToDb(gateGain);
    point.outputDb = inputDb + point.compressorDb + point.gateDb + kit::linearToDb(kit::outputGain(p.outputShift));
    return point;
}

}  // namespace gatecomp::cli
