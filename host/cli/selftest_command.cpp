// gatecomp selftest: the reference digests checked on this processor, for
// every deliverable it can run, at the x87 precision this thread has. One
// line per deliverable: matches, differs (with the first difference), or
// skipped (why). Exit 0 only if every deliverable that ran matches. Where the
// builds are compiled into the tool (ARM Linux), those builds, against the
// digests of the x86_64 Linux deliverables they must equal.
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "check.h"
#include "cli_error.h"
#include "commands.h"
#include "deliverable_choice.h"
#include "fp_registers.h"

namespace gatecomp::cli {

namespace {

namespace ref = gatecomp::reference;

constexpr OptionDef kSelftestOptions[] = {{"dist", true}, {"digests", true}};

bool isFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// --digests FILE, else the installed file beside this program
// (<prefix>/share/gatecomp), else the one in the source tree it was built from.
std::string digestsPath(const Arguments& args) {
    if (const auto given = args.value("digests")) return *given;
    const std::string program = programDirectory();
    if (!program.empty()) {
        const std::string installed = program + "/" + GATECOMP_INSTALLED_DIGESTS_RELATIVE;
        if (isFile(installed)) return installed;
    }
    return GATECOMP_SOURCE_DIGESTS;
}

bool x87Code(const kit::BuildInfo& build) { return build.instructions != "SSE2"; }

// The x87 precision of this thread. ARM has no x87 unit: its compiled-in
// builds are SSE2 builds, whose results never depend on it, checked as the
// x86_64 deliverables' are at 53 bits.
#if defined(__aarch64__) || defined(__arm__)
constexpr bool kX87Unit = false;
int threadX87Precision() { return 53; }
#else
constexpr bool kX87Unit = true;
int threadX87Precision() { return ref::x87Precision(); }
#endif

// Why a build is not checked here; empty when it is.
std::string skipReason(const kit::BuildInfo& build, const kit::CpuFeatures& cpu, int precision) {
    if (!kit::canRun(build, cpu)) {
        return "needs " + std::string(kit::describe(build.requirement)) + "; this processor has " + kit::describe(cpu);
    }
    const std::string modes = ref::missingCallerModes(build.instructions != "x87");
    if (!modes.empty()) return modes;
    if (x87Code(build) && precision != 53 && precision != 64) {
        return "this thread's x87 precision is " + std::to_string(precision) +
               " bits; the references are for 53 and 64";
    }
    return "";
}

}  // namespace

int selftestCommand(std::span<const std::string> argv) {
    const Arguments args(argv, optionsOf({kSelftestOptions}));
    if (args.flag("help")) {
        std::printf("usage: gatecomp selftest [--dist DIR] [--digests FILE]\n\n"
                    "Checks every deliverable this processor can run against the reference digests,\n"
                    "at the x87 precision of this thread, and prints a line per deliverable.\n"
                    "Exits with 0 only if every deliverable that ran matches.\n");
        return 0;
    }
    if (!args.positionals().empty()) throw UsageError("selftest takes no argument: " + args.positionals()[0]);
    const BuildSource source(args);
    const std::string digests = digestsPath(args);
    ref::DigestTable table;
    try {
        table = ref::readDigestTable(digests);
    } catch (const std::runtime_error& e) {
        throw RunError(std::string("reference digests: ") + e.what());
    }

    const kit::CpuFeatures cpu = kit::detectCpu();
    const int precision = threadX87Precision();
    const std::string x87 = kX87Unit ? "x87 precision " + std::to_string(precision) + " bits" : "no x87 unit";
    std::printf("%s\nreference digests %s\nthis processor: %s; %s\n\n", source.description().c_str(),
                digests.c_str(), kit::describe(cpu).c_str(), x87.c_str());

    // The loaded deliverables stay mapped while the subjects point into them.
    std::vector<ChosenBuild> loaded;
    loaded.reserve(kit::allBuilds().size());
    std::vector<ref::Subject> subjects;
    for (const kit::BuildInfo& build : kit::allBuilds()) {
        ref::Subject s{kit::buildName(build), x87Code(build), {nullptr, nullptr}, skipReason(build, cpu, precision)};
        if (s.skipped.empty()) {
            try {
                loaded.push_back(source.load(build, cpu));
                s.entries = {loaded.back().mono(), loaded.back().stereo()};
            } catch (const kit::LoadError& e) {
                s.skipped = e.what();
            }
        }
        subjects.push_back(s);
    }
    // Builds without x87 code give the same results at either precision.
    const int checked = precision == 53 || precision == 64 ? precision : 64;
    int failures = 0, matches = 0;
    const std::string platform(source.referencePlatform());
    for (const ref::Outcome& o : ref::checkSubjects(table, platform, subjects, {checked})) {
        std::printf("  %s\n", ref::describe(o).c_str());
        if (o.verdict == ref::Outcome::Verdict::Matches) ++matches;
        if (o.verdict == ref::Outcome::Verdict::Differs || o.verdict == ref::Outcome::Verdict::NoReference) ++failures;
    }
    std::printf("\n%d matched, %d differed\n", matches, failures);
    return failures ? kExitRunError : 0;
}

}  // namespace gatecomp::cli
