/*
 * Converts runs of the reference corpus to and from text and sorts them into groups with equal
 * results. Lines printed for single runs go through parseRunLines into RunDigests, groupRuns
 * checks and merges those into a DigestTable, and formatDigestTable and parseDigestTable carry the
 * table to and from its file form. Both text forms share the same helpers for digests, state words
 * and precisions, so a change to one of these formats affects both. Fields are split at
 * whitespace, so platform, deliverable and case names must contain none. Malformed input and
 * results that conflict end in std::runtime_error.
 */
#include "digest_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "digest.h"

namespace gatecomp::reference {

namespace {

// Accepts just the form that hex() writes: 16 lower-case digits, zero-padded.
std::uint64_t parseHex(const std::string& text, int line) {
    // std::stoull alone would also take a sign, a 0x prefix, upper case or trailing text. The
    // fixed length also keeps the value within 64 bits, so the conversion below cannot overflow.
    if (text.size() != 16 || text.find_first_not_of("0123456789abcdef") != std::string::npos) {
        throw std::runtime_error("line " + std::to_string(line) + ": not a digest: " + text);
    }
    return std::stoull(text, nullptr, 16);
}

// The 32-bit counterpart of parseHex, for the " %08x" words of formatCaseDigest.
std::uint32_t parseWord(const std::string& text, int line) {
    if (text.size() != 8 || text.find_first_not_of("0123456789abcdef") != std::string::npos) {
        throw std::runtime_error("line " + std::to_string(line) + ": not a state word: " + text);
    }
    return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

// "<digest> state <six words>".
CaseDigest parseCaseDigest(std::istream& words, int line) {
    std::string digest, keyword, word;
    words >> digest >> keyword;
    // Tested before the digest is parsed, so a line that ends after the case name is reported as
    // having no final state.
    if (keyword != "state") throw std::runtime_error("line " + std::to_string(line) + ": no final state");
    CaseDigest c{parseHex(digest, line), {}};
    for (std::uint32_t& w : c.finalState) {
        words >> word;
        w = parseWord(word, line);
    }
    return c;
}

// The inverse of parseCaseDigest; the words are bit patterns, so the state survives the round trip
// exactly.
std::string formatCaseDigest(const CaseDigest& c) {
    std::string text = hex(c.digest) + " state";
    for (std::uint32_t w : c.finalState) {
        // One space, eight digits and the terminating null take exactly 10 bytes.
        char word[10];
        std::snprintf(word, sizeof word, " %08x", static_cast<unsigned>(w));
        text += word;
    }
    return text;
}

// Takes the name without the colon that ends it in a member line; the caller strips that first.
int parsePrecision(const std::string& text, int line) {
    if (text == "pc53") return 53;
    if (text == "pc64") return 64;
    throw std::runtime_error("line " + std::to_string(line) + ": not a precision: " + text);
}

std::string precisionName(int precision) { return "pc" + std::to_string(precision); }

// Labels count like spreadsheet columns: 0 gives A, 25 gives Z, 26 gives AA and 27 gives AB.
std::string groupLabel(std::size_t i) {
    std::string label;
    do {
        label.insert(label.begin(), static_cast<char>('A' + i % 26));
        // There is no zero digit, so the loop condition takes one off each higher position. For 26
        // the last letter is A and the quotient 1 becomes 0, which gives the leading A.
        i /= 26;
    } while (i-- > 0);
    return label;
}

// Each line starts with '#', so parseDigestTable skips this text. Other comments in a file are not
// kept in the table and are lost when it is written again.
const char* const kHeader =
    "# Reference digests of every deliverable: for each case of the reference\n"
    "# corpus, a hash of every output sample, the state block and *numFramesOut\n"
    "# after each call, and the state block after the last call (inputPeak,\n"
    "# envelope, envelopePeak, compGain, gateGain, gainMeter as float bits).\n"
    "# Deliverables whose results must agree, or happen to, share a group; a\n"
    "# member reads \"<deliverable> <x87 precision>: <platforms>\".\n"
    "# Written by reference/regenerate.sh; README.md says when that is allowed.\n";

}  // namespace

// Returns null for a run that is in no group. The pointer refers into groups and is valid only
// while that vector is unchanged.
const DigestTable::Group* DigestTable::find(const RunKey& key) const {
    for (const Group& g : groups) {
        if (std::find(g.members.begin(), g.members.end(), key) != g.members.end()) return &g;
    }
    return nullptr;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

DigestTable readDigestTable(const std::string& path) {
    try {
        return parseDigestTable(readFile(path));
    } catch (const std::runtime_error& e) {
        // Parse errors know only their line number, so the path is put in front here.
        throw std::runtime_error(path + ": " + e.what());
    }
}

DigestTable parseDigestTable(const std::string& text) {
    DigestTable table;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool haveCorpus = false;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        // The corpus line may stand anywhere in the file; that there was one is checked at the
        // end.
        if (word == "corpus") {
            std::string digest;
            std::size_t count = 0;
            words >> digest >> count;
            table.corpus = parseHex(digest, number);
            haveCorpus = true;
        } else if (word == "group") {
            DigestTable::Group g;
            words >> g.label;
            table.groups.push_back(g);
        } else if (word == "member" && !table.groups.empty()) {
            // For "member line1/K6 pc53: p1 p2" the third word is "pc53:"; each platform after it
            // becomes a member of its own with the same deliverable and precision.
            std::string deliverable, precision, platform;
            words >> deliverable >> precision;
            if (precision.empty() || precision.back() != ':') {
                throw std::runtime_error("line " + std::to_string(number) + ": malformed member");
            }
            precision.pop_back();
            const int bits = parsePrecision(precision, number);
            while (words >> platform) table.groups.back().members.push_back({platform, deliverable, bits});
        } else if (word == "case" && !table.groups.empty()) {
            std::string name;
            words >> name;
            DigestTable::Group& g = table.groups.back();
            // The first group defines the case list and its order. Each later group must repeat
            // it: with cases a, b and one digest read so far, the next name has to be b.
            if (table.groups.size() == 1) {
                table.cases.push_back(name);
            } else if (g.digests.size() >= table.cases.size() || table.cases[g.digests.size()] != name) {
                throw std::runtime_error("line " + std::to_string(number) + ": case " + name + " out of order");
            }
            g.digests.push_back(parseCaseDigest(words, number));
        } else {
            throw std::runtime_error("line " + std::to_string(number) + ": cannot read: " + line);
        }
    }
    if (!haveCorpus) throw std::runtime_error("no corpus line");
    // The order check above cannot notice a later group that stops early, so the counts are
    // compared once all lines are read.
    for (const DigestTable::Group& g : table.groups) {
        if (g.digests.size() != table.cases.size()) {
            throw std::runtime_error("group " + g.label + " lacks digests of some cases");
        }
    }
    return table;
}

// Needs a digest for each case in every group, as parseDigestTable ensures, since digests are
// indexed by case.
std::string formatDigestTable(const DigestTable& table) {
    std::ostringstream out;
    out << kHeader << "corpus " << hex(table.corpus) << " " << table.cases.size() << "\n";
    for (const DigestTable::Group& g : table.groups) {
        out << "\ngroup " << g.label << "\n";
        // One line per deliverable and precision, listing its platforms.
        std::vector<std::pair<std::string, std::vector<std::string>>> lines;
        // A vector with a linear search keeps the heads in order of first appearance, where a map
        // would sort them. Members with the same head are drawn together, so reading the file back
        // can change the order of members.
        for (const RunKey& m : g.members) {
            const std::string head = m.deliverable + " " + precisionName(m.precision) + ":";
            auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == head; });
            if (it == lines.end()) it = lines.insert(lines.end(), {head, {}});
            it->second.push_back(m.platform);
        }
        for (const auto& [head, platforms] : lines) {
            out << "member " << head;
            for (const std::string& p : platforms) out << " " << p;
            out << "\n";
        }
        for (std::size_t i = 0; i < table.cases.size(); ++i) {
            out << "case " << table.cases[i] << " " << formatCaseDigest(g.digests[i]) << "\n";
        }
    }
    return out.str();
}

DigestTable groupRuns(std::uint64_t corpus, const std::vector<std::string>& cases, const std::vector<RunDigests>& runs,
                      bool (*usesX87)(const std::string& deliverable)) {
    // Runs that must agree.
    for (const RunDigests& a : runs) {
        for (const RunDigests& b : runs) {
            // Runs of different deliverables may differ freely; if their results are equal, they
            // merely share a group below.
            if (&a == &b || a.key.deliverable != b.key.deliverable) continue;
            const bool samePrecision = a.key.precision == b.key.precision;
            // At pc53 and pc64 a deliverable that uses x87 may differ, while one that does not
            // must give the same results.
            const bool mustAgree = samePrecision || !usesX87(a.key.deliverable);
            if (!mustAgree || a.digests == b.digests) continue;
            // The search has no bound of its own: it relies on both runs having one digest per
            // case and on the inequality just found, so it stops at the first differing case.
            std::size_t i = 0;
            while (a.digests[i] == b.digests[i]) ++i;
            throw std::runtime_error(a.key.deliverable + " gives different results on " + a.key.platform + " " +
                                     precisionName(a.key.precision) + " and " + b.key.platform + " " +
                                     precisionName(b.key.precision) + " (first in case " + cases[i] +
                                     "); they must agree");
        }
    }
    DigestTable table;
    table.corpus = corpus;
    table.cases = cases;
    // Comparing with a group's digests is enough, because all its members have the same ones.
    // Groups are labelled as they first appear, so the order of runs decides which is A.
    for (const RunDigests& run : runs) {
        auto it = std::find_if(table.groups.begin(), table.groups.end(),
                               [&](const DigestTable::Group& g) { return g.digests == run.digests; });
        if (it == table.groups.end()) {
            it = table.groups.insert(table.groups.end(), {groupLabel(table.groups.size()), {}, run.digests});
        }
        it->members.push_back(run.key);
    }
    return table;
}

// Every line repeats the full key, so parseRunLines can tell where one run ends and the next
// begins.
std::string formatRunLines(const RunDigests& run, const std::vector<std::string>& cases) {
    std::ostringstream out;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        out << "result " << run.key.platform << " " << run.key.deliverable << " " << precisionName(run.key.precision)
            << " " << cases[i] << " " << formatCaseDigest(run.digests[i]) << "\n";
    }
    return out.str();
}

void parseRunLines(const std::string& text, const std::vector<std::string>& cases, std::vector<RunDigests>& runs) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Output captured with CRLF line ends would otherwise leave '\r' on the last state word,
        // which parseWord rejects.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string word, platform, deliverable, precision, name;
        // Blank lines and other output between the results are passed over.
        if (!(words >> word) || word != "result") continue;
        words >> platform >> deliverable >> precision >> name;
        const RunKey key{platform, deliverable, parsePrecision(precision, number)};
        // Lines of one run must be contiguous, since only the last run is compared. A key that
        // returns after another run starts a new, empty run, which must again begin with the first
        // case.
        if (runs.empty() || !(runs.back().key == key)) runs.push_back({key, {}});
        RunDigests& run = runs.back();
        if (run.digests.size() >= cases.size() || cases[run.digests.size()] != name) {
            throw std::runtime_error("result line " + std::to_string(number) + ": case " + name + " out of order");
        }
        run.digests.push_back(parseCaseDigest(words, number));
    }
    // Covers the runs already in the vector before the call as well as the new ones.
    for (const RunDigests& run : runs) {
        if (run.digests.size() != cases.size()) {
            throw std::runtime_error("results of " + run.key.platform + " " + run.key.deliverable + " incomplete");
        }
    }
}

}  // namespace gatecomp::reference
