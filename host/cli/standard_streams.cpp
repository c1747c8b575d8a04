/*
 * Drains standard input into a nameless temporary file and sends such a file to standard output.
 * Calls interrupted by a signal are repeated and partial transfers continued, while real failures
 * leave as exceptions that carry the system's error text. The descriptors handed out belong to the
 * caller, who must close them.
 */
#include "standard_streams.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli_error.h"

namespace gatecomp::cli {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

// A write may take fewer bytes than offered, usual on a pipe, so the loop moves on by what was
// taken. Callers report errno after a false result and must read it before any other call.
bool writeAll(int fd, const char* data, std::size_t bytes) {
    while (bytes > 0) {
        const ssize_t n = ::write(fd, data, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void outputFailed() {
    // errno must still be that of the failed write. EPIPE arrives here as an error only because
    // copyToStandardOutput ignores SIGPIPE first.
    if (errno == EPIPE) {
        throw RunError(
            "standard output was closed before all of the audio was written (the program reading it stopped "
            "early); nothing more was sent");
    }
    throw RunError(std::string("cannot write to standard output: ") + std::strerror(errno));
}

}  // namespace

int anonymousFile() {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    if (!dir || !*dir) dir = "/tmp";
    int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // No O_TMPFILE here: a named file, removed at once.
    std::string pattern = std::string(dir) + "/gatecomp-XXXXXX";
    // mkostemp overwrites the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw RunError("cannot make a temporary file in " + std::string(dir) + ": " + std::strerror(errno));
    // The open descriptor keeps the data alive after the name is gone.
    unlink(name.data());
    return fd;
}

int spoolStandardInput() {
    if (isatty(STDIN_FILENO)) {
        throw UsageError("standard input is a terminal; give - only when audio comes through a pipe or a redirect");
    }
    const int fd = anonymousFile();
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may overwrite errno.
            const int error = errno;
            close(fd);
            throw RunError(std::string("cannot read standard input: ") + std::strerror(error));
        }
        if (n == 0) break;
        if (!writeAll(fd, buffer.data(), static_cast<std::size_t>(n))) {
            const int error = errno;
            close(fd);
            throw RunError(std::string("cannot keep standard input in a temporary file: ") + std::strerror(error));
        }
    }
    return fd;
}

void checkStandardOutput() {
    if (isatty(STDOUT_FILENO)) {
        throw UsageError("standard output is a terminal; send the audio to a file or a pipe (... - > out.wav)");
    }
}

void copyToStandardOutput(int fd) {
    // A reader that stops early must give an error here, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    struct stat st {};
    if (fstat(fd, &st) != 0) throw RunError(std::string("cannot read the temporary file: ") + std::strerror(errno));
    off_t offset = 0;
    while (offset < st.st_size) {
        // sendfile advances offset itself and leaves the descriptor's own position alone, so the
        // loop below can resume exactly where this one stops.
        const ssize_t n = sendfile(STDOUT_FILENO, fd, &offset, static_cast<std::size_t>(st.st_size - offset));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (n < 0 && (errno == EINVAL || errno == ENOSYS))) break;  // copy by hand below
        if (n < 0) outputFailed();
    }
    std::vector<char> buffer(kChunk);
    while (offset < st.st_size) {
        // pread takes an explicit offset, so it does not matter where earlier writes left the
        // descriptor's position.
        const ssize_t n = pread(fd, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw RunError(std::string("cannot read the temporary file: ") + std::strerror(errno));
        if (!writeAll(STDOUT_FILENO, buffer.data(), static_cast<std::size_t>(n))) outputFailed();
        offset += n;
    }
}

}  // namespace gatecomp::cli
