// Choosing a build where there are no deliverables to load (ARM Linux): the
// builds compiled into the tool (host/kit/built_in_builds.h), the one the kit
// picks for this processor by default. --build names one of them; --library
// and --dist name deliverable files, which this tool has no use for.
#include "cli_error.h"
#include "deliverable_choice.h"
#include "host/kit/built_in_builds.h"

namespace gatecomp::cli {

namespace {

// Takes the place of a file name in ChosenBuild::path().
constexpr const char* kOrigin = "compiled into gatecomp";
// The deliverables whose results the compiled-in builds give bit for bit.
constexpr std::string_view kReferencePlatform = "x86_64-linux";

// "line3/GENERIC_MULTI_CORE and line3/PENTIUM4".
std::string compiledInList() {
    std::string list;
    std::size_t left = 0;
    // Counted ahead, because the separator after a name depends on how many names still follow.
    for (const kit::BuildInfo& b : kit::allBuilds()) left += kit::builtInEntryPoints(b).has_value();
    for (const kit::BuildInfo& b : kit::allBuilds()) {
        if (!kit::builtInEntryPoints(b)) continue;
        --left;
        // left no longer includes this build: with three builds it is 2, 1, 0, which gives ", ",
        // then " and ", then nothing.
        list += kit::buildName(b) + (left > 1 ? ", " : left == 1 ? " and " : "");
    }
    return list;
}

std::string platformName() { return "gatecomp for " + std::string(kit::thisPlatform()); }

// Only builds the error; the throw is left to the caller.
UsageError noFiles(const std::string& option, const std::string& value) {
    return UsageError(option + " " + value + ": " + platformName() +
                      " loads no deliverable files; its builds are compiled in (" + compiledInList() +
                      "): leave out " + option + ", or choose one with --build (see gatecomp builds)");
}

}  // namespace

// The refused options are listed too, since deliverableOptions() accepts them on every platform.
std::string deliverableHelp() {
    return "  --build LINE/TARGET     use this compiled-in build: " + compiledInList() +
           "\n"
           "                          (default: the one suited to this processor)\n"
           "  --library, --dist       not here: " + platformName() +
           " has its builds compiled in and\n"
           "                          loads no deliverable files\n";
}

// Refuses the file options before looking at any build, so --dist fails even beside a valid
// --build. Bad or unavailable choices are usage errors (exit code 2); a processor that cannot run
// the build is a run error (exit code 1).
ChosenBuild chooseDeliverable(const Arguments& args) {
    const auto build = args.value("build");
    const auto library = args.value("library");
    if (build && library) throw UsageError("give either --build or --library, not both");
    if (library) throw noFiles("--library", *library);
    if (const auto dist = args.value("dist")) throw noFiles("--dist", *dist);
    if (!build) {
        const std::optional<kit::EntryPoints> suited = kit::builtInBuildForThisProcessor();
        if (!suited) throw RunError("none of the builds compiled into " + platformName() + " runs on this processor");
        return ChosenBuild::compiledIn(*suited, kOrigin);
    }
    // A name can be in the table and still have no entry points in this tool, so parsing and the
    // lookup below fail separately, each with its own message.
    const kit::BuildInfo& named = parseBuildOption(*build);
    const std::optional<kit::EntryPoints> entries = kit::builtInEntryPoints(named);
    if (!entries) {
        throw UsageError("--build " + *build + ": " + kit::buildName(named) + " is not compiled into " +
                         platformName() + ", which has no deliverables to load; its builds are " + compiledInList());
    }
    // The lookup above is given only the build, so the processor has to be checked before the
    // entry points are handed out.
    const kit::CpuFeatures cpu = kit::detectCpu();
    if (!kit::canRun(named, cpu)) {
        throw RunError(kit::buildName(named) + " needs " + kit::describe(named.requirement) + "; this processor has " +
                       kit::describe(cpu));
    }
    return ChosenBuild::compiledIn(*entries, kOrigin);
}

// There is no directory to find, so dir_ stays empty.
BuildSource::BuildSource(const Arguments& args) {
    if (const auto dist = args.value("dist")) throw noFiles("--dist", *dist);
}

std::string BuildSource::description() const { return "builds compiled into " + platformName(); }

// Asks the same lookup as load, so a build reported as present is found there, though load may
// still refuse it for the processor.
std::string BuildSource::absence(const kit::BuildInfo& build) const {
    return kit::builtInEntryPoints(build) ? "" : "not compiled in";
}

// Failures come out as kit::LoadError, not as the usage and run errors of chooseDeliverable, so a
// caller going through the whole table has to handle that type.
ChosenBuild BuildSource::load(const kit::BuildInfo& build, const kit::CpuFeatures& cpu) const {
    const std::optional<kit::EntryPoints> entries = kit::builtInEntryPoints(build);
    if (!entries) throw kit::LoadError(kit::buildName(build) + " is not compiled into " + platformName());
    if (!kit::canRun(build, cpu)) {
        throw kit::LoadError(kit::buildName(build) + " needs " + kit::describe(build.requirement) +
                             "; this processor has " + kit::describe(cpu));
    }
    return ChosenBuild::compiledIn(*entries, kOrigin);
}

std::string_view BuildSource::referencePlatform() const { return kReferencePlatform; }

}  // namespace gatecomp::cli
