#include "leading_tag.h"

#include <sys/stat.h>
#include <unistd.h>

namespace gatecomp::cli {

namespace {

// The length of the ID3v2 tag whose 10-byte header is `h`, 0 if `h` is not
// one: "ID3", major version 2 to 4, a revision, flags, and the size of what
// follows the header as four 7-bit bytes; a footer (flag 0x10) adds 10. A
// size byte with its top bit set (a damaged tag) counts by its low 7 bits,
// and any revision is taken, as libsndfile reads a tag, so that both find
// the audio at the same place.
sf_count_t tagBytes(const unsigned char (&h)[10]) {
    if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] < 2 || h[3] > 4) return 0;
    sf_count_t size = 0;
    for (int i = 6; i < 10; ++i) size = (size << 7) | (h[i] & 0x7F);
    const bool footer = h[3] == 4 && (h[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

}  // namespace

sf_count_t leadingTagBytes(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return 0;
    const sf_count_t fileBytes = st.st_size;
    sf_count_t skipped = 0;
    for (;;) {
        unsigned char header[10];
        if (pread(fd, header, sizeof header, skipped) != static_cast<ssize_t>(sizeof header)) break;
        const sf_count_t bytes = tagBytes(header);
        if (bytes == 0 || skipped + bytes >= fileBytes) break;
        skipped += bytes;
    }
    return skipped;
}

}  // namespace gatecomp::cli
