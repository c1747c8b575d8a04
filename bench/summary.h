// Collects the time per frame of every case as its runs finish, hands each
// run on to the console reporter (which writes to standard error), and at the
// end prints the summary: tables in Markdown of nanoseconds per frame and of
// the ratios to the references, and whether each target is met.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cases.h"
#include "ipc_kernel.h"
#include "subjects.h"

namespace gcbench {

// One of the four loops of an entry point pair.
struct Combo {
    int channels;
    bool int16;
    const char* label;
};

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // `instructions`: instructions per frame by "SUBJECT mono|stereo f32|i16"
    // (bench/instructions.sh); may be empty. `absent`: the peers that could
    // not be loaded, named in the tables with the reason.
    SummaryReporter(std::vector<Subject> subjects, std::vector<Absent> absent, std::string platform,
                    std::map<std::string, double> instructions);

    void ReportRuns(const std::vector<Run>& runs) override;

    void printSummary(std::ostream& out) const;

private:
    // Nanoseconds per frame of the case, the fastest of its repetitions (the
    // one least disturbed by the rest of the machine); NaN if it did not run.
    // With only aggregates reported, their median.
    double ns(const Case& c) const;
    // The median of the case's repetitions; NaN if it did not run.
    double medianNs(const Case& c) const;
    // ns(c) with `decimals`, or why the case has no time: "not run" (left out
    // by the filter) or "failed" (the run reported an error).
    std::string cell(const Case& c, int decimals = 2) const;
    // Why a ratio to subject `name` is missing: "absent: REASON" or "not run".
    std::string peerWhy(const std::string& name) const;

    void printTimes(std::ostream& out) const;
    void printSignals(std::ostream& out) const;
    void printBlockSizes(std::ostream& out) const;
    void printRatios(std::ostream& out) const;
    void printLimits(std::ostream& out) const;
    void printTargets(std::ostream& out) const;
    void printLv2(std::ostream& out) const;
    void printFormats(std::ostream& out) const;
    void printRicherChain(std::ostream& out) const;
    // "not measured (absent: PEERS)" or "not measured (not run)", for a ratio
    // to the peer plugins that has no value.
    std::string pluginPeersWhy() const;

    double sse2Median(const Combo& k, const std::string& signal) const;
    KernelMix kernelOf(const Subject& s) const;
    // Nanoseconds per frame: the instructions of the loop at its kernel's rate.
    double throughputBound(const Subject& s, const Combo& k) const;
    // The larger of the throughput bound and the floor.
    double limit(const Subject& s, const Combo& k, const std::string& signal) const;

    std::vector<Subject> subjects_;
    std::vector<Absent> absent_;
    std::string platform_;
    std::map<std::string, double> instructions_;
    std::map<std::string, std::vector<double>> ns_;       // every repetition, by case name
    std::map<std::string, double> medianAggregate_;       // with aggregates reported only
    std::map<std::string, std::string> failed_;           // the error of a case that failed
    std::map<std::string, double> kernelRate_;  // instructions per nanosecond
};

}  // namespace gcbench
