/*
 * Collects benchmark results as they are reported and turns them into a Markdown report of times,
 * ratios, limits and targets. ReportRuns sorts the runs into maps of failures, median aggregates,
 * kernel rates and per-repetition times, keyed by names taken from each run, and passes the runs
 * on to the console table on standard error. printSummary only reads those maps, so it has to come
 * after the runs. The tables look a time up by Case, through ns for the fastest repetition or
 * medianNs for the median. A missing time is NaN, which carries through a division and is printed
 * as a reason in words.
 */
#include "summary.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>

namespace gcbench {

namespace {

// Times are looked up by exact block size, so this must be a size that was run; otherwise the
// cells, ratios and targets built on it have no value.
constexpr int kMainBlock = 256;
// These must equal the signal part of the Case that was run. The order matters too: printSignals
// writes its column headings as fixed text in this order.
const std::array<std::string, 3> kSignals{"silence", "sine", "guitar"};

// The tables pick entries by position: 0 and 3 for the two loops furthest apart (mono Float32,
// stereo Int16), 0 and 2 for the plugins, which run on Float32 blocks only. Reordering the rows
// would put times under the wrong headings.
constexpr std::array<Combo, 4> kCombos{{
    {1, false, "mono Float32"},
    {1, true, "mono Int16"},
    {2, false, "stereo Float32"},
    {2, true, "stereo Int16"},
}};

Case caseOf(const std::string& subject, const Combo& k, int block, const std::string& signal) {
    return Case{subject, k.channels, k.int16, block, signal};
}

std::string fixed(double v, int decimals) {
    if (std::isnan(v)) return "–";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}
// A ratio, or `why` it has none.
std::string times(double v, const std::string& why = "not run") { return std::isnan(v) ? why : fixed(v, 2) + "×"; }

// The worst value of a ratio and where it occurred.
struct Worst {
    // NaN means that nothing has been offered yet; the printers test for it to say "not measured"
    // or "not run" instead of giving a number.
    double value = std::numeric_limits<double>::quiet_NaN();
    std::string where;

    // `larger` says whether a larger ratio is worse.
    void offer(double v, const std::string& at, bool larger = true) {
        // A ratio with a missing time on either side is NaN and is dropped here, so one case that
        // did not run does not hide the worst of those that did.
        if (std::isnan(v)) return;
        // The first real value is taken whatever its size, and a tie keeps the earlier place. With
        // `larger` false the smallest wins: offered 6.0, 4.5 and 5.2, it ends at 4.5.
        if (std::isnan(value) || (larger ? v > value : v < value)) {
            value = v;
            where = at;
        }
    }
};

// Takes its own copy because it sorts. An even count gives the mean of the middle two, so 1, 2, 4,
// 9 yields 3; an empty list gives NaN, which callers treat as not measured.
double median(std::vector<double> v) {
    if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string cpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        // The file repeats this entry for each logical processor; the first one is enough. The + 2
        // skips the colon and the space after it.
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos) return line.substr(colon + 2);
        }
    }
    return "unknown processor";
}

// The Faust peers appear in the main tables, the plugins in theirs.
bool isFaustPeer(const std::string& name) { return name == "peer" || name == "peer_table"; }

std::string where(const std::string& subject, const Combo& k, const std::string& signal) {
    return subject + ", " + k.label + ", " + signal;
}

}  // namespace

// Colours only on a terminal: the per-run lines usually go to a file.
SummaryReporter::SummaryReporter(std::vector<Subject> subjects, std::vector<Absent> absent, std::string platform,
                                 std::map<std::string, double> instructions)
    : ConsoleReporter(isatty(2) ? OO_Defaults : OO_Tabular),
      subjects_(std::move(subjects)),
      absent_(std::move(absent)),
      platform_(std::move(platform)),
      instructions_(std::move(instructions)) {
    // Both console streams go to standard error, which keeps the per-run lines apart from the
    // summary that printSummary writes to the stream it is given. This is also why the constructor
    // asks about descriptor 2 when it chooses colours.
    SetOutputStream(&std::cerr);
    SetErrorStream(&std::cerr);
}

// The tests run in a fixed order, and each `continue` keeps a run out of the later maps: an
// aggregate must not be counted as a repetition, and a kernel run has a rate instead of a time per
// frame. The name used as key must equal what Case::name() gives for the same case, or the lookups
// find nothing.
void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred) {
            // Only the last message for a name is kept. cell() uses the entry just to tell
            // "failed" from "not run", and only when the case has no time at all.
            failed_[run.run_name.function_name] = run.error_message;
            continue;
        }
        if (run.run_type == Run::RT_Aggregate) {
            // Of the aggregates only the median is kept. It serves as the fallback in medianNs
            // when no single repetitions were reported, as when the library is told to report
            // aggregates only. The factor turns seconds into nanoseconds: 2.5e-9 is stored as 2.5.
            const auto counter = run.counters.find("ns/frame");
            if (run.aggregate_name == "median" && counter != run.counters.end())
                medianAggregate_[run.run_name.function_name] = counter->second.value * 1e9;
            continue;
        }
        const auto rate = run.counters.find("instructions/ns");
        if (rate != run.counters.end()) {
            // The fastest repetition: the one least disturbed.
            const std::string kernel = run.run_name.function_name.substr(run.run_name.function_name.find('/') + 1);
            // A new entry starts at 0.0, so the first positive rate replaces it. The key is the
            // part of the benchmark's name after the first slash and must match kernelName(), by
            // which throughputBound looks it up.
            double& best = kernelRate_[kernel];
            best = std::max(best, rate->second.value);
            continue;
        }
        const auto counter = run.counters.find("ns/frame");
        if (counter == run.counters.end()) continue;
        // One value per repetition: ns takes the minimum of the list and medianNs its median. An
        // entry is created only together with its first value, so a list that is found is never
        // empty.
        ns_[run.run_name.function_name].push_back(counter->second.value * 1e9);
    }
    ConsoleReporter::ReportRuns(runs);
}

// The fastest repetition is the one least disturbed by the rest of the machine. Without single
// repetitions it falls back to medianNs, which returns the reported median aggregate or NaN, so a
// figure from here may be a median.
double SummaryReporter::ns(const Case& c) const {
    const auto it = ns_.find(c.name());
    if (it == ns_.end()) return medianNs(c);
    return *std::min_element(it->second.begin(), it->second.end());
}

// Prefers the median worked out from the repetitions to the library's own aggregate, and returns
// NaN if neither was recorded. The plugin comparisons use this instead of ns because their targets
// are set on medians.
double SummaryReporter::medianNs(const Case& c) const {
    const auto it = ns_.find(c.name());
    if (it != ns_.end()) return median(it->second);
    const auto aggregate = medianAggregate_.find(c.name());
    return aggregate == medianAggregate_.end() ? std::numeric_limits<double>::quiet_NaN() : aggregate->second;
}

// A measured time wins over a recorded failure: a case where one repetition failed and another
// gave a time shows the time.
std::string SummaryReporter::cell(const Case& c, int decimals) const {
    const double v = ns(c);
    if (!std::isnan(v)) return fixed(v, decimals);
    return failed_.count(c.name()) ? "failed" : "not run";
}

// Explains an empty peer column: the reason recorded when the subjects were loaded, or "not run"
// if the peer was there but gave no times, for instance because it was filtered out.
std::string SummaryReporter::peerWhy(const std::string& name) const {
    for (const Absent& a : absent_) {
        if (a.name == name) return "absent: " + a.why;
    }
    return "not run";
}

void SummaryReporter::printSummary(std::ostream& out) const {
    out << "## " << platform_ << " on " << cpuModel() << "\n\n";
    printTimes(out);
    printSignals(out);
    printBlockSizes(out);
    printRatios(out);
    printLimits(out);
    printTargets(out);
    printLv2(out);
}

void SummaryReporter::printTimes(std::ostream& out) const {
    out << "Nanoseconds per frame, " << kMainBlock << "-frame blocks, guitar take (frames per second for mono "
        << "Float32 in the last column):\n\n"
        << "| subject | instruction set |";
    for (const Combo& k : kCombos) out << " " << k.label << " |";
    out << " Mframes/s |\n|---|---|---|---|---|---|---|\n";
    for (const Subject& s : subjects_) {
        // Plugins have Float32 loops only and get their own tables in printLv2; here their Int16
        // columns would be empty.
        if (s.isLv2()) continue;
        out << "| " << s.name << " | " << isaName(s.isa) << " |";
        for (const Combo& k : kCombos) out << " " << cell(caseOf(s.name, k, kMainBlock, "guitar")) << " |";
        const Case first = caseOf(s.name, kCombos[0], kMainBlock, "guitar");
        // Frames per second are 1e9 / ns, so millions of them are 1e3 / ns: 4 ns per frame prints
        // as 250.0. Without a time the cell repeats "failed" or "not run" instead of dividing.
        out << " " << (std::isnan(ns(first)) ? cell(first) : fixed(1e3 / ns(first), 1)) << " |\n";
    }
    for (const Absent& a : absent_) {
        if (isFaustPeer(a.name)) out << "| " << a.name << " | absent: " << a.why << " | absent | absent | absent | absent | absent |\n";
    }
    out << "\n";
}

void SummaryReporter::printSignals(std::ostream& out) const {
    out << "Nanoseconds per frame by signal, " << kMainBlock << "-frame blocks:\n\n"
        << "| subject | mono Float32 silence | sine | guitar | stereo Int16 silence | sine | guitar |\n"
        << "|---|---|---|---|---|---|---|\n";
    for (const Subject& s : subjects_) {
        if (s.isLv2()) continue;
        out << "| " << s.name << " |";
        for (const Combo& k : {kCombos[0], kCombos[3]}) {
            for (const std::string& signal : kSignals) {
                out << " " << cell(caseOf(s.name, k, kMainBlock, signal)) << " |";
            }
        }
        out << "\n";
    }
    out << "\n";
}

void SummaryReporter::printBlockSizes(std::ostream& out) const {
    out << "Nanoseconds per frame by block size, guitar take:\n\n| subject |";
    for (const Combo& k : {kCombos[0], kCombos[3]}) {
        for (int block : kBlockSizes) out << " " << k.label << " " << block << " |";
    }
    // The seven columns are the subject plus two loops of three block sizes. The headings and
    // cells follow kBlockSizes but this row does not, so a change in the number of sizes has to be
    // made here as well.
    out << "\n|---|---|---|---|---|---|---|\n";
    for (const Subject& s : subjects_) {
        if (s.isLv2()) continue;
        out << "| " << s.name << " |";
        for (const Combo& k : {kCombos[0], kCombos[3]}) {
            for (int block : kBlockSizes) out << " " << cell(caseOf(s.name, k, block, "guitar")) << " |";
        }
        out << "\n";
    }
    out << "\n";
}

void SummaryReporter::printRatios(std::ostream& out) const {
    out << "Ratios, " << kMainBlock << "-frame blocks, the worst of the four loops (mono and stereo, Float32 and "
        << "Int16) and, except for guitar ÷ sine, of the three signals:\n\n"
        << "| build | time ÷ floor | guitar ÷ sine | time ÷ SSE2 builds | peer's time ÷ time |"
        << " peer_table's time ÷ time |\n"
        << "|---|---|---|---|---|---|\n";
    for (const Subject& s : subjects_) {
        if (s.kind != Kind::Deliverable) continue;
        Worst floor, noisy, x87, peer, peerTable;
        for (const Combo& k : kCombos) {
            // Compares the subject with itself, the irregular signal against the regular one, so
            // it shows what switching at random frames costs. It needs no loop over the signals
            // and is offered once per loop.
            noisy.offer(ns(caseOf(s.name, k, kMainBlock, "guitar")) / ns(caseOf(s.name, k, kMainBlock, "sine")), "");
            for (const std::string& signal : kSignals) {
                const double t = ns(caseOf(s.name, k, kMainBlock, signal));
                floor.offer(t / ns(caseOf("floor", k, kMainBlock, signal)), "");
                if (s.isa != Isa::Sse2) x87.offer(t / sse2Median(k, signal), "");
                // The peer ratios are the other way up, peer over ours, so the smallest is the
                // worst and `larger` is false. With the peer at 20 ns and the build at 4 ns the
                // ratio is 5. If the peer was absent the NaN is dropped and peerWhy fills the
                // cell.
                peer.offer(ns(caseOf("peer", k, kMainBlock, signal)) / t, "", false);
                peerTable.offer(ns(caseOf("peer_table", k, kMainBlock, signal)) / t, "", false);
            }
        }
        out << "| " << s.name << " | " << times(floor.value) << " | " << times(noisy.value) << " | "
            << times(x87.value, s.isa == Isa::Sse2 ? "n/a (an SSE2 build)" : "not run") << " | "
            << times(peer.value, peerWhy("peer")) << " | " << times(peerTable.value, peerWhy("peer_table")) << " |\n";
    }
    out << "\n";
}

// The reference for the x87 builds: the median over the SSE2 deliverables for the same loop and
// signal, each by its fastest repetition. The floor and the peers are marked Sse2 too, so the test
// on kind is what keeps them out.
double SummaryReporter::sse2Median(const Combo& k, const std::string& signal) const {
    std::vector<double> v;
    for (const Subject& s : subjects_) {
        if (s.kind == Kind::Deliverable && s.isa == Isa::Sse2) v.push_back(ns(caseOf(s.name, k, kMainBlock, signal)));
    }
    return median(v);
}

// The x87 builds of the 32-bit platform compare through FNSTSW and SAHF; the
// x86-64 ones and the x87 + SSE builds have FCOMI.
KernelMix SummaryReporter::kernelOf(const Subject& s) const {
    if (s.isa == Isa::Sse2) return KernelMix::Sse2;
    if (s.isa == Isa::X87 && platform_ == "i386-linux") return KernelMix::X87Fnstsw;
    return KernelMix::X87Fcomi;
}

// Instructions per frame divided by instructions per nanosecond gives nanoseconds per frame: 60
// instructions at 4 per ns cannot take less than 15 ns at that rate. The key has the form
// "line3_PENTIUM4 mono f32" and must match the one the counts were stored under. NaN if the count
// or the kernel's rate is missing.
double SummaryReporter::throughputBound(const Subject& s, const Combo& k) const {
    const auto count = instructions_.find(s.name + " " + (k.channels == 1 ? "mono" : "stereo") + " " +
                                          (k.int16 ? "i16" : "f32"));
    const auto rate = kernelRate_.find(kernelName(kernelOf(s)));
    if (count == instructions_.end() || rate == kernelRate_.end()) return std::numeric_limits<double>::quiet_NaN();
    return count->second / rate->second;
}

double SummaryReporter::limit(const Subject& s, const Combo& k, const std::string& signal) const {
    const double floorNs = ns(caseOf("floor", k, kMainBlock, signal)), bound = throughputBound(s, k);
    // Without a bound the floor alone is the limit. The order of the arguments to max matters: if
    // the floor is NaN the comparison is false and max returns its first argument, so a missing
    // floor gives a missing limit and not the bare bound.
    return std::isnan(bound) ? floorNs : std::max(floorNs, bound);
}

void SummaryReporter::printLimits(std::ostream& out) const {
    out << "The limit per loop, " << kMainBlock << "-frame blocks, guitar take: instructions per frame "
        << "(callgrind), the throughput bound (those instructions at the rate the kernel of the same mix "
        << "sustains), and the build's time over its limit, the larger of the bound and the floor:\n\n";
    // With no kernel rate every bound would be NaN, so a note takes the place of the whole table.
    if (kernelRate_.empty()) {
        out << "(no kernel measured)\n\n";
        return;
    }
    out << "Kernels:";
    for (const auto& [name, rate] : kernelRate_) out << " " << name << " " << fixed(rate, 2) << " instructions/ns;";
    out << " floor:";
    for (const Combo& k : kCombos) out << " " << k.label << " " << cell(caseOf("floor", k, kMainBlock, "guitar")) << " ns;";
    out << "\n\n| build | kernel |";
    for (const Combo& k : kCombos) out << " " << k.label << ": instructions, bound ns, time ÷ limit |";
    out << "\n|---|---|---|---|---|---|\n";
    for (const Subject& s : subjects_) {
        if (s.kind != Kind::Deliverable) continue;
        out << "| " << s.name << " | " << kernelName(kernelOf(s)) << " |";
        for (const Combo& k : kCombos) {
            const auto count = instructions_.find(s.name + " " + (k.channels == 1 ? "mono" : "stereo") + " " +
                                                  (k.int16 ? "i16" : "f32"));
            // The count does not depend on the signal, but the time and the floor do; all of them
            // are read for the guitar take, as the heading says. A missing count or rate still
            // leaves a ratio, taken against the floor alone.
            const double t = ns(caseOf(s.name, k, kMainBlock, "guitar"));
            const double bound = throughputBound(s, k);
            out << " " << (count == instructions_.end() ? "no count" : fixed(count->second, 1)) << ", "
                << (std::isnan(bound) ? "no bound" : fixed(bound, 2)) << ", " << times(t / limit(s, k, "guitar"))
                << " |";
        }
        out << "\n";
    }
    out << "\n";
}

void SummaryReporter::printTargets(std::ostream& out) const {
    // Each target is a factor of a reference (the floor, the SSE2 builds'
    // median); where the loop's own limit lies above that, the limit is the
    // target instead. `raised` counts those cells.
    struct Target {
        Worst worst;  // time ÷ target
        int cells = 0, raised = 0;
        void offer(double time, double target, double limitNs, const std::string& at) {
            // A cell without a time or a reference is not counted, so "raised of cells" speaks
            // only of cells that were judged. A NaN limit gets past this test, but the comparison
            // below is then false and the plain factor stands.
            if (std::isnan(time) || std::isnan(target)) return;
            ++cells;
            // With a floor of 4 ns and a factor of 1.25 the target is 5 ns. If the limit is 6 ns,
            // a time of 6.3 ns is judged against 6 and scores 1.05, where the factor alone would
            // give 1.26.
            if (limitNs > target) {
                ++raised;
                target = limitNs;
            }
            worst.offer(time / target, at);
        }
    };
    Target monoFloat, everyLoop, x87;
    Worst noisy, peer;
    for (const Combo& k : kCombos) {
        for (const std::string& signal : kSignals) {
            const double median = sse2Median(k, signal);
            const double floorNs = ns(caseOf("floor", k, kMainBlock, signal));
            for (const Subject& s : subjects_) {
                if (s.kind != Kind::Deliverable) continue;
                const double t = ns(caseOf(s.name, k, kMainBlock, signal));
                const std::string at = where(s.name, k, signal);
                const double lim = limit(s, k, signal);
                if (s.isa == Isa::Sse2) {
                    // A mono Float32 cell counts in both targets, here against the tighter factor
                    // and in everyLoop against the looser one.
                    if (k.channels == 1 && !k.int16) monoFloat.offer(t, 1.25 * floorNs, lim, at);
                    everyLoop.offer(t, 1.6 * floorNs, lim, at);
                } else {
                    // Every deliverable that is not SSE2 lands here, x87+SSE included, and is
                    // measured against the SSE2 builds' median instead of the floor.
                    x87.offer(t, 2.5 * median, lim, at);
                }
                peer.offer(ns(caseOf("peer", k, kMainBlock, signal)) / t, at, false);
                if (signal == "guitar") noisy.offer(t / ns(caseOf(s.name, k, kMainBlock, "sine")), at);
            }
        }
    }
    // Three decimals: a ratio just past its target must not print as equal to it.
    auto line = [&](const char* what, const Worst& w, double target, bool atMost) {
        out << "- " << what << ": ";
        if (std::isnan(w.value)) {
            out << "not measured\n";
            return;
        }
        const bool met = atMost ? w.value <= target : w.value >= target;
        out << (atMost ? "worst " : "lowest ") << fixed(w.value, 3) << "× (" << w.where << "), target "
            << (atMost ? "≤ " : "≥ ") << times(target) << ": " << (met ? "met" : "missed") << "\n";
    };
    auto limited = [&](const std::string& what, const Target& t) {
        // The factor and the limit are already in the ratio, so the target passed on is 1.0. The
        // joined string is a temporary that lives until the call to line returns, which is long
        // enough for its c_str().
        line((what + " (in " + std::to_string(t.raised) + " of " + std::to_string(t.cells) +
              " cells the limit lies above the factor and is the target)")
                 .c_str(),
             t.worst, 1.0, true);
    };
    out << "Targets (" << kMainBlock << "-frame blocks, worst cell over the three signals):\n\n";
    limited("SSE2 builds, mono Float32: time ÷ max(1.25 × floor, limit)", monoFloat);
    limited("SSE2 builds, every loop: time ÷ max(1.6 × floor, limit)", everyLoop);
    limited("x87 and x87+SSE builds: time ÷ max(2.5 × the SSE2 builds' median, limit)", x87);
    line("guitar take's time ÷ the sine's", noisy, 1.1, true);
    line("peer's time ÷ a build's (frame-rate ratio)", peer, 5.0, false);
    out << "\n";
}

// The plugins, Float32 only: ours in every format against the fastest peer
// chain that does the whole job (a gate and a compressor) and against every
// peer's single processor; the peers that are absent, with the reason.
void SummaryReporter::printLv2(std::ostream& out) const {
    // Pointers into subjects_ and absent_, valid because neither vector changes while the summary
    // is printed.
    std::vector<const Subject*> lv2;
    for (const Subject& s : subjects_) {
        if (s.isLv2()) lv2.push_back(&s);
    }
    std::vector<const Absent*> absentPlugins;
    for (const Absent& a : absent_) {
        if (!isFaustPeer(a.name)) absentPlugins.push_back(&a);
    }
    // Where there are no plugins, neither loaded nor recorded as absent, the whole section is left
    // out, including the two tables printed at its end.
    if (lv2.empty() && absentPlugins.empty()) return;
    const std::array<Combo, 2> loops{kCombos[0], kCombos[2]};
    out << "Plugins through their processing call (LV2 run(), CLAP and VST3 process()), nanoseconds per frame,"
           " guitar take:\n\n| plugin | whole job |";
    for (const Combo& k : loops) {
        for (int block : kBlockSizes) out << " " << k.label << " " << block << " |";
    }
    out << "\n|---|---|---|---|---|---|---|---|\n";
    for (const Subject* s : lv2) {
        out << "| " << s->name << " | " << (s->wholeJob ? "gate + compressor" : "one processor")
            << (s->config == PluginConfig::Busy ? ", busy" : "") << " |";
        for (const Combo& k : loops) {
            for (int block : kBlockSizes) out << " " << cell(caseOf(s->name, k, block, "guitar")) << " |";
        }
        out << "\n";
    }
    for (const Absent* a : absentPlugins) {
        out << "| " << a->name << " | absent: " << a->why << " |";
        for (std::size_t i = 0; i < loops.size() * kBlockSizes.size(); ++i) out << " absent |";
        out << "\n";
    }
    out << "\n";

    // Per loop and signal: the fastest peer chain's time and each single
    // processor's, over ours.
    Worst chain, single;
    for (const Subject* own : lv2) {
        // Our CLAP and VST3 plugins carry the kind Lv2Own as well, so each format is held to these
        // targets. The busy configuration is left to printRicherChain, which has its own target
        // for it.
        if (own->kind != Kind::Lv2Own || own->config != PluginConfig::Defaults) continue;
        for (const Combo& k : loops) {
            for (const std::string& signal : kSignals) {
                const double t = ns(caseOf(own->name, k, kMainBlock, signal));
                double fastestChain = std::numeric_limits<double>::quiet_NaN();
                std::string fastestName;
                for (const Subject* peer : lv2) {
                    if (peer->kind != Kind::Lv2Peer) continue;
                    const double p = ns(caseOf(peer->name, k, kMainBlock, signal));
                    if (!peer->wholeJob) {
                        // Offered for each peer separately, so the lowest value names the one
                        // processor that comes closest to ours, or beats it.
                        single.offer(p / t, where(peer->name + " ÷ " + own->name, k, signal), false);
                    } else if (!(p >= fastestChain)) {
                        fastestChain = p;
                        fastestName = peer->name;
                    }
                }
                chain.offer(fastestChain / t, where(fastestName + " ÷ " + own->name, k, signal), false);
            }
        }
    }
    const std::string notMeasured = pluginPeersWhy();
    // `strict`: the ratio must exceed the target, not merely reach it.
    auto line = [&](const char* what, const Worst& w, double target, bool strict) {
        out << "- " << what << ": ";
        if (std::isnan(w.value)) {
            out << notMeasured << "\n";
            return;
        }
        // An exact tie at 1.0 misses the strict target, since equal times are not faster, while
        // the chain target of 2.0 is met at exactly 2.0.
        const bool met = strict ? w.value > target : w.value >= target;
        out << "lowest " << fixed(w.value, 3) << "× (" << w.where << "), target " << (strict ? "> " : "≥ ")
            << times(target) << ": " << (met ? "met" : "missed") << "\n";
    };
    out << "Targets for our plugins in every format (" << kMainBlock
        << "-frame blocks, frame-rate ratios, the benchmark's settings):\n\n";
    line("fastest peer chain's time ÷ ours", chain, 2.0, false);
    line("each peer's single processor's time ÷ ours", single, 1.0, true);
    out << "\n";
    printFormats(out);
    printRicherChain(out);
}

std::string SummaryReporter::pluginPeersWhy() const {
    std::string missing;
    for (const Absent& a : absent_) {
        // Lists only the peers: one of our own plugins that is absent ends the program in
        // loadSubjects before anything is timed. With two peers missing it reads "not measured
        // (absent: a, b)".
        if (!a.ours && !isFaustPeer(a.name)) missing += (missing.empty() ? "" : ", ") + a.name;
    }
    return "not measured (" + (missing.empty() ? std::string("not run") : "absent: " + missing) + ")";
}

// Our CLAP and VST3 plugins beside our LV2 plugin, which run the same
// processor: the medians of their repetitions, which ran interleaved with
// each other's in the same run, and the target of at most 1.03 times the LV2
// plugin's time in every cell.
void SummaryReporter::printFormats(std::ostream& out) const {
    const char* kFormats[] = {"lv2_gatecomp", "clap_gatecomp", "vst3_gatecomp"};
    std::vector<std::string> present;
    for (const char* name : kFormats) {
        for (const Subject& s : subjects_) {
            // The whole name has to match, so subjects with a configuration suffix stay out and
            // the formats are compared at the same settings.
            if (s.name == name) present.push_back(name);
        }
    }
    // The LV2 plugin is the denominator of every ratio, and the loops over the other formats start
    // at index 1, which relies on it being first.
    if (present.empty() || present.front() != "lv2_gatecomp") return;
    const std::array<Combo, 2> loops{kCombos[0], kCombos[2]};
    out << "Our plugins side by side, " << kMainBlock
        << "-frame blocks: medians of the repetitions in nanoseconds per frame, and each format's median over the LV2"
           " plugin's:\n\n| signal | channels |";
    for (const std::string& name : present) out << " " << name << " |";
    for (std::size_t i = 1; i < present.size(); ++i) out << " " << present[i] << " ÷ lv2 |";
    out << "\n|---|---|";
    // Two fixed columns are already written; n names and n - 1 ratios need 2n - 1 more. With all
    // three formats that is five.
    for (std::size_t i = 1; i < 2 * present.size(); ++i) out << "---|";
    out << "\n";
    Worst worst;
    for (const std::string& signal : kSignals) {
        for (const Combo& k : loops) {
            out << "| " << signal << " | " << (k.channels == 1 ? "mono" : "stereo") << " |";
            const double lv2 = medianNs(caseOf("lv2_gatecomp", k, kMainBlock, signal));
            for (const std::string& name : present) {
                const Case c = caseOf(name, k, kMainBlock, signal);
                const double m = medianNs(c);
                out << " " << (std::isnan(m) ? cell(c) : fixed(m, 2)) << " |";
            }
            for (std::size_t i = 1; i < present.size(); ++i) {
                const double ratio = medianNs(caseOf(present[i], k, kMainBlock, signal)) / lv2;
                worst.offer(ratio, where(present[i] + " ÷ lv2_gatecomp", k, signal));
                out << " " << (std::isnan(ratio) ? std::string("not run") : fixed(ratio, 3)) << " |";
            }
            out << "\n";
        }
    }
    out << "\n- CLAP and VST3 median time ÷ our LV2 plugin's: ";
    // Also reached when the LV2 plugin is the only format present, since then no ratio is offered.
    if (std::isnan(worst.value)) {
        out << "not measured (not run)\n\n";
        return;
    }
    out << "highest " << fixed(worst.value, 3) << "× (" << worst.where << "), target ≤ 1.03×: "
        << (worst.value <= 1.03 ? "met" : "missed") << "\n\n";
}

// Our plugins in both configurations beside the peers' single processors (a
// gate or a compressor alone): the medians of each cell's repetitions, which
// ran interleaved at random with every other cell's in the same run, and for
// ours the fastest single processor's median over ours, per cell. Targets:
// at least 1.1 times that frame rate busy, 1.25 times at defaults, in every
// cell (the three signals, mono and stereo).
void SummaryReporter::printRicherChain(std::ostream& out) const {
    // Peers that do the whole job are in neither list; printLv2 compares ours with those.
    std::vector<const Subject*> own, singles;
    for (const Subject& s : subjects_) {
        if (s.kind == Kind::Lv2Own) own.push_back(&s);
        if (s.kind == Kind::Lv2Peer && !s.wholeJob) singles.push_back(&s);
    }
    if (own.empty()) return;
    const std::array<Combo, 2> loops{kCombos[0], kCombos[2]};
    auto target = [](PluginConfig config) { return config == PluginConfig::Busy ? 1.1 : 1.25; };
    // The fastest single processor's median for the cell, and its name.
    auto fastest = [&](const Combo& k, const std::string& signal, std::string& name) {
        double best = std::numeric_limits<double>::quiet_NaN();
        for (const Subject* peer : singles) {
            const double p = medianNs(caseOf(peer->name, k, kMainBlock, signal));
            // The negated comparison lets the first time in while best is still NaN. A NaN time
            // would pass it as well and wipe out the best so far, hence the separate test. If no
            // peer has a time, best stays NaN and the name stays empty.
            if (!std::isnan(p) && !(p >= best)) {
                best = p;
                name = peer->name;
            }
        }
        return best;
    };
    out << "Richer chain, busy and defaults, against the fastest peer: " << kMainBlock
        << "-frame blocks, medians of the repetitions in nanoseconds per frame, and for ours the fastest single peer"
           " processor's median ÷ ours in the same cell (busy: gate hysteresis 6 dB, hold 50 ms, key high-pass at"
           " 100 Hz and low-pass at 5 kHz on; defaults: the benchmark's settings):\n\n"
        << "| subject | settings | channels |";
    for (const std::string& signal : kSignals) out << " " << signal << " |";
    out << " target | met |\n|---|---|---|---|---|---|---|---|\n";
    for (const Subject* peer : singles) {
        for (const Combo& k : loops) {
            out << "| " << peer->name << " | its own | " << (k.channels == 1 ? "mono" : "stereo") << " |";
            for (const std::string& signal : kSignals) {
                const Case c = caseOf(peer->name, k, kMainBlock, signal);
                const double m = medianNs(c);
                out << " " << (std::isnan(m) ? cell(c) : fixed(m, 2)) << " |";
            }
            out << " n/a (a peer) | n/a |\n";
        }
    }
    // Keyed by configuration, so the lowest ratio is taken over every format of our plugins, while
    // `row` covers one plugin and one channel count for the "met" column. Each guitar ratio goes
    // into both maps.
    std::map<PluginConfig, Worst> lowest, lowestGuitar;
    for (const Subject* s : own) {
        for (const Combo& k : loops) {
            Worst row;
            out << "| " << s->name << " | " << configName(s->config) << " | " << (k.channels == 1 ? "mono" : "stereo")
                << " |";
            for (const std::string& signal : kSignals) {
                const Case c = caseOf(s->name, k, kMainBlock, signal);
                const double m = medianNs(c);
                std::string peerName;
                // The peer is chosen again for each cell, so different signals may be compared
                // with different peers. At 12 ns for the peer and 10 ns for ours the ratio is 1.2,
                // which meets the busy target of 1.1 and misses the 1.25 at defaults.
                const double ratio = fastest(k, signal, peerName) / m;
                const std::string at = where(peerName + " ÷ " + s->name, k, signal);
                row.offer(ratio, "", false);
                lowest[s->config].offer(ratio, at, false);
                if (signal == "guitar") lowestGuitar[s->config].offer(ratio, at, false);
                out << " " << (std::isnan(m) ? cell(c) : fixed(m, 2)) << " ("
                    << (std::isnan(ratio) ? std::string("no peer") : fixed(ratio, 2) + "×") << ") |";
            }
            out << " ≥ " << times(target(s->config)) << " | "
                << (std::isnan(row.value) ? "not measured"
                                          : (row.value >= target(s->config) ? "met" : "missed") +
                                                std::string(" (lowest ") + fixed(row.value, 3) + "×)")
                << " |\n";
        }
    }
    out << "\nTargets for our plugins in every format against the fastest peer's single processor (" << kMainBlock
        << "-frame blocks, medians, frame-rate ratios):\n\n";
    for (PluginConfig config : kPluginConfigs) {
        // Indexing creates an empty Worst for a configuration that had no subject; its NaN leads
        // to the "not measured" line below.
        const Worst& w = lowest[config];
        out << "- " << configName(config) << ": ";
        if (std::isnan(w.value)) {
            out << pluginPeersWhy() << "\n";
            continue;
        }
        const bool met = w.value >= target(config);
        out << "lowest " << fixed(w.value, 3) << "× (" << w.where << "), target ≥ " << times(target(config)) << ": "
            << (met ? "met" : "missed");
        // Tells how close a miss is: a lowest ratio of 1.2 against 1.25 prints as 0.960 of the
        // target.
        if (!met) out << ", " << fixed(w.value / target(config), 3) << " of the target";
        // The take a guitarist plays, on its own.
        const Worst& g = lowestGuitar[config];
        // The overall lowest includes the guitar cells, so this figure is never below it: it may
        // be met where the overall target is missed, but not the reverse.
        if (!std::isnan(g.value)) {
            out << "; the guitar take alone: lowest " << fixed(g.value, 3) << "× (" << g.where << "): "
                << (g.value >= target(config) ? "met" : "missed");
        }
        out << "\n";
    }
    out << "\n";
}

}  // namespace gcbench
