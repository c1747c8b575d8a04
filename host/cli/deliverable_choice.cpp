// What choosing a build means on every platform: the options, the program's
// own directory, and reading --build.
#include "deliverable_choice.h"

#include <unistd.h>

#include <cctype>
#include <vector>

#include "cli_error.h"

namespace gatecomp::cli {

namespace {

constexpr OptionDef kOptionDefs[] = {{"build", true}, {"library", true}, {"dist", true}};

}  // namespace

std::string programDirectory() {
    std::vector<char> buffer(4096);
    // readlink adds no terminating null, so the string's length has to come from n.
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return "";
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

std::span<const OptionDef> deliverableOptions() { return kOptionDefs; }

const kit::BuildInfo& parseBuildOption(const std::string& text) {
    std::string rest = text;
    if (rest.rfind("line", 0) == 0) rest = rest.substr(4);
    const std::size_t slash = rest.find('/');
    const kit::BuildInfo* build = nullptr;
    // Requires exactly one digit before the slash: "line3/PENTIUM4" loses its first four
    // characters and looks up 3 and "PENTIUM4", while "12/PENTIUM4" has its slash at 2 and is
    // refused. The cast is there because isdigit is undefined for negative char values.
    if (slash == 1 && std::isdigit(static_cast<unsigned char>(rest[0]))) {
        build = kit::findBuild(rest[0] - '0', rest.substr(2));
    }
    if (!build) {
        throw UsageError("--build " + text +
                         ": not a build; give release line and target as in 3/PENTIUM4 (see gatecomp builds)");
    }
    return *build;
}

}  // namespace gatecomp::cli
