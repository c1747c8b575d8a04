// Calls both entry points of every deliverable of one platform over a take,
// in many block sizes, both sample formats, one channel and a linked pair,
// switching between two parameter sets and curves as a host does when a
// control changes, and counts every allocation, lock and system call made
// inside the calls: there must be none.
//
//   gatecomp_entry_point_watch_<platform> PLATFORM_DIST_DIR PROBE_MODULE
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "call_watch.h"
#include "gatecomp/gatecomp.h"
#include "gatecomp/host_kit.h"
#include "watch_report.h"
#include "watched_take.h"

namespace {

// A parameter block with its curve: a soft compressor above a level, as a
// host would compute it from settings.
struct Setting {
    GateCompParams params;
    std::vector<float> curve;
};

Setting makeSetting(int curveSize, int curveOffset, double thresholdLevel, double ratio, int outputShift) {
    Setting s{};
    s.params = GateCompParams{0.9996f, 0.96f,   0.0f,    curveSize, curveOffset, 0.996f,     0.9998f,
                              0.003f,  0.0003f, 0.98f,   0.9997f,   1.0f,        outputShift};
    s.curve.assign(static_cast<std::size_t>(curveOffset + curveSize + 1), 0.0f);
    for (int k = 0; k <= curveSize; ++k) {
        const double level = static_cast<double>(k) / curveSize;
        const double gain = level <= thresholdLevel ? 1.0 : std::pow(level / thresholdLevel, 1.0 / ratio - 1.0);
        s.curve[static_cast<std::size_t>(curveOffset + k)] = static_cast<float>(gain);
    }
    return s;
}

// The watched take in 16 bits, with both full-scale extremes in it.
std::vector<std::int16_t> toInt16(const std::vector<float>& take) {
    std::vector<std::int16_t> out = gatecomp::realtime::watchedInt16Take(take);
    out[100] = -32768;
    out[101] = 32767;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PLATFORM_DIST_DIR PROBE_MODULE\n", argv[0]);
        return 2;
    }
    if (!gatecomp::realtime::watchSeesModule(argv[2])) return 1;

    const std::array<Setting, 2> settings = {makeSetting(1024, 0, 0.125, 4.0, 0), makeSetting(256, 3, 0.05, 8.0, 1)};
    std::vector<float> floatTake = gatecomp::realtime::watchedFloatTake();
    std::vector<std::int16_t> intTake = toInt16(floatTake);
    std::vector<float> floatOut(floatTake.size());
    std::vector<std::int16_t> intOut(intTake.size());

    bool clean = true;
    for (const gatecomp::kit::BuildInfo& build : gatecomp::kit::allBuilds()) {
        // Loaded outside the watch: loading may allocate, a call may not.
        std::optional<gatecomp::kit::Deliverable> lib;
        try {
            lib.emplace(gatecomp::kit::Deliverable::load(argv[1], build));
        } catch (const gatecomp::kit::LoadError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        const GateCompProcessFn mono = lib->mono(), stereo = lib->stereo();
        const std::string name = gatecomp::kit::buildName(build);
        for (const gatecomp::realtime::TakeShape& shape : gatecomp::realtime::kTakeShapes) {
            const bool isFloat = shape.format == SAMPLE_FORMAT_FLOAT32;
            const GateCompState start{0.0f, 0.0f, 0.0f, 1.0f, settings[0].params.gateFloorGain, -1.0f};
            clean &= gatecomp::realtime::watchEntryOverTake(
                shape.stereoEntry ? stereo : mono, shape, isFloat ? static_cast<void*>(floatTake.data()) : intTake.data(),
                isFloat ? static_cast<void*>(floatOut.data()) : intOut.data(),
                isFloat ? sizeof(float) : sizeof(std::int16_t), settings, start, name + ", " + shape.name);
        }
    }
    std::printf(clean ? "no call allocated, locked or entered the kernel\n" : "FAILED: calls counted above\n");
    return clean ? 0 : 1;
}
