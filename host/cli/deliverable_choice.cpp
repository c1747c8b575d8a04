/*
 * Turns the --build, --library and --dist options into one loaded deliverable. chooseDeliverable
 * settles which option applies and, unless a file is named, asks platformDirectory for the
 * directory to load from. That search takes --dist first, then a path relative to the running
 * program, then the build tree, and stops at the first directory that exists. Bad arguments
 * surface as UsageError, while a failed search or load surfaces as RunError.
 */
#include "deliverable_choice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <vector>

#include "cli_error.h"
#include "settings_options.h"

namespace gatecomp::cli {

namespace {

constexpr OptionDef kOptionDefs[] = {{"build", true}, {"library", true}, {"dist", true}};

bool isDirectory(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a directory counts. A path that cannot be examined
    // counts as no directory.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// DIR may be a dist root (holding x86_64-linux/) or a platform directory.
std::string platformDirIn(const std::string& dir) {
    const std::string platform = dir + "/" + std::string(kit::thisPlatform());
    // The fallback is returned unchecked, so the caller has to test that it exists.
    return isDirectory(platform) ? platform : dir;
}

// "3/PENTIUM4" or "line3/pentium4".
const kit::BuildInfo& parseBuild(const std::string& text) {
    std::string rest = text;
    if (rest.rfind("line", 0) == 0) rest = rest.substr(4);
    const std::size_t slash = rest.find('/');
    const kit::BuildInfo* build = nullptr;
    if (slash == 1 && std::isdigit(static_cast<unsigned char>(rest[0]))) {
        build = kit::findBuild(rest[0] - '0', rest.substr(2));
    }
    if (!build) {
        throw UsageError("--build " + text +
                         ": not a build; give release line and target as in 3/PENTIUM4 (see gatecomp builds)");
    }
    return *build;
}

}  // namespace

std::string programDirectory() {
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return "";
    // readlink writes no terminating zero, so the length has to come from its return value.
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

std::span<const OptionDef> deliverableOptions() { return kOptionDefs; }

std::string deliverableHelp() {
    return "  --build LINE/TARGET     use this build, e.g. 3/PENTIUM4 (default: the one suited to this processor)\n"
           "  --library PATH.so       use this deliverable file\n"
           "  --dist DIR              directory of the deliverables\n";
}

std::string platformDirectory(const Arguments& args) {
    std::vector<std::string> tried;
    if (const auto dist = args.value("dist")) {
        const std::string dir = platformDirIn(*dist);
        // An explicit --dist that does not exist ends the search here and never falls back to the
        // other places.
        if (!isDirectory(dir)) throw RunError("--dist " + *dist + ": no such directory");
        return dir;
    }
    const std::string program = programDirectory();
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

kit::Deliverable chooseDeliverable(const Arguments& args) {
    const auto build = args.value("build");
    const auto library = args.value("library");
    if (build && library) throw UsageError("give either --build or --library, not both");
    // Parsed before the try block and before any directory is searched, so a malformed --build is
    // reported as a usage error even when no deliverables are installed.
    const kit::BuildInfo* named = build ? &parseBuild(*build) : nullptr;
    try {
        // A named file needs no platform directory, so this comes before the search, which could
        // throw.
        if (library) return kit::Deliverable::load(*library);
        const std::string dir = platformDirectory(args);
        if (named) return kit::Deliverable::load(dir, *named);
        return kit::Deliverable::loadSuited(dir);
    } catch (const kit::LoadError& e) {
        throw RunError(e.what());
    }
}

}  // namespace gatecomp::cli
