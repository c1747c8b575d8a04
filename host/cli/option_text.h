// An option's number as gatecomp writes it for a musician to give back (the
// presets listing, the defaults in the help): short, and exact where it
// matters.
#pragma once

#include <string>

#include "gatecomp/controls.h"
#include "gatecomp/rich_chain.h"

namespace gatecomp::cli {

// The lowest and highest sample rates of the files the tool processes, as
// whole numbers of hertz.
inline constexpr int kLowestFileRate = 1000;
inline constexpr int kHighestFileRate = 768000;

// The shortest text (in fixed notation, never an exponent) of the value
// `optionUnits` of a control's option, read from `settings`, that
//  - reads back as the same float, which is what a plugin control holds, and
//  - read back by the tool (as a double), gives the same processing as the
//    value itself: the same double, or for a time of the library's chain
//    the same coefficient at every whole sample rate a file can have, the
//    time's companions (the gate floor) as in `settings`.
// "0.554670095444" for the float 0.55467009544372559 the shortest float text
// of which, "0.5546701", gives another gate coefficient at 24 kHz.
std::string exactOptionNumber(const kit::Control& control, const kit::RichSettings& settings, double optionUnits);

}  // namespace gatecomp::cli
