// Which build a command runs.
//
// Where the tool loads deliverables (x86 Linux; deliverable_choice_loaded.cpp):
// the one suited to this processor from the deliverable directory (by
// default), a build named by release line and target (--build 3/PENTIUM4), or
// a file (--library PATH). The directory is --dist DIR, else the installed
// one beside this program (<prefix>/<libdir>/gatecomp), else the build tree's
// dist directory.
//
// Where there are no deliverables to load (ARM Linux;
// deliverable_choice_built_in.cpp): the build compiled into the tool that the
// kit picks for this processor (host/kit/built_in_builds.h), or one of the
// compiled-in builds named with --build; --library and --dist, which name
// deliverable files, are refused with a message that says why.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "arguments.h"
#include "chosen_build.h"
#include "gatecomp/host_kit.h"

namespace gatecomp::cli {

std::span<const OptionDef> deliverableOptions();
std::string deliverableHelp();

// The directory of the running program; empty when it cannot be told.
std::string programDirectory();

// "3/PENTIUM4" or "line3/pentium4" as given to --build. Throws UsageError
// when it names no build.
const kit::BuildInfo& parseBuildOption(const std::string& text);

// Throws UsageError for a malformed --build, both --build and --library, or
// an option this platform has no use for; RunError when the build cannot be
// loaded or this processor cannot run it.
ChosenBuild chooseDeliverable(const Arguments& args);

// Where `gatecomp builds` and `gatecomp selftest` find every build of the
// table: this platform's deliverable directory (--dist), or the tool itself.
class BuildSource {
public:
    // Throws RunError when no deliverables are found, UsageError for --dist
    // where the builds are compiled in.
    explicit BuildSource(const Arguments& args);

    // "deliverables in DIR", or that the builds are compiled in.
    std::string description() const;
    // Empty when the build is here, else why not ("file missing").
    std::string absence(const kit::BuildInfo& build) const;
    // The build's entry points. Throws kit::LoadError.
    ChosenBuild load(const kit::BuildInfo& build, const kit::CpuFeatures& cpu) const;
    // Whose reference digests these builds must give: this platform's
    // deliverables', or for compiled-in builds the x86_64 Linux ones'.
    std::string_view referencePlatform() const;

private:
    std::string dir_;  // the deliverable directory; empty where the builds are compiled in
};

}  // namespace gatecomp::cli
