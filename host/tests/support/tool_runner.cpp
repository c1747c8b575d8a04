/*
 * Starts the tool or a shell script as a child process and collects its exit code and output. The
 * run* functions differ in what they execute and in whether stderr is a pipe or a pseudo-terminal;
 * all hand both ends of that channel to the shared helper, which closes them. That helper forks,
 * reads both streams side by side so that neither can fill up and stall the child, then reaps it.
 * startTool captures nothing and leaves the reaping to waitForTool.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace hosttest {

namespace {

std::vector<std::string> commandLine(const std::vector<std::string>& args) {
    std::vector<std::string> argv{GATECOMP_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// Death by a signal maps to 128 plus its number, as shells report it: signal 9 gives 137.
int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Reads once per call, after poll has reported the descriptor; an interrupted read leaves the
// stream open for the next round.
void drain(int fd, std::string& into, bool& open) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        open = false;  // end of file, or EIO once a terminal's other side is closed
    }
}

// The null-terminated argument vector execv takes, over `argv`'s strings.
std::vector<char*> execArguments(std::vector<std::string>& argv) {
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    return cargs;
}

// Runs the tool with stdout on a pipe and stderr on `errChild` (read back
// through `errParent`).
ToolResult run(std::vector<std::string> argv, const std::string& workDir, int errParent, int errChild) {
    int outPipe[2];
    if (pipe(outPipe) != 0) throw std::runtime_error("pipe failed");
    // Built before the fork; the pointers refer to `argv`'s strings, which must stay unchanged
    // until execv.
    std::vector<char*> cargs = execArguments(argv);

    const pid_t pid = fork();
    if (pid == 0) {
        // _exit skips the parent's exit handlers and buffered output copied by fork. 125 means the
        // directory change failed, 126 that execv did.
        if (chdir(workDir.c_str()) != 0) _exit(125);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errChild, STDERR_FILENO);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        execv(cargs[0], cargs.data());
        _exit(126);
    }
    // The parent must drop its copies of the child's ends, or end of file would never arrive.
    close(outPipe[1]);
    close(errChild);

    ToolResult result;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errParent, POLLIN, 0}};
        // A minute without an event, or a poll error, ends the reading with what has been
        // collected so far.
        if (poll(fds, 2, 60000) <= 0) break;
        // A hang-up can arrive without POLLIN, and only a read then reveals the end of the stream.
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) drain(outPipe[0], result.out, outOpen);
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) drain(errParent, result.err, errOpen);
        if (!outOpen) fds[0].fd = -1;
    }
    // Closed before the wait, so a child still writing gets an error or signal instead of blocking
    // on a full pipe.
    close(outPipe[0]);
    close(errParent);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = exitCodeOf(status);
    return result;
}

}  // namespace

// Returns while the tool runs; pass the result to waitForTool once, to reap the child.
int startTool(const std::vector<std::string>& args, const std::string& workDir) {
    std::vector<std::string> argv = commandLine(args);
    std::vector<char*> cargs = execArguments(argv);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workDir.c_str()) != 0) _exit(125);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execv(cargs[0], cargs.data());
        _exit(126);
    }
    return pid;
}

int waitForTool(int pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return exitCodeOf(status);
}

ToolResult runTool(const std::vector<std::string>& args, const std::string& workDir) {
    int errPipe[2];
    if (pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    return run(commandLine(args), workDir, errPipe[0], errPipe[1]);
}

ToolResult runShell(const std::string& script, const std::string& workDir) {
    int errPipe[2];
    if (pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    // After `-c script`, "sh" becomes $0 and the tool's path $1, so scripts call the tool as "$1".
    return run({"/bin/sh", "-c", script, "sh", GATECOMP_TOOL}, workDir, errPipe[0], errPipe[1]);
}

// Only stderr is the terminal; stdout remains a pipe, so the two stay separate.
ToolResult runToolWithTerminal(const std::vector<std::string>& args, const std::string& workDir) {
    // O_NOCTTY keeps the terminal from becoming the test process's controlling one.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // The other side can be opened only after grantpt and unlockpt have succeeded.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) throw std::runtime_error("cannot open the pseudo-terminal");
    return run(commandLine(args), workDir, master, slave);
}

}  // namespace hosttest
