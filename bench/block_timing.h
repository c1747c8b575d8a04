// The timed loop of one case: one call per iteration, each on the next block
// of the signal (so a short block never replays the same frames and the
// branch predictor sees the signal as a host would feed it), with the state
// block carried from call to call and the meters reset every kMeterPeriod
// frames.
#pragma once

#include <benchmark/benchmark.h>

#include "cases.h"
#include "signals.h"
#include "subjects.h"

namespace gcbench {

void timeBlocks(benchmark::State& state, const Subject& subject, const Case& c, const Signal& signal);

}  // namespace gcbench
