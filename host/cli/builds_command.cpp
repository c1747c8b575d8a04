// gatecomp builds: the builds of the table, whether each is there (its
// deliverable file, or compiled into the tool where there are no
// deliverables to load), which this processor can run, and which is the
// default.
#include <cstdio>

#include "cli_error.h"
#include "commands.h"
#include "deliverable_choice.h"

namespace gatecomp::cli {

namespace {

constexpr OptionDef kDistOption[] = {{"dist", true}};

}  // namespace

int buildsCommand(std::span<const std::string> argv) {
    const Arguments args(argv, optionsOf({kDistOption}));
    if (args.flag("help")) {
        std::printf("usage: gatecomp builds [--dist DIR]\n\n"
                    "Lists the deliverables, what each needs of the processor, and which this processor runs.\n");
        return 0;
    }
    if (!args.positionals().empty()) throw UsageError("builds takes no argument: " + args.positionals()[0]);
    const BuildSource source(args);
    const kit::CpuFeatures cpu = kit::detectCpu();
    const kit::BuildInfo& suited = kit::pickBuild(cpu);

    std::printf("%s\nthis processor: %s\n\n", source.description().c_str(), kit::describe(cpu).c_str());
    std::printf("  %-4s  %-18s  %-10s  %-13s  %s\n", "line", "target", "code", "needs", "on this processor");
    for (const kit::BuildInfo& build : kit::allBuilds()) {
        const std::string absence = source.absence(build);
        const bool runs = kit::canRun(build, cpu);
        std::string state = !absence.empty() ? absence : runs ? "runs" : "cannot run";
        if (&build == &suited) state += "  (default)";
        std::printf("  %-4d  %-18s  %-10s  %-13s  %s\n", build.line, std::string(build.target).c_str(),
                    std::string(build.instructions).c_str(), kit::describe(build.requirement), state.c_str());
    }
    std::printf("\nchoose one with: gatecomp process IN OUT --build LINE/TARGET\n");
    return 0;
}

}  // namespace gatecomp::cli
