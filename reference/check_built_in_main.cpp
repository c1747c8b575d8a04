// gatecomp_reference_check for the platforms whose builds are compiled into
// the programs (ARM Linux): the compiled-in builds of release line 3 against
// the x86_64 Linux deliverables' digests of the same builds, which they must
// give bit for bit.
//
//   check DIGESTS                    compare every case with the file; exit 0 when all match
//   dump DELIVERABLE CASE            print every value of one case (to compare with
//                                    the x86_64 program's `dump DELIVERABLE 53 CASE`)
//
// DELIVERABLE is line3/GENERIC_MULTI_CORE or line3/PENTIUM4. There is no x87
// unit here, and the results of these builds never depend on its precision:
// each case runs once, compared with the digest of precision 53.
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "check.h"
#include "digest.h"
#include "host/kit/built_in_builds.h"

namespace {

using namespace gatecomp::reference;

// Whose digests these builds must give.
constexpr const char* kReferencePlatform = "x86_64-linux";
const std::vector<int> kPrecisions = {53};

std::vector<Subject> subjects() {
    std::vector<Subject> out;
    for (const char* target : {"GENERIC_MULTI_CORE", "PENTIUM4"}) {
        const gatecomp::kit::BuildInfo* build = gatecomp::kit::findBuild(3, target);
        if (!build) throw std::runtime_error(std::string("the build table lacks line3/") + target);
        const std::optional<gatecomp::kit::EntryPoints> e = gatecomp::kit::builtInEntryPoints(*build);
        if (!e) throw std::runtime_error(std::string("line3/") + target + " is not compiled in");
        out.push_back(Subject{std::string("line3/") + target, false, {e->mono, e->stereo}, ""});
    }
    return out;
}

int check(const std::string& digests) {
    const DigestTable table = readDigestTable(digests);
    std::printf("%s: %zu cases, against the digests of %s\n", GATECOMP_REFERENCE_PLATFORM, caseNames().size(),
                kReferencePlatform);
    int failures = 0;
    for (const Outcome& out : checkSubjects(table, kReferencePlatform, subjects(), kPrecisions)) {
        std::printf("  %s\n", describe(out).c_str());
        if (out.verdict != Outcome::Verdict::Matches) ++failures;
    }
    if (failures) std::printf("%d runs did not match\n", failures);
    return failures ? 1 : 0;
}

int dump(const std::string& deliverable, const std::string& caseName) {
    const Case* c = findCase(caseName);
    if (!c) throw std::runtime_error("no case " + caseName);
    for (const Subject& s : subjects()) {
        if (s.name != deliverable) continue;
        const CaseResult r = runCase(*c, s.entries, 53);
        for (const Value& v : r.values) std::printf("%s: %s\n", describe(v).c_str(), describeBits(v).c_str());
        std::printf("digest %s\n", hex(r.digest()).c_str());
        return 0;
    }
    throw std::runtime_error("no compiled-in build " + deliverable);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "check" && argc == 3) return check(argv[2]);
        if (command == "dump" && argc == 4) return dump(argv[2], argv[3]);
        std::fprintf(stderr, "usage: %s check DIGESTS | dump DELIVERABLE CASE\n", argv[0]);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 2;
    }
}
