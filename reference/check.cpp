/*
 * Runs the corpus on each subject at each precision and compares the resulting digests with a
 * table of reference digests. checkSubjects first makes sure that the table belongs to this
 * corpus, then collects all runs, and only then judges them, because explaining a difference may
 * need another run that got the case right. Digests alone can't show where two results part, so
 * explain runs the case again to obtain the full values. Cases are matched by position everywhere,
 * which is why their names and order are checked up front.
 */
#include "check.h"

#include "digest.h"
#include "fp_registers.h"

namespace gatecomp::reference {

namespace {

std::string precisionName(int precision) { return "pc" + std::to_string(precision); }

std::string runName(const RunKey& key) { return key.deliverable + " " + precisionName(key.precision); }

// One subject at one precision. The subject and reference are borrowed from the caller's list and
// table, which must outlive the run; reference is null when the table has no group for the key.
struct Run {
    const Subject* subject;
    RunKey key;
    std::vector<CaseDigest> digests;
    const DigestTable::Group* reference;
};

// The first value in which two results of one case differ.
std::string firstDifference(const CaseResult& got, const CaseResult& reference) {
    // Comparing up to the shorter length keeps the indexing in range; a difference in length is
    // reported only if the shared part agrees.
    const std::size_t n = std::min(got.values.size(), reference.values.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (got.values[i].bits != reference.values[i].bits) {
            return describe(got.values[i]) + " is " + describeBits(got.values[i]) + ", reference " +
                   describeBits(reference.values[i]);
        }
    }
    return "the results differ in length";
}

// Explains case `c` of a run that differs, from another run here that gives
// the reference result of that case.
std::string explain(const Run& run, std::size_t c, const std::vector<Run>& runs) {
    const CaseDigest& expected = run.reference->digests[c];
    const Case& theCase = corpus()[c];
    for (const Run& other : runs) {
        // A run can't explain itself, and one without reference digests can't be known to be
        // right.
        if (&other == &run || !other.reference) continue;
        // The other run helps only if its own reference for this case equals the expected one and
        // it actually reproduced it. References may differ between deliverables, so matching its
        // own isn't enough.
        if (other.reference->digests[c] != expected || other.digests[c] != expected) continue;
        const CaseResult got = runCase(theCase, run.subject->entries, run.key.precision);
        const CaseResult ref = runCase(theCase, other.subject->entries, other.key.precision);
        return firstDifference(got, ref) + " (as " + runName(other.key) + " gives)";
    }
    // No deliverable here reproduces the case: the final state block is
    // all there is to compare.
    const CaseResult got = runCase(theCase, run.subject->entries, run.key.precision);
    for (const Value& v : got.values) {
        // Calls are numbered from 1, so the call equal to the number of calls is the last, the one
        // whose state the reference keeps.
        if (v.kind != Value::Kind::StateField || v.call != theCase.calls.size()) continue;
        if (v.bits == expected.finalState[v.buffer]) continue;
        Value reference = v;
        reference.bits = expected.finalState[v.buffer];
        return describe(v) + " is " + describeBits(v) + ", reference " + describeBits(reference);
    }
    return "digest " + hex(run.digests[c].digest) + ", reference " + hex(expected.digest) +
           "; the final state block matches and no deliverable here gives the reference result to name the "
           "first differing value (the checking program's dump command prints every value)";
}

// How the cases of a digest file differ from those of the corpus; empty
// when they are the same, in the same order.
std::string casesMismatch(const std::vector<std::string>& fileCases) {
    const std::vector<Case>& cases = corpus();
    // Compares names over the shared length first, so a case missing from the middle is reported
    // at its position, counted from 1, and not just as a different total.
    for (std::size_t i = 0; i < cases.size() && i < fileCases.size(); ++i) {
        if (fileCases[i] != cases[i].name) {
            return "the digest file's case " + std::to_string(i + 1) + " is " + fileCases[i] + ", the corpus's " +
                   cases[i].name;
        }
    }
    if (fileCases.size() == cases.size()) return "";
    return "the digest file holds " + std::to_string(fileCases.size()) + " cases, the corpus " +
           std::to_string(cases.size());
}

Outcome verdict(const Run& run, const std::vector<Run>& runs) {
    if (!run.reference) {
        return {run.key, Outcome::Verdict::NoReference, "no reference digests for " + run.key.platform};
    }
    std::size_t differing = 0, first = 0;
    for (std::size_t c = 0; c < run.digests.size(); ++c) {
        if (run.digests[c] == run.reference->digests[c]) continue;
        // The old count is 0 only at the first difference, so first keeps the earliest differing
        // case. Only that one is explained, as this means running it again.
        if (differing++ == 0) first = c;
    }
    const std::string cases = std::to_string(run.digests.size()) + " cases";
    if (differing == 0) return {run.key, Outcome::Verdict::Matches, cases};
    return {run.key, Outcome::Verdict::Differs,
            std::to_string(differing) + " of " + cases + "; first " + corpus()[first].name + ": " +
                explain(run, first, runs)};
}

}  // namespace

// Returns the reason why the reference calls can't be repeated on this processor, or an empty
// string when nothing stands in the way.
std::string missingCallerModes(bool hasSseCode) {
    if (hasSseCode && !processorModes().daz) return "its reference calls set DAZ, which this processor lacks";
    return "";
}

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const Case& c : corpus()) names.push_back(c.name);
    return names;
}

// The pointer refers into the corpus and is not owned by the caller. An unknown name gives null.
const Case* findCase(const std::string& name) {
    for (const Case& c : corpus()) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

// Digests are stored in corpus order, one per case, so index c here, in the reference group and in
// the corpus means the same case.
RunDigests runCorpus(const std::string& platform, const Subject& subject, int precision) {
    RunDigests run{{platform, subject.name, precision}, {}};
    for (const Case& c : corpus()) {
        const CaseResult r = runCase(c, subject.entries, precision);
        run.digests.push_back({r.digest(), r.finalState()});
    }
    return run;
}

std::vector<Outcome> checkSubjects(const DigestTable& table, const std::string& platform,
                                   const std::vector<Subject>& subjects, const std::vector<int>& precisions) {
    std::vector<Outcome> outcomes;
    if (table.corpus != corpusDigest()) {
        // Precision 0 marks an outcome about the whole corpus; describe then leaves out the
        // precision.
        outcomes.push_back({{platform, "corpus", 0}, Outcome::Verdict::NoReference,
                            "the corpus is not the one the digests were made from (digest " + hex(corpusDigest()) +
                                ", file " + hex(table.corpus) + ")"});
        return outcomes;
    }
    // Every case of the corpus, each compared with its own line: a file that
    // lacks a case or holds one more is not the corpus's either.
    if (const std::string mismatch = casesMismatch(table.cases); !mismatch.empty()) {
        outcomes.push_back({{platform, "corpus", 0}, Outcome::Verdict::NoReference, mismatch});
        return outcomes;
    }
    std::vector<Run> runs;
    for (const Subject& s : subjects) {
        if (!s.skipped.empty()) continue;
        for (int precision : precisions) {
            const RunKey key{platform, s.name, precision};
            // A missing reference doesn't stop the run: the null pointer is kept and verdict turns
            // it into NoReference.
            runs.push_back({&s, key, runCorpus(platform, s, precision).digests, table.find(key)});
        }
    }
    // In the order of the subjects, skipped ones included.
    auto run = runs.begin();
    for (const Subject& s : subjects) {
        for (int precision : precisions) {
            if (!s.skipped.empty()) {
                outcomes.push_back({{platform, s.name, precision}, Outcome::Verdict::Skipped, s.skipped});
            } else {
                outcomes.push_back(verdict(*run++, runs));
            }
        }
    }
    return outcomes;
}

std::string describe(const Outcome& o) {
    const std::string head = o.key.precision ? runName(o.key) : o.key.deliverable;
    switch (o.verdict) {
        case Outcome::Verdict::Matches: return head + ": matches (" + o.detail + ")";
        case Outcome::Verdict::Differs: return head + ": DIFFERS in " + o.detail;
        case Outcome::Verdict::Skipped: return head + ": skipped (" + o.detail + ")";
        case Outcome::Verdict::NoReference: return head + ": NO REFERENCE: " + o.detail;
    }
    return head;
}

}  // namespace gatecomp::reference
