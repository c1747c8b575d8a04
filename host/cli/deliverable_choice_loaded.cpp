// Choosing a build where the tool loads deliverables (x86 Linux): from the
// deliverable directory of this platform, or a file given by name.
#include <sys/stat.h>

#include <vector>

#include "cli_error.h"
#include "deliverable_choice.h"

namespace gatecomp::cli {

namespace {

// stat follows symbolic links, so a link to a directory counts. Any failure of stat reads as no
// directory.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// DIR may be a dist root (holding x86_64-linux/) or a platform directory.
std::string platformDirIn(const std::string& dir) {
    // With "dist" this gives "dist/x86_64-linux" if that is a directory, else "dist" unchanged,
    // which may not exist either; the caller checks the result again.
    const std::string platform = dir + "/" + std::string(kit::thisPlatform());
    return isDirectory(platform) ? platform : dir;
}

// The deliverable directory of this platform (…/x86_64-linux). Throws
// RunError when none is found.
std::string platformDirectory(const Arguments& args) {
    std::vector<std::string> tried;
    // A directory given by hand is the only one tried: if it is missing, the search does not fall
    // back to the others.
    if (const auto dist = args.value("dist")) {
        const std::string dir = platformDirIn(*dist);
        if (!isDirectory(dir)) throw RunError("--dist " + *dist + ": no such directory");
        return dir;
    }
    const std::string program = programDirectory();
    // Without this test an unknown program directory would turn into a path starting at the root.
    if (!program.empty()) {
        const std::string installed = program + "/" + GATECOMP_INSTALLED_DIST_RELATIVE + "/" +
                                      std::string(kit::thisPlatform());
        if (isDirectory(installed)) return installed;
        tried.push_back(installed);
    }
    const std::string built = std::string(GATECOMP_BUILD_DIST_DIR) + "/" + std::string(kit::thisPlatform());
    if (isDirectory(built)) return built;
    tried.push_back(built);
    std::string list;
    for (const std::string& t : tried) list += (list.empty() ? "" : ", ") + t;
    throw RunError("no deliverables found (looked in " + list + "); build them or give --dist DIR");
}

}  // namespace

std::string deliverableHelp() {
    return "  --build LINE/TARGET     use this build, e.g. 3/PENTIUM4 (default: the one suited to this processor)\n"
           "  --library PATH.so       use this deliverable file\n"
           "  --dist DIR              directory of the deliverables\n";
}

ChosenBuild chooseDeliverable(const Arguments& args) {
    const auto build = args.value("build");
    const auto library = args.value("library");
    if (build && library) throw UsageError("give either --build or --library, not both");
    // Parsed before any directory or file is looked at, so a malformed --build is reported first.
    const kit::BuildInfo* named = build ? &parseBuildOption(*build) : nullptr;
    try {
        // Returns before platformDirectory is called, so a file given by name works with no
        // deliverable directory present, and --dist is not consulted.
        if (library) return ChosenBuild::owning(kit::Deliverable::load(*library));
        const std::string dir = platformDirectory(args);
        if (named) return ChosenBuild::owning(kit::Deliverable::load(dir, *named));
        return ChosenBuild::owning(kit::Deliverable::loadSuited(dir));
    } catch (const kit::LoadError& e) {
        // Turns the kit's error into one that carries exit code 1.
        throw RunError(e.what());
    }
}

// Runs the whole directory search, so a constructed source has a directory that existed at that
// moment.
BuildSource::BuildSource(const Arguments& args) : dir_(platformDirectory(args)) {}

std::string BuildSource::description() const { return "deliverables in " + dir_; }

// Tells only that something is there under that name; whether it loads shows in load.
std::string BuildSource::absence(const kit::BuildInfo& build) const {
    return exists(kit::deliverablePath(dir_, build)) ? "" : "file missing";
}

// Lets kit::LoadError through, where chooseDeliverable converts it.
ChosenBuild BuildSource::load(const kit::BuildInfo& build, const kit::CpuFeatures& cpu) const {
    return ChosenBuild::owning(kit::Deliverable::load(dir_, build, cpu));
}

std::string_view BuildSource::referencePlatform() const { return kit::thisPlatform(); }

}  // namespace gatecomp::cli
