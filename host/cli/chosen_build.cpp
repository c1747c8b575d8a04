#include "chosen_build.h"

#include <utility>

namespace gatecomp::cli {

ChosenBuild::ChosenBuild(std::optional<kit::Deliverable> owned, GateCompProcessFn mono, GateCompProcessFn stereo,
                         const kit::BuildInfo* build, std::string path)
    : owned_(std::move(owned)), mono_(mono), stereo_(stereo), build_(build), path_(std::move(path)) {}

// The entry points stay where they are when the deliverable moves: moving it
// hands over the mapping, never remaps the file.
ChosenBuild ChosenBuild::owning(kit::Deliverable deliverable) {
    const GateCompProcessFn mono = deliverable.mono(), stereo = deliverable.stereo();
    const kit::BuildInfo* build = deliverable.build();
    std::string path = deliverable.path();
    return ChosenBuild(std::optional<kit::Deliverable>(std::move(deliverable)), mono, stereo, build, std::move(path));
}

ChosenBuild ChosenBuild::compiledIn(const kit::EntryPoints& entries, std::string origin) {
    return ChosenBuild(std::nullopt, entries.mono, entries.stereo, entries.build, std::move(origin));
}

ChosenBuild::ChosenBuild(const kit::Deliverable& deliverable)
    : mono_(deliverable.mono()), stereo_(deliverable.stereo()), build_(deliverable.build()), path_(deliverable.path()) {}

}  // namespace gatecomp::cli
