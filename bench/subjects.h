// What the benchmark times: every deliverable of this platform, loaded from
// its dist directory with the platform loader as a host loads it, and the two
// references (the latency floor and the Faust peer), all behind the same
// calling convention.
#pragma once

#include <string>
#include <vector>

#include "gatecomp/gatecomp.h"

namespace gcbench {

enum class Kind { Deliverable, Floor, Peer };
enum class Isa { X87, X87Sse, Sse2 };

std::string isaName(Isa isa);

struct Subject {
    std::string name;  // "line3_PENTIUM4", "floor", "peer", "peer_table"
    Kind kind;
    Isa isa;
    GateCompProcessFn mono;    // one channel
    GateCompProcessFn stereo;  // a linked pair
};

// The deliverables in the order of the build matrix, then the references.
// Exits with a message if a deliverable cannot be loaded.
std::vector<Subject> loadSubjects(const std::string& distDir);

}  // namespace gcbench
