// One pass of a take through a JACK graph: a player client feeds the take
// into some input ports, a recorder client captures some output ports. Two
// clients, so that the graph player -> plugin -> recorder has no cycle and
// JACK runs all three, in that order, within every period.
//
// What the recording proves does not depend on the server keeping time: a
// period that ends late (an xrun, which a loaded machine causes without the
// plugin's help) still runs player, plugin and recorder in that order, as long
// as the server waits for the late period before it starts the next (its sync
// mode). The recording holds when every period of the recorder got exactly the
// player's next block (the chain held); a period one client missed and
// another ran breaks the chain, and such a run proves nothing.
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
    long standingBlocks;  // periods the recorder ran and the player did not
    long skippedBlocks;   // blocks the player played and the recorder did not get
};

// Plays `take` into the ports `to` (one per channel) and records the ports
// `from` (one per channel) until `extraFrames` frames after the take's end.
// Recording frame j is what the recorder got in the period in which the
// player played take frame j (when standingBlocks and skippedBlocks are 0).
// Throws std::runtime_error when there is no server, a port is missing or the
// run does not finish in time.
LiveRunResult playAndRecord(const Take& take, const std::vector<std::string>& to,
                            const std::vector<std::string>& from, std::size_t extraFrames);

// Waits (up to `seconds`) until the server answers and every port exists.
bool waitForPorts(const std::vector<std::string>& ports, double seconds);

}  // namespace gatecomp::realtime
