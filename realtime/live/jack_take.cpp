// The JACK side of the live test.
//
//   gatecomp_jack_take lead-in IN OUT FRAMES
//       OUT is IN after FRAMES frames of silence.
//   gatecomp_jack_take tail IN OUT FRAMES
//       OUT is IN without its first FRAMES frames.
//   gatecomp_jack_take wait SECONDS [PORT...]
//       waits until the server answers and every port exists.
//   gatecomp_jack_take play IN OUT --to PORT[,PORT] --from PORT[,PORT]
//       plays IN into the --to ports and records the --from ports, one per
//       channel; writes to OUT the recording aligned with IN by the measured
//       latency, as many frames as IN. Exits 0 after a run in which every
//       block went through the chain within one period (the server's xruns
//       are counted, not held against it), 3 when the chain broke (OUT is not
//       written), 1 on errors, 2 on bad arguments.
//
// The latency is measured on the signal: the first frame in which some
// channel's magnitude exceeds 2^-60 marks the start of the sound in IN and in
// the recording (2^-60 lies far below any sound and far above the tiny
// constants some builds add to keep silence out of the denormal range), and
// the latency is the distance between the two in frames of the periods that
// carried them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "live_run.h"
#include "take_file.h"

namespace {

namespace rt = gatecomp::realtime;

constexpr std::size_t kExtraFrames = 2048;  // room for latency beyond the take

std::vector<std::string> splitList(const std::string& list) {
    std::vector<std::string> items;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        const std::size_t end = std::min(list.find(',', begin), list.size());
        items.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return items;
}

int play(const std::string& in, const std::string& out, const std::vector<std::string>& to,
         const std::vector<std::string>& from) {
    const rt::Take take = rt::readTake(in);
    const rt::LiveRunResult r = rt::playAndRecord(take, to, from, kExtraFrames);
    std::printf("period %u frames at %u Hz; xruns %ld; ", r.periodFrames, r.sampleRate, r.xruns);
    if (r.standingBlocks != 0 || r.skippedBlocks != 0) {
        std::printf("the chain broke: %ld periods without a block from the player, %ld blocks the recorder missed\n",
                    r.standingBlocks, r.skippedBlocks);
        return 3;
    }
    std::printf("every block went player, plugin, recorder within one period\n");

    const float marker = std::ldexp(1.0f, -60);
    const std::size_t inputMarker = rt::firstFrameAbove(take, marker);
    const std::size_t outputMarker = rt::firstFrameAbove(r.recording, marker);
    if (inputMarker == take.frames() || outputMarker == r.recording.frames()) {
        std::fprintf(stderr, "no sound to align by in the %s\n", inputMarker == take.frames() ? "take" : "recording");
        return 1;
    }
    // Recording frame j came out of the plugin in the period in which take
    // frame j went in, at the same place in the block.
    const long latency = static_cast<long>(outputMarker) - static_cast<long>(inputMarker);
    std::printf("latency %ld frames (sound starts at frame %zu of the take and at frame %zu of the recording)\n",
                latency, inputMarker, outputMarker);
    if (latency < 0 || static_cast<std::size_t>(latency) + take.frames() > r.recording.frames()) {
        std::fprintf(stderr, "the recording does not hold the whole take at that latency\n");
        return 1;
    }
    rt::Take aligned = r.recording;
    aligned.samples.assign(r.recording.samples.begin() + latency * take.channels,
                           r.recording.samples.begin() + (latency + static_cast<long>(take.frames())) * take.channels);
    rt::writeTake(out, aligned);
    return 0;
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s lead-in IN OUT FRAMES\n"
                 "       %s tail IN OUT FRAMES\n"
                 "       %s wait SECONDS [PORT...]\n"
                 "       %s play IN OUT --to PORT[,PORT] --from PORT[,PORT]\n",
                 program, program, program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "lead-in" && argc == 5) {
            rt::writeTake(argv[3], rt::withLeadIn(rt::readTake(argv[2]), std::strtoul(argv[4], nullptr, 10)));
            return 0;
        }
        if (command == "tail" && argc == 5) {
            rt::writeTake(argv[3], rt::withoutHead(rt::readTake(argv[2]), std::strtoul(argv[4], nullptr, 10)));
            return 0;
        }
        if (command == "wait" && argc >= 3) {
            return rt::waitForPorts(std::vector<std::string>(argv + 3, argv + argc), std::atof(argv[2])) ? 0 : 1;
        }
        if (command == "play" && argc == 8 && std::strcmp(argv[4], "--to") == 0 &&
            std::strcmp(argv[6], "--from") == 0) {
            return play(argv[2], argv[3], splitList(argv[5]), splitList(argv[7]));
        }
        return usage(argv[0]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
