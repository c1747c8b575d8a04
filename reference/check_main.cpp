// gatecomp_reference_check: the reference digests of every deliverable of
// one platform, loaded from that platform's dist directory.
//
//   check DIGESTS [--only LIST] [--force]   compare every run with the file; exit 0 when all match
//   compute [--only LIST]                   print the result lines that regenerate.sh merges
//   merge OUT RESULTS...                    group result lines into a digest file
//   dump DELIVERABLE PRECISION CASE         print every value of one case
//   cases                                   list the cases
//
// LIST is comma-separated, e.g. line1/GENERIC,line1/K6. Deliverables that this
// processor cannot run are skipped, which fails `check`; --force runs them
// anyway (to show that they fault).
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "check.h"
#include "digest.h"
#include "deliverables.h"
#include "fp_registers.h"

namespace {

using namespace gatecomp::reference;

// Both check and compute run every subject at each of these. The heading that check prints spells
// the two numbers out in its text, so a change here needs one there as well.
const std::vector<int> kPrecisions = {53, 64};

std::string nameOf(const gctest::Deliverable& d) { return "line" + std::to_string(d.line) + "/" + d.target; }

// Handed to groupRuns by merge, which has run results rather than loaded deliverables. A name that
// is not among the deliverables counts as x87 code.
bool usesX87(const std::string& name) {
    for (const gctest::Deliverable& d : gctest::deliverables()) {
        if (nameOf(d) == name) return d.isa != gctest::Isa::Sse2;
    }
    return true;
}

// Commas around both the list and the name make only whole entries match: line1/K6 is found in
// "line1/GENERIC,line1/K6" but not in "line1/K62". Spaces are not trimmed, and an empty list
// selects everything.
bool listed(const std::string& list, const std::string& name) {
    if (list.empty()) return true;
    const std::string padded = "," + list + ",";
    return padded.find("," + name + ",") != std::string::npos;
}

// Gives the first obstacle found, or an empty string when the deliverable can run. The instruction
// set is tested before the caller modes, which matter only to code that contains SSE.
std::string skipReason(const gctest::Deliverable& d) {
    const gatecomp::kit::CpuFeatures& cpu = processorModes();
    if (d.isa == gctest::Isa::Sse2 && !cpu.sse2) return "needs SSE2";
    if (d.isa == gctest::Isa::X87Sse && !cpu.sse) return "needs SSE";
    return missingCallerModes(d.isa != gctest::Isa::X87);
}

// Never returns an empty vector, since a list that matches nothing throws; dump relies on this
// when it takes element 0.
std::vector<Subject> subjects(const std::string& only, bool force) {
    std::vector<Subject> out;
    for (const gctest::Deliverable& d : gctest::deliverables()) {
        if (!listed(only, nameOf(d))) continue;
        // The entry points stay null unless the library is loaded below, so callers must look at
        // skipped before they use them. With force the reason is empty and loading always goes
        // ahead.
        Subject s{nameOf(d), d.isa != gctest::Isa::Sse2, {nullptr, nullptr}, force ? "" : skipReason(d)};
        if (s.skipped.empty()) {
            // Kept loaded for the life of the program.
            const gctest::Loaded& library = gctest::loaded(d);
            s.entries.mono = library.mono;
            s.entries.stereo = library.stereo;
        }
        out.push_back(s);
    }
    if (out.empty()) throw std::runtime_error("no deliverable named " + only);
    return out;
}

struct Options {
    std::vector<std::string> positionals;
    std::string only;
    bool force = false;
};

// Starts at 2 because argv[1] is the command. An unknown option, or --only with no value after it,
// ends up among the positionals.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--only" && i + 1 < argc) o.only = argv[++i];
        else if (a == "--force") o.force = true;
        else o.positionals.push_back(a);
    }
    return o;
}

int check(const Options& o) {
    if (o.positionals.size() != 1) throw std::runtime_error("usage: check DIGESTS [--only LIST] [--force]");
    const DigestTable table = readDigestTable(o.positionals[0]);
    std::printf("%s: %zu cases, x87 precisions 53 and 64\n", GATECOMP_REFERENCE_PLATFORM, caseNames().size());
    int failures = 0;
    for (const Outcome& out : checkSubjects(table, GATECOMP_REFERENCE_PLATFORM, subjects(o.only, o.force), kPrecisions)) {
        std::printf("  %s\n", describe(out).c_str());
        // Skipped and NoReference count as failures too, so exit 0 means that every selected run
        // was really compared.
        if (out.verdict != Outcome::Verdict::Matches) ++failures;
    }
    std::fflush(stdout);
    if (failures) std::printf("%d runs did not match\n", failures);
    return failures ? 1 : 0;
}

int compute(const Options& o) {
    const std::vector<std::string> cases = caseNames();
    // merge expects this line at the very start of each results file and compares it with its own
    // corpus digest.
    std::printf("corpus %s\n", hex(corpusDigest()).c_str());
    for (const Subject& s : subjects(o.only, o.force)) {
        // Unlike check, a subject that cannot run ends the command with an error. Lines of earlier
        // subjects may already be printed by then, so the exit status decides whether the output
        // is complete.
        if (!s.skipped.empty()) throw std::runtime_error(s.name + " cannot run here: " + s.skipped);
        for (int precision : kPrecisions) {
            std::fputs(formatRunLines(runCorpus(GATECOMP_REFERENCE_PLATFORM, s, precision), cases).c_str(), stdout);
        }
    }
    return 0;
}

int merge(const Options& o) {
    if (o.positionals.size() < 2) throw std::runtime_error("usage: merge OUT RESULTS...");
    const std::vector<std::string> cases = caseNames();
    std::vector<RunDigests> runs;
    // Positional 0 is the output file, so the results start at 1.
    for (std::size_t i = 1; i < o.positionals.size(); ++i) {
        const std::string text = readFile(o.positionals[i]);
        const std::string expected = "corpus " + hex(corpusDigest());
        // A file shorter than the expected line compares unequal as well and is rejected.
        if (text.compare(0, expected.size(), expected) != 0) {
            throw std::runtime_error(o.positionals[i] + " was computed from another corpus");
        }
        parseRunLines(text, cases, runs);
    }
    const DigestTable table = groupRuns(corpusDigest(), cases, runs, usesX87);
    // Opened only after all inputs are read and grouped, because opening truncates the file: a bad
    // input leaves an existing digest file as it was.
    std::ofstream out(o.positionals[0], std::ios::binary);
    out << formatDigestTable(table);
    if (!out) throw std::runtime_error("cannot write " + o.positionals[0]);
    std::printf("%zu runs in %zu groups, %zu cases\n", runs.size(), table.groups.size(), cases.size());
    return 0;
}

int dump(const Options& o) {
    if (o.positionals.size() != 3) throw std::runtime_error("usage: dump DELIVERABLE PRECISION CASE");
    const Case* c = findCase(o.positionals[2]);
    if (!c) throw std::runtime_error("no case " + o.positionals[2]);
    // The name goes through the same list matching as --only, so if it holds several names, the
    // first matching deliverable is dumped.
    const std::vector<Subject> s = subjects(o.positionals[0], o.force);
    if (!s[0].skipped.empty()) throw std::runtime_error(s[0].name + " cannot run here: " + s[0].skipped);
    const CaseResult r = runCase(*c, s[0].entries, std::stoi(o.positionals[1]));
    for (const Value& v : r.values) std::printf("%s: %s\n", describe(v).c_str(), describeBits(v).c_str());
    std::printf("digest %s\n", hex(r.digest()).c_str());
    return 0;
}

}  // namespace

// Exit status 1 comes only from check, for runs that did not match; usage errors and exceptions
// give 2, so a script can tell them apart.
int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        const Options o = parse(argc, argv);
        if (command == "check") return check(o);
        if (command == "compute") return compute(o);
        if (command == "merge") return merge(o);
        if (command == "dump") return dump(o);
        if (command == "cases") {
            for (const std::string& name : caseNames()) std::printf("%s\n", name.c_str());
            return 0;
        }
        std::fprintf(stderr, "usage: %s check|compute|merge|dump|cases ...\n", argv[0]);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 2;
    }
}
