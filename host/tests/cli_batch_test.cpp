// A batch's -j N: N files are in work at once. The proof does not time the
// run: the first inputs of the batch are named pipes, whose open waits until
// a writer comes, and the test opens no writer until the last input, a real
// take, has been written out. A batch that works on fewer files at once
// than -j says waits at a pipe and never gets to the take, however fast or
// loaded the machine. (The pipes themselves are then refused, as the tool
// reads regular files only.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "direct_call.h"
#include "gatecomp/host_kit.h"
#include "support/audio_files.h"
#include "support/scratch_dir.h"

namespace kit = gatecomp::kit;
using namespace hosttest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 48000;
// How long the test waits for what a working batch does at once: only a
// batch that fails the test waits this long.
constexpr auto kPatience = std::chrono::seconds(60);

// The tool started in `workDir`, standard error into a file there.
class RunningTool {
public:
    RunningTool(std::vector<std::string> args, const std::string& workDir, const std::string& errFile) {
        args.insert(args.begin(), GATECOMP_TOOL);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            const int devNull = open("/dev/null", O_RDWR);
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (chdir(workDir.c_str()) != 0 || devNull < 0 || err < 0) _exit(125);
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(126);
        }
    }
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;
    // A tool still running at the end of the test is killed.
    ~RunningTool() {
        if (pid_ > 0 && exitCode_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The exit code, or -1 when the tool has not ended within the patience.
    int wait() {
        const auto deadline = Clock::now() + kPatience;
        while (exitCode_ < 0 && Clock::now() < deadline) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return exitCode_;
    }

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

// Lets the tool's opens of pipes go on, in whatever order the tool comes to
// them: opens each for writing once a reader waits there (an open for
// writing that does not wait fails until then), and closes it again. The
// pipes that no reader came to within the patience are returned.
std::vector<std::string> release(std::vector<std::string> pipes) {
    const auto deadline = Clock::now() + kPatience;
    while (!pipes.empty() && Clock::now() < deadline) {
        std::erase_if(pipes, [](const std::string& pipe) {
            const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) return false;
            close(fd);
            return true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pipes;
}

// Waits up to `patience` for a file to appear.
bool appears(const std::string& path, Clock::duration patience) {
    const auto deadline = Clock::now() + patience;
    while (!exists(path)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(BatchJobs, FilesInWorkAtOnce) {
    const unsigned cores = std::thread::hardware_concurrency();
    struct Case {
        const char* what;
        int jobs;  // 0: no -j (as many as the processors)
        int held;  // pipes before the take
        bool takeWhileHeld;
    };
    std::vector<Case> cases = {
        {"-j 2, one file held", 2, 1, true},
        {"-j 4, three files held", 4, 3, true},
        {"-j 2, two files held", 2, 2, false},
    };
    if (cores >= 2) cases.push_back({"without -j, one file fewer than the processors held", 0,
                                     static_cast<int>(std::min(cores, 5u)) - 1, true});
    const std::vector<float> take = makeTake(9600, 1, kRate);
    kit::Settings settings;
    settings.sampleRate = kRate;
    const std::vector<std::int16_t> expected = processDirectly(suitedDeliverablePath(), settings, 1, toInt16(take));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        std::vector<std::string> args{"process"}, pipes;
        for (int i = 0; i < c.held; ++i) {
            const std::string name = "held" + std::to_string(i) + ".wav";
            ASSERT_EQ(mkfifo((dir / name).c_str(), 0644), 0);
            pipes.push_back(name);
            args.push_back(name);
        }
        writeFile(dir / "take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, toInt16(take));
        args.push_back("take.wav");
        for (const char* a : {"-o", "out", "--preset", "library", "--no-progress"}) args.push_back(a);
        if (c.jobs > 0) {
            args.push_back("-j");
            args.push_back(std::to_string(c.jobs));
        }
        RunningTool tool(args, dir.path(), dir / "err.txt");

        // A batch that fails waits here for the whole patience; one that
        // works must not write the take while every job waits at a pipe, and
        // so is given only a moment to do it wrongly.
        const bool written = appears(dir / "out/take.wav", c.takeWhileHeld ? Clock::duration(kPatience)
                                                                            : std::chrono::milliseconds(500));
        EXPECT_EQ(written, c.takeWhileHeld) << "the take was " << (written ? "" : "not ") << "written while "
                                            << c.held << " of the batch's files waited";
        std::vector<std::string> paths;
        for (const std::string& p : pipes) paths.push_back(dir / p);
        for (const std::string& p : release(paths)) ADD_FAILURE() << "the tool never opened " << p;
        ASSERT_EQ(tool.wait(), 1) << "the tool did not end";
        const std::string err = readBytes(dir / "err.txt");
        for (const std::string& p : pipes) {
            EXPECT_NE(err.find("cannot read " + p + ": not a regular file"), std::string::npos) << err;
        }
        EXPECT_NE(err.find(std::to_string(c.held) + " of " + std::to_string(c.held + 1) + " inputs failed"),
                  std::string::npos)
            << err;
        EXPECT_EQ(readInt16(dir / "out/take.wav"), expected);
    }
}

}  // namespace
