/*
 * Expands the given inputs into a list of input and output pairs, then works through that list on
 * several threads. collectBatch runs first and alone: it walks directories, derives output names
 * and refuses the whole batch if two names collide, so that no two workers write the same file. In
 * runBatch the workers draw indices from one atomic counter and process their files without a
 * lock; a mutex then covers the counts, the failure list and the terminal output. A failed file
 * becomes an outcome rather than ending its thread, and the exit code is decided after all threads
 * have joined.
 */
#include "batch_run.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "audio_format.h"
#include "cli_error.h"
#include "interrupt.h"
#include "standard_streams.h"

namespace gatecomp::cli {

namespace fs = std::filesystem;

namespace {

// Looks at the last path component only, and is asked only about entries found in a walk; a dotted
// directory given by name is still walked.
bool hidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

// `relative` keeps its subdirectories: "a/kick.mp3" with "out" and container 0 becomes
// "out/a/kick.flac", while "a/kick.WAV" keeps its name and its spelling. The choice rests on the
// extension, as no file is opened here.
std::string outputName(const fs::path& relative, const std::string& outputDir, int container) {
    fs::path name = relative;
    // Without --format each output keeps its input's container, except that
    // a lossy input (MP3, Vorbis, Opus) is written without a further loss,
    // as FLAC.
    const std::optional<int> own = formatOfExtension(relative.string());
    if (container == 0 && own && isLossy(*own)) container = kLosslessForLossy;
    if (container != 0) name.replace_extension(extensionOf(container));
    // Normalizing gives equal paths equal text, which the duplicate check in collectBatch relies
    // on.
    return (fs::path(outputDir) / name).lexically_normal().string();
}

// One line on standard error, redrawn as files finish; shown only on a
// terminal.
class BatchProgress {
public:
    BatchProgress(std::size_t total, bool allowed) : total_(total), shown_(allowed && isatty(STDERR_FILENO)) {}

    // Called with the lock held: erases the line before other output.
    void erase() {
        // Carriage return, then the terminal sequence that clears to the end of the line. `drawn_`
        // is set only after a line was shown, so redirected output never receives these codes.
        if (drawn_) std::fputs("\r\033[K", stderr);
        drawn_ = false;
    }
    void draw(std::size_t done, std::size_t failed) {
        if (!shown_) return;
        std::fprintf(stderr, "\rprocessing: %zu of %zu files done", done, total_);
        if (failed > 0) std::fprintf(stderr, ", %zu failed", failed);
        std::fflush(stderr);
        drawn_ = true;
    }

private:
    std::size_t total_;
    bool shown_;
    bool drawn_ = false;
};

}  // namespace

std::vector<BatchFile> collectBatch(const std::vector<std::string>& inputs, const std::string& outputDir,
                                    int container, std::vector<std::string>& problems) {
    std::vector<BatchFile> files;
    std::error_code ec;
    // weakly_canonical accepts a path whose last parts do not exist yet, as is usual for an output
    // directory before the first run.
    const fs::path outDir = fs::weakly_canonical(outputDir, ec);
    for (const std::string& input : inputs) {
        if (input == kStandardStream) {
            throw UsageError("- (standard input) works in the IN OUT form only, not with -o DIR");
        }
        if (!fs::is_directory(input, ec)) {
            // A file given by name: the run reports it if it is missing or not audio.
            files.push_back({input, outputName(fs::path(input).filename(), outputDir, container)});
            continue;
        }
        std::vector<fs::path> found;
        fs::recursive_directory_iterator walk(input, fs::directory_options::skip_permission_denied, ec);
        if (ec) {
            problems.push_back("cannot read the directory " + input + ": " + ec.message());
            continue;
        }
        for (auto it = walk; it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::path& path = it->path();
            if (hidden(path)) {
                // `continue` alone would skip only the entry itself; the iterator would still
                // descend into the hidden directory on its next step.
                if (it->is_directory(ec)) it.disable_recursion_pending();
                continue;
            }
            if (it->is_directory(ec)) {
                // Compares the directories themselves rather than their spelling, so with an
                // output directory inside the input, results of an earlier run are not taken as
                // new inputs.
                if (fs::equivalent(path, outDir, ec)) it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file(ec) && formatOfExtension(path.string())) found.push_back(path);
        }
        if (found.empty()) {
            problems.push_back(input + " holds no audio files (gatecomp looks for the extensions " + formatNames() +
                               ")");
            continue;
        }
        // Directory iteration has no specified order; sorting makes the job list the same on each
        // run.
        std::sort(found.begin(), found.end());
        for (const fs::path& path : found) {
            // Works on the text alone, which suffices because walked paths start with `input`:
            // "songs/a/kick.wav" under "songs" gives "a/kick.wav".
            files.push_back({path.string(), outputName(path.lexically_relative(input), outputDir, container)});
        }
    }
    // Maps each output to the first input that claimed it. Without --format, "kick.mp3" and
    // "kick.flac" in one directory collide, since both would become "kick.flac"; so does one file
    // given twice.
    std::map<std::string, std::string> seen;
    for (const BatchFile& f : files) {
        const auto [it, fresh] = seen.emplace(f.output, f.input);
        if (!fresh) {
            throw UsageError(it->second + " and " + f.input + " would both be written to " + f.output +
                             "; give them separately, or their directory");
        }
    }
    return files;
}

int runBatch(const std::vector<BatchFile>& files, std::vector<std::string> problems, const ProcessJob& common,
             const ChosenBuild& deliverable, int jobs) {
    std::mutex lock;
    BatchProgress progress(files.size(), common.run.progress);
    for (const std::string& problem : problems) std::fprintf(stderr, "gatecomp: %s\n", problem.c_str());
    std::atomic<std::size_t> next{0};
    // Inputs that yielded no file count as failures from the start, so the batch ends with an
    // error code even if each listed file is written.
    std::size_t done = 0, failed = problems.size();
    std::vector<std::string> failures;
    bool interrupted = false;

    const auto work = [&] {
        for (;;) {
            if (interruptRequested()) return;
            // The atomic increment hands each index to one worker only, without taking the lock.
            const std::size_t i = next++;
            if (i >= files.size()) return;
            ProcessJob job = common;
            job.input = files[i].input;
            job.output = files[i].output;
            // The batch draws its own line, and progress from several jobs at once would overwrite
            // it.
            job.run.progress = false;
            JobOutcome outcome;
            try {
                std::error_code ec;
                const fs::path parent = fs::path(job.output).parent_path();
                // A directory that already exists is no error, so workers may create the same
                // parent at the same time.
                if (!parent.empty()) fs::create_directories(parent, ec);
                if (ec) throw RunError("cannot create the directory " + parent.string() + ": " + ec.message());
                outcome = runProcessJob(job, deliverable);
            } catch (const CliError& e) {
                outcome = {false, e.exitCode(), e.what(), "", ""};
            } catch (const kit::SettingsError& e) {
                outcome = {false, kExitUsageError, job.input + ": " + e.what(), "", ""};
            } catch (const std::exception& e) {
                // The last handler matters for the pool: an exception leaving a thread's function
                // would terminate the whole program.
                outcome = {false, kExitRunError, job.input + ": " + e.what(), "", ""};
            }
            // Held to the end of the iteration, so the erased line, the message and the redrawn
            // line stay together. The processing above runs outside it, which is what lets files
            // run in parallel.
            const std::lock_guard<std::mutex> guard(lock);
            progress.erase();
            // An interrupted file counts neither as done nor as failed.
            if (outcome.exitCode == kExitInterrupted) {
                interrupted = true;
            } else if (!outcome.ok) {
                ++failed;
                failures.push_back(job.input);
                std::fprintf(stderr, "gatecomp: %s\n", outcome.message.c_str());
            } else {
                ++done;
                printOutcome(job, outcome);
                // Flushed before the progress line is drawn on the other stream, so the two appear
                // in order on a terminal.
                std::fflush(stdout);
            }
            progress.draw(done, failed);
        }
    };
    // Between one thread and one per file: 8 jobs for 3 files give 3 threads, and 0 jobs give 1.
    // The inner max keeps the upper bound at 1 for an empty list, as std::clamp requires bounds in
    // order.
    const std::size_t threads = std::clamp<std::size_t>(static_cast<std::size_t>(jobs), 1, std::max<std::size_t>(files.size(), 1));
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread is a worker too; with one job no thread is started.
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    progress.erase();

    // Comes before the failure check, so an interrupted batch reports the interruption even if
    // files also failed. `done` is read without the lock, which is sound only after the joins.
    if (interrupted || interruptRequested()) {
        std::fprintf(stderr, "gatecomp: interrupted; %zu of %zu files were written, the others not\n", done,
                     files.size());
        return kExitInterrupted;
    }
    if (failed > 0) {
        // Both numbers include the inputs without files: 10 files of which 2 fail, plus 1 such
        // input, read "3 of 11". The names that follow are those of the 2 files, as the other
        // input was reported at the start.
        std::fprintf(stderr, "gatecomp: %zu of %zu inputs failed", failed, files.size() + problems.size());
        if (!failures.empty()) {
            std::fprintf(stderr, ":");
            for (const std::string& f : failures) std::fprintf(stderr, " %s", f.c_str());
        }
        std::fprintf(stderr, "; the others were written\n");
        return kExitRunError;
    }
    return 0;
}

}  // namespace gatecomp::cli
