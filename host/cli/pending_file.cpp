#include "pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli_error.h"

namespace gatecomp::cli {

namespace {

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
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::string systemError() { return std::strerror(errno); }

}  // namespace

PendingFile::PendingFile(std::string finalPath) : finalPath_(std::move(finalPath)) {
    struct stat st {};
    if (stat(finalPath_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        throw RunError("cannot write " + finalPath_ + ": it is a directory");
    }
    std::string pattern = directoryOf(finalPath_) + "/." + fileNameOf(finalPath_) + ".gatecomp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) throw RunError("cannot write " + finalPath_ + ": " + systemError());
    tempPath_ = name.data();
    fchmod(fd_, newFileMode());
}

PendingFile::~PendingFile() {
    if (committed_) return;
    if (fd_ >= 0) close(fd_);
    unlink(tempPath_.c_str());
}

void PendingFile::commit() {
    if (fsync(fd_) != 0 && errno != EINVAL) throw RunError("cannot write " + finalPath_ + ": " + systemError());
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) throw RunError("cannot write " + finalPath_ + ": " + systemError());
    if (rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
        throw RunError("cannot write " + finalPath_ + ": " + systemError());
    }
    committed_ = true;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace gatecomp::cli
