/*
 * Writes an output through a temporary file in the directory of its destination and renames it
 * over the destination at commit, so the final name never shows a half-written file. The
 * constructor resolves links, refuses what cannot be replaced and opens the descriptor; the caller
 * writes to fd() and then calls commit(). Destruction without a commit discards the data. An empty
 * tempPath_ means the data has no name yet, and both commit() and the destructor go by that. The
 * temporary shares the directory because rename() cannot cross file systems.
 */
#include "pending_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <vector>

#include "cli_error.h"
#include "standard_streams.h"

namespace gatecomp::cli {

namespace {

// temporaryName() puts the process ID right after this marker and removeStaleTemporaries() reads
// it there, so the two must change together.
constexpr const char* kTempMarker = ".gatecomp-";
constexpr int kMaxLinks = 40;
constexpr std::time_t kStaleSeconds = 60;

// "a/b.wav" gives "a", "/b.wav" gives "/" and "b.wav" gives ".", so the result can always be
// opened as a directory name.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a newly created file gets (0666 less the umask).
mode_t newFileMode() {
    // The umask can be read only by setting it, hence the second call that puts it back. A umask
    // of 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::string systemError() { return std::strerror(errno); }

// Follows symbolic links from `path` to the name of what they lead to (which
// need not exist yet).
std::string followLinks(const std::string& given, const std::string& path, int depth = 0) {
    struct stat st {};
    // lstat() looks at the link itself. A name that does not exist ends the walk too, so a
    // dangling link yields the missing file it points to.
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (depth == kMaxLinks) throw RunError("cannot write " + given + ": too many levels of symbolic links");
    std::vector<char> text(4096);
    const ssize_t n = readlink(path.c_str(), text.data(), text.size() - 1);
    if (n < 0) throw RunError("cannot write " + given + ": " + systemError());
    std::string next(text.data(), static_cast<std::size_t>(n));
    // A relative link counts from the directory that holds it, not from the working directory:
    // "out/a.wav" pointing to "b.wav" leads to "out/b.wav".
    if (next.empty() || next[0] != '/') next = directoryOf(path) + "/" + next;
    return followLinks(given, next, depth + 1);
}

// "/proc/self/fd/N": the name under which an open file can be linked.
std::string procName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string temporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    // The process ID separates processes, and counter, clock and address vary the salt between
    // calls. Uniqueness is still not assumed: the callers try again on EEXIST.
    const unsigned salt = static_cast<unsigned>(std::time(nullptr)) ^ (++counter * 2654435761u) ^
                          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&target));
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%ld-%08x", static_cast<long>(getpid()), salt);
    return directoryOf(target) + "/." + fileNameOf(target) + kTempMarker + suffix;
}

}  // namespace

PendingFile::PendingFile(std::string finalPath) : finalPath_(std::move(finalPath)) {
    if (finalPath_ == kStandardStream) {
        toStandardOutput_ = true;
        fd_ = anonymousFile();
        return;
    }
    target_ = followLinks(finalPath_, finalPath_);
    struct stat st {};
    // A failing stat() is no error here: the target may simply not exist yet, and other troubles
    // come up when the file is opened.
    if (stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw RunError("cannot write " + finalPath_ + ": it is a directory");
        if (!S_ISREG(st.st_mode)) {
            const std::string what = target_ == finalPath_ ? "it is" : "it is a link to " + target_ + ", which is";
            throw RunError("cannot write " + finalPath_ + ": " + what +
                           " not a regular file (a device, pipe or socket); gatecomp writes files only: give the "
                           "name of a file, or - for standard output");
        }
    }
    const std::string directory = directoryOf(target_);
    {
        // Once per directory and run: a batch writes many files into one.
        static std::mutex lock;
        static std::set<std::string> cleaned;
        const std::lock_guard<std::mutex> guard(lock);
        // insert() reports true only for a directory not seen before. The lock guards the set and
        // is held during the cleaning as well.
        if (cleaned.insert(directory).second) removeStaleTemporaries(directory);
    }
    fd_ = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    // These errors mean that the file system or kernel does not offer O_TMPFILE, so a named file
    // takes its place. Others, such as a missing directory or permission, are reported below.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        createNamed();
        return;
    }
    if (fd_ < 0 && errno == ENOENT) {
        // The directory to write into is missing: name it, and what leads there.
        const std::string via = target_ == finalPath_ ? "" : "it is a symbolic link to " + target_ + ", and ";
        throw RunError("cannot write " + finalPath_ + ": " + via + "there is no directory " + directory +
                       "; create it first (with -o DIR gatecomp creates the output directory)");
    }
    if (fd_ < 0) throw RunError("cannot write " + finalPath_ + ": " + systemError());
}

void PendingFile::createNamed() {
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const std::string name = temporaryName(target_);
        // O_EXCL fails on a name that exists, even as a symbolic link, so no other file is opened
        // by accident. The file stays private (0600) until fchmod() below.
        fd_ = open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0) tempPath_ = name;
        else if (errno != EEXIST) break;
    }
    if (fd_ < 0) throw RunError("cannot write " + finalPath_ + ": " + systemError());
    fchmod(fd_, newFileMode());
}

PendingFile::~PendingFile() {
    if (committed_) return;
    // A nameless file vanishes with its last descriptor; a named one has to be unlinked as well.
    if (fd_ >= 0) close(fd_);
    if (!tempPath_.empty()) unlink(tempPath_.c_str());
}

void PendingFile::commit() {
    if (toStandardOutput_) {
        copyToStandardOutput(fd_);
        close(fd_);
        fd_ = -1;
        committed_ = true;
        return;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete contents. EINVAL only says that this kind of file cannot be synced.
    if (fsync(fd_) != 0 && errno != EINVAL) throw RunError("cannot write " + finalPath_ + ": " + systemError());
    if (tempPath_.empty()) {
        // Give the nameless file a temporary name, then move it into place.
        for (int attempt = 0; attempt < 100 && tempPath_.empty(); ++attempt) {
            const std::string name = temporaryName(target_);
            // linkat() cannot replace an existing name, hence the detour over a temporary one. The
            // /proc entry is a symbolic link and needs AT_SYMLINK_FOLLOW; the second form works
            // without /proc but needs a privilege.
            if (linkat(AT_FDCWD, procName(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
                tempPath_ = name;
            } else if (errno != EEXIST) {
                throw RunError("cannot write " + finalPath_ + ": " + systemError());
            }
        }
        if (tempPath_.empty()) throw RunError("cannot write " + finalPath_ + ": no free temporary name");
        fchmod(fd_, newFileMode());
    }
    // close() can still report a write error. fd_ is cleared before the check so that the
    // destructor does not close it again, while tempPath_ still lets it remove the file.
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) throw RunError("cannot write " + finalPath_ + ": " + systemError());
    if (rename(tempPath_.c_str(), target_.c_str()) != 0) {
        throw RunError("cannot write " + finalPath_ + ": " + systemError());
    }
    committed_ = true;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    // An inode number is unique only within its device, so both must match.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void removeStaleTemporaries(const std::string& directory) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The last marker counts, since NAME may itself contain the same text.
        const std::size_t marker = name.rfind(kTempMarker);
        if (name.empty() || name[0] != '.' || marker == std::string::npos) continue;
        // ".NAME.gatecomp-PID-SALT"
        const std::string rest = name.substr(marker + std::strlen(kTempMarker));
        char* end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        if (pid <= 0 || !end || *end != '-') continue;
        // Signal 0 delivers nothing and only tests for the process. ESRCH alone proves that it is
        // gone; EPERM means it runs under another user.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running (or not ours)
        const std::string path = directory + "/" + name;
        struct stat st {};
        // A file changed 59 seconds ago stays, one of 60 seconds goes. lstat() keeps a symbolic
        // link of such a name from being followed.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || now - st.st_mtime < kStaleSeconds) continue;
        unlink(path.c_str());
    }
    closedir(dir);
}

}  // namespace gatecomp::cli
