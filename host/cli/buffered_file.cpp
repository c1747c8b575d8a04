/*
 * Serves libsndfile's virtual I/O callbacks from one buffer that holds either bytes read ahead or
 * bytes waiting to be written; dirty_ tells which. open hands this object to the library as
 * callback data, so it must stay at its address while the SNDFILE is in use. A seek only moves
 * position_, and the next read or write finds out whether the buffer still fits that place.
 * Pending bytes go to the file when the buffer fills, when a write lands elsewhere or when a read
 * follows, so the last ones need a call to flush.
 */
#include "buffered_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "leading_tag.h"

namespace gatecomp::cli {

namespace {

BufferedFile* self(void* data) { return static_cast<BufferedFile*>(data); }

bool writeAll(int fd, const char* data, sf_count_t bytes, sf_count_t offset) {
    while (bytes > 0) {
        const ssize_t n = pwrite(fd, data, static_cast<std::size_t>(bytes), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero count sets no errno, so EIO stands in; otherwise flush could record 0, which
            // means no error.
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        bytes -= n;
        offset += n;
    }
    return true;
}

// Reads up to `bytes` at `offset`; the count read, -1 on failure.
sf_count_t readSome(int fd, char* to, sf_count_t bytes, sf_count_t offset) {
    sf_count_t got = 0;
    while (got < bytes) {
        const ssize_t n = pread(fd, to + got, static_cast<std::size_t>(bytes - got), offset + got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // End of file is no failure: the caller gets the shorter count.
        if (n == 0) break;
        got += n;
    }
    return got;
}

}  // namespace

SF_VIRTUAL_IO BufferedFile::callbacks_ = {
    [](void* d) { return self(d)->length(); },
    [](sf_count_t offset, int whence, void* d) { return self(d)->seek(offset, whence); },
    [](void* to, sf_count_t bytes, void* d) { return self(d)->read(to, bytes); },
    [](const void* from, sf_count_t bytes, void* d) { return self(d)->write(from, bytes); },
    [](void* d) { return self(d)->tell(); },
};

BufferedFile::BufferedFile(int fd) : fd_(fd), buffer_(kBufferBytes) {}

SNDFILE* BufferedFile::open(int mode, SF_INFO* info) {
    // Has to be known before sf_open_virtual, which already reads through the callbacks. When
    // writing, origin_ stays 0.
    if (mode == SFM_READ) origin_ = leadingTagBytes(fd_);
    return sf_open_virtual(&callbacks_, mode, info, this);
}

bool BufferedFile::flush() {
    if (!dirty_) return error_ == 0;
    // Cleared before the write, so a run of bytes that fails is dropped and not tried again.
    // error_ keeps the first errno, and later flushes go on returning false.
    dirty_ = false;
    if (!writeAll(fd_, buffer_.data(), bufferBytes_, origin_ + bufferStart_)) {
        if (error_ == 0) error_ = errno;
        bufferBytes_ = 0;
        return false;
    }
    bufferStart_ += bufferBytes_;
    bufferBytes_ = 0;
    return error_ == 0;
}

sf_count_t BufferedFile::length() {
    struct stat st {};
    const sf_count_t onDisk = fstat(fd_, &st) == 0 ? static_cast<sf_count_t>(st.st_size) : 0;
    // Buffered bytes do not show in the file's size yet: with 4096 bytes on disk and writes up to
    // 5000, the length is 5000.
    return std::max(onDisk - origin_, writtenEnd_);
}

sf_count_t BufferedFile::seek(sf_count_t offset, int whence) {
    // A damaged header may ask for a place past what a file offset can
    // hold: refused, as a seek before the start is.
    sf_count_t target = offset;
    const sf_count_t base = whence == SEEK_CUR ? position_ : whence == SEEK_END ? length() : 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
    position_ = target;
    return position_;
}

sf_count_t BufferedFile::read(void* to, sf_count_t bytes) {
    if (dirty_ && !flush()) return 0;
    char* out = static_cast<char*>(to);
    sf_count_t done = 0;
    while (done < bytes) {
        if (position_ >= bufferStart_ && position_ < bufferStart_ + bufferBytes_) {
            const sf_count_t n = std::min(bytes - done, bufferStart_ + bufferBytes_ - position_);
            std::memcpy(out + done, buffer_.data() + (position_ - bufferStart_), static_cast<std::size_t>(n));
            done += n;
            position_ += n;
            continue;
        }
        const sf_count_t left = bytes - done;
        if (left >= static_cast<sf_count_t>(buffer_.size())) {
            // A large read goes straight to the caller's memory.
            const sf_count_t n = readSome(fd_, out + done, left, origin_ + position_);
            if (n < 0) error_ = errno;
            if (n <= 0) break;
            done += n;
            position_ += n;
            continue;
        }
        // Refills from position_ and lets the next turn of the loop do the copying. At end of file
        // n is 0 and the caller gets a short count.
        const sf_count_t n = readSome(fd_, buffer_.data(), static_cast<sf_count_t>(buffer_.size()), origin_ + position_);
        bufferStart_ = position_;
        bufferBytes_ = std::max<sf_count_t>(n, 0);
        if (n < 0) error_ = errno;
        if (n <= 0) break;
    }
    return done;
}

sf_count_t BufferedFile::write(const void* from, sf_count_t bytes) {
    // A buffer that is not dirty may hold bytes read ahead, so written bytes are never appended to
    // it.
    if (!dirty_ || position_ != bufferStart_ + bufferBytes_) {
        // Not where the buffered bytes end: start a new run of bytes here.
        if (dirty_ && !flush()) return 0;
        bufferStart_ = position_;
        bufferBytes_ = 0;
    }
    const char* in = static_cast<const char*>(from);
    sf_count_t done = 0;
    while (done < bytes) {
        const sf_count_t n = std::min(bytes - done, static_cast<sf_count_t>(buffer_.size()) - bufferBytes_);
        std::memcpy(buffer_.data() + bufferBytes_, in + done, static_cast<std::size_t>(n));
        bufferBytes_ += n;
        dirty_ = true;
        done += n;
        if (bufferBytes_ == static_cast<sf_count_t>(buffer_.size()) && !flush()) return 0;
        // Keeps the start right after a flush in mid-write. Writing 1048676 bytes from 0 fills and
        // flushes 1048576, so the start becomes 1048576 and the last 100 bytes are buffered from
        // there.
        bufferStart_ = position_ + done - bufferBytes_;
    }
    position_ += bytes;
    writtenEnd_ = std::max(writtenEnd_, position_);
    return bytes;
}

}  // namespace gatecomp::cli
