// An output file that appears only when it is complete: the data goes to a
// temporary file beside the final one, which commit() renames into place.
// Until then the final path is untouched; a pending file that is destroyed
// without commit() is removed, so a failed run leaves nothing behind.
#pragma once

#include <string>

namespace gatecomp::cli {

class PendingFile {
public:
    // Creates the temporary file in the directory of `finalPath`; throws
    // RunError when that is not possible.
    explicit PendingFile(std::string finalPath);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    int fd() const { return fd_; }
    const std::string& finalPath() const { return finalPath_; }

    // Flushes the file to disk, closes it and renames it to the final path.
    void commit();

private:
    std::string finalPath_;
    std::string tempPath_;
    int fd_ = -1;
    bool committed_ = false;
};

// True when both paths exist and name the same file (also through links).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace gatecomp::cli
