// One pass of a take through a JACK graph: a player client feeds the take
// into some input ports, a recorder client captures some output ports. Two
// clients, so that the graph player -> plugin -> recorder has no cycle and
// JACK runs all three, in that order, within every period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "take_file.h"

namespace gatecomp::realtime {

struct LiveRunResult {
    Take recording;              // from the period in which the take started
    std::uint32_t periodFrames;  // the server's period
    std::uint32_t sampleRate;
    long xruns;         // reported by the server while the clients ran
    long missedCycles;  // periods the recorder did not see, one after the other
    long recorderDelay;  // frames from the start of the take to the start of the recording
};

// Plays `take` into the ports `to` (one per channel) and records the ports
// `from` (one per channel) until `extraFrames` frames after the take's end.
// Throws std::runtime_error when there is no server, a port is missing or the
// run does not finish in time.
LiveRunResult playAndRecord(const Take& take, const std::vector<std::string>& to,
                            const std::vector<std::string>& from, std::size_t extraFrames);

// Waits (up to `seconds`) until the server answers and every port exists.
bool waitForPorts(const std::vector<std::string>& ports, double seconds);

}  // namespace gatecomp::realtime
