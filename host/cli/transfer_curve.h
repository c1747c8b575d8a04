// The static transfer of a parameter block and curve: for a steady input
// level, the curve entry the library looks up, the compressor and gate gains
// that result once the smoothers have settled, and the output level.
#pragma once

#include "gatecomp/host_kit.h"

namespace gatecomp::cli {

struct TransferPoint {
    double inputDb;
    int entry;            // curve entry looked up
    double compressorDb;  // curve gain
    double gateDb;        // 0 while open, the floor while closed
    double outputDb;      // input + compressor + gate + output gain
};

TransferPoint transferAt(const kit::Setup& setup, double inputDb);

}  // namespace gatecomp::cli
