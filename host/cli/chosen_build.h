// The build a command runs the audio through: the entry points of a loaded
// deliverable, or, where there are no deliverables to load (ARM Linux), of a
// build compiled into the tool. Either way the command sees the same two
// entry points, the build they are (where it is one of the table's) and
// where they come from, for the summary and the plot.
#pragma once

#include <optional>
#include <string>

#include "gatecomp/gatecomp.h"
#include "gatecomp/host_kit.h"
#include "gatecomp/plugin_processor.h"

namespace gatecomp::cli {

class ChosenBuild {
public:
    // A deliverable the chosen build owns: unmapped with it.
    static ChosenBuild owning(kit::Deliverable deliverable);
    // A build compiled into the program; `origin` says so in the summary.
    static ChosenBuild compiledIn(const kit::EntryPoints& entries, std::string origin);
    // A deliverable the caller keeps loaded for as long as this is used.
    ChosenBuild(const kit::Deliverable& deliverable);  // NOLINT: a loaded deliverable is a chosen build

    GateCompProcessFn mono() const noexcept { return mono_; }
    GateCompProcessFn stereo() const noexcept { return stereo_; }
    // The build of the table, or nullptr for a deliverable file of another name.
    const kit::BuildInfo* build() const noexcept { return build_; }
    // The deliverable's file, or where a compiled-in build lives.
    const std::string& path() const noexcept { return path_; }

private:
    ChosenBuild(std::optional<kit::Deliverable> owned, GateCompProcessFn mono, GateCompProcessFn stereo,
                const kit::BuildInfo* build, std::string path);
    std::optional<kit::Deliverable> owned_;  // keeps an owned deliverable mapped
    GateCompProcessFn mono_ = nullptr;
    GateCompProcessFn stereo_ = nullptr;
    const kit::BuildInfo* build_ = nullptr;
    std::string path_;
};

}  // namespace gatecomp::cli
