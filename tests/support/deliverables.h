// The deliverables of the platform this test program runs on, as the tests
// expect them to behave (from the build matrix, module/builds.txt, which
// build_table_test.cpp checks against a list of its own), and the loader that
// maps them (the host kit's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gatecomp/gatecomp.h"
#include "gatecomp/host_kit.h"

namespace gctest {

enum class Isa { X87, X87Sse, Sse2 };
enum class Policy { FlushBoth, FlushProbedDaz, FlushOnly, Untouched };
// What the stereo entry point compares with gateThreshold.
enum class StereoGate { Envelope, EnvelopePlusTwiceGuard, GuardedPlusGuard };

struct Deliverable {
    int line;
    std::string target;
    Isa isa;
    Policy policy;
    bool guards;
    StereoGate stereoGate;

    std::string name() const { return "line" + std::to_string(line) + "_" + target; }
    std::string path() const;  // in this platform's dist directory
    bool sseRounding() const { return isa != Isa::X87; }
};

// In the order of the build matrix.
const std::vector<Deliverable>& deliverables();
const Deliverable& deliverable(int line, const std::string& target);

// A deliverable mapped by the host kit's loader (whatever this processor
// offers), with its two entry points.
struct Loaded {
    std::optional<gatecomp::kit::Deliverable> library;
    GateCompProcessFn mono = nullptr;
    GateCompProcessFn stereo = nullptr;
};

// Loaded once per test program and kept for its life.
const Loaded& loaded(const Deliverable& d);

// A fresh load from a copy of the file, so that load-time work runs again;
// `unload` undoes it.
Loaded loadCopy(const Deliverable& d, const std::string& copyPath);
void unload(Loaded& l);

}  // namespace gctest
