// An output file that appears only when it is complete. The data goes to a
// file without a name (O_TMPFILE) in the directory of the final one, which
// commit() links in under a temporary name and renames into place; until
// then the final path is untouched, and a run that fails, is interrupted or
// is killed leaves nothing behind. Where the file system has no O_TMPFILE,
// the file is created as ".NAME.gatecomp-PID-XXXXXX" and removed when the run
// fails; one left by a killed run is removed by the next run that writes
// into the same directory.
//
// An output name that is a symbolic link is written through: the link stays,
// and the file it points to is replaced (atomically, as any output). A link
// to something that is not a regular file (a device such as /dev/full, a
// pipe) is refused, as is such a file named directly.
//
// "-" is standard output: the data goes to an anonymous temporary file, and
// commit() copies it out.
#pragma once

#include <string>

namespace gatecomp::cli {

class PendingFile {
public:
    // Throws RunError when the file cannot be created.
    explicit PendingFile(std::string finalPath);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    int fd() const { return fd_; }
    // The name as given (for messages).
    const std::string& finalPath() const { return finalPath_; }

    // Flushes the file to disk, closes it and moves it to the final path.
    void commit();

private:
    void createNamed();

    std::string finalPath_;
    std::string target_;    // the file that is replaced: finalPath_, or where its links lead
    std::string tempPath_;  // the named temporary file, if any
    bool toStandardOutput_ = false;
    int fd_ = -1;
    bool committed_ = false;
};

// True when both paths exist and name the same file (also through links).
bool sameFile(const std::string& a, const std::string& b);

// Removes the temporary files that killed runs left in `directory`: those
// whose process no longer runs and that have not changed for a minute.
void removeStaleTemporaries(const std::string& directory);

}  // namespace gatecomp::cli
