// Deliverables that a benchmark tool loads through the host kit and keeps
// loaded for the life of the program; a file that does not load ends the
// program with status 2 and the loader's reason.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "gatecomp/host_kit.h"

namespace gcbench {

struct EntryPoints {
    GateCompProcessFn mono, stereo;
};

inline EntryPoints keepLoaded(const std::string& path) {
    static std::deque<gatecomp::kit::Deliverable> libraries;
    try {
        const gatecomp::kit::Deliverable& library = libraries.emplace_back(gatecomp::kit::Deliverable::load(path));
        return {library.mono(), library.stereo()};
    } catch (const gatecomp::kit::LoadError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::exit(2);
    }
}

}  // namespace gcbench
