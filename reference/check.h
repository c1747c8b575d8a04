// Checking deliverables against the reference digests: every case of the
// corpus at each x87 precision, and for a case that differs, the first value
// that differs, read from a deliverable here that does reproduce the case.
#pragma once

#include <string>
#include <vector>

#include "case_run.h"
#include "digest_file.h"

namespace gatecomp::reference {

// A deliverable the checking program can call, or says why it does not.
struct Subject {
    std::string name;     // "line1/K6"
    bool usesX87;         // x87 or x87 + SSE code: results depend on the x87 precision
    EntryPoints entries;  // set when the deliverable is loaded
    std::string skipped;  // why it is not run; empty when it is
};

struct Outcome {
    enum class Verdict { Matches, Differs, Skipped, NoReference };
    RunKey key;
    Verdict verdict;
    std::string detail;
};

// The reason a deliverable with SSE code cannot be checked on this processor
// although it runs here: the reference calls of some cases set DAZ. Empty
// when nothing is missing.
std::string missingCallerModes(bool hasSseCode);

// All cases of every subject at each of `precisions` (53, 64). A subject
// without x87 code is checked at each as well: its results must not depend on
// the precision.
std::vector<Outcome> checkSubjects(const DigestTable& table, const std::string& platform,
                                   const std::vector<Subject>& subjects, const std::vector<int>& precisions);

// "line1/K6 pc64: matches (212 cases)".
std::string describe(const Outcome& outcome);

// The digests of every case for one subject at one precision.
RunDigests runCorpus(const std::string& platform, const Subject& subject, int precision);

std::vector<std::string> caseNames();
// nullptr when there is none of that name.
const Case* findCase(const std::string& name);

}  // namespace gatecomp::reference
