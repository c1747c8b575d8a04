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
#include "subjects.h"

namespace gcbench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(std::vector<Subject> subjects);

    void ReportRuns(const std::vector<Run>& runs) override;

    void printSummary(std::ostream& out, const std::string& platform) const;

private:
    // Nanoseconds per frame of the case, the fastest of its repetitions (the
    // one least disturbed by the rest of the machine); NaN if it did not run.
    double ns(const Case& c) const;

    void printTimes(std::ostream& out) const;
    void printSignals(std::ostream& out) const;
    void printBlockSizes(std::ostream& out) const;
    void printRatios(std::ostream& out) const;
    void printTargets(std::ostream& out) const;
    void printLv2(std::ostream& out) const;

    std::vector<Subject> subjects_;
    std::map<std::string, std::vector<double>> ns_;
};

}  // namespace gcbench
