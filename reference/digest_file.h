// The committed file of reference digests: per case of the corpus, one digest
// for each group of deliverables (at an x87 precision, on a platform) whose
// results agree. Text, one line per member and per case, so a change of
// results reads as a diff.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gatecomp::reference {

// One run of the corpus: a deliverable ("line1/K6") on a platform at an x87
// precision (53 or 64).
struct RunKey {
    std::string platform;
    std::string deliverable;
    int precision;
    bool operator==(const RunKey&) const = default;
};

// What the file keeps of one case's result: the digest of every value, and
// the state block after the last call as it stands, so that a difference
// there is named even where no deliverable reproduces the reference.
struct CaseDigest {
    std::uint64_t digest;
    std::array<std::uint32_t, 6> finalState;
    bool operator==(const CaseDigest&) const = default;
};

struct RunDigests {
    RunKey key;
    std::vector<CaseDigest> digests;  // one per case, in corpus order
};

struct DigestTable {
    std::uint64_t corpus = 0;
    std::vector<std::string> cases;
    struct Group {
        std::string label;
        std::vector<RunKey> members;
        std::vector<CaseDigest> digests;
    };
    std::vector<Group> groups;

    const Group* find(const RunKey& key) const;
};

// Throws std::runtime_error with the line number for a malformed file.
DigestTable parseDigestTable(const std::string& text);
DigestTable readDigestTable(const std::string& path);
std::string formatDigestTable(const DigestTable& table);

// Groups runs with equal digests for every case. Throws std::runtime_error
// when runs that must agree do not: one deliverable at one precision on
// different platforms, and a deliverable without x87 arithmetic at its two
// precisions (`usesX87` tells which).
DigestTable groupRuns(std::uint64_t corpus, const std::vector<std::string>& cases, const std::vector<RunDigests>& runs,
                      bool (*usesX87)(const std::string& deliverable));

// "result <platform> <deliverable> <precision> <case> <digest>" lines, as
// the checker's compute command prints them.
std::string formatRunLines(const RunDigests& run, const std::vector<std::string>& cases);
// Appends the runs of such lines; checks that every case is present in order.
void parseRunLines(const std::string& text, const std::vector<std::string>& cases, std::vector<RunDigests>& runs);

std::string readFile(const std::string& path);

}  // namespace gatecomp::reference
