// libsndfile's file access through a large buffer: the library reads and
// writes files in pieces of a few kilobytes, one system call each; through
// this class it reads and writes them in pieces of a megabyte. The file
// descriptor must be seekable (standard input and output go through
// temporary files, see standard_streams.h).
#pragma once

#include <sndfile.h>

#include <vector>

namespace gatecomp::cli {

class BufferedFile {
public:
    static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

    // Does not take ownership of `fd`.
    explicit BufferedFile(int fd);
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    // Opens the file through this buffer (sf_open_virtual). For reading, the
    // audio file starts after any ID3v2 tags in front of it (leading_tag.h).
    SNDFILE* open(int mode, SF_INFO* info);

    // Writes out what is buffered; false (with errno of the failure in
    // error()) when the system refused a write.
    bool flush();
    // The errno of the first failed read or write, 0 if none.
    int error() const { return error_; }

private:
    static SF_VIRTUAL_IO callbacks_;

    sf_count_t length();
    sf_count_t seek(sf_count_t offset, int whence);
    sf_count_t read(void* to, sf_count_t bytes);
    sf_count_t write(const void* from, sf_count_t bytes);
    sf_count_t tell() const { return position_; }

    int fd_;
    sf_count_t origin_ = 0;  // file offset where the audio file starts
    std::vector<char> buffer_;
    // Offsets below are the audio file's own, counted from origin_.
    sf_count_t bufferStart_ = 0;  // offset of buffer_[0]
    sf_count_t bufferBytes_ = 0;  // bytes read into the buffer, or written to it
    bool dirty_ = false;          // the buffer holds written bytes not yet in the file
    sf_count_t position_ = 0;
    sf_count_t writtenEnd_ = 0;   // end of everything written, buffered or not
    int error_ = 0;
};

}  // namespace gatecomp::cli
