// Tags some programs put before the audio file itself: an ID3v2 tag (one or
// more) in front of a WAV, AIFF or MP3 file. libsndfile skips such a tag
// when it opens a file by name, but through its virtual file access
// (buffered_file.h) it counts the tag's bytes as part of the audio file and
// reads the samples short and shifted; the buffered file therefore starts
// the audio file after the tags.
#pragma once

#include <sndfile.h>

namespace gatecomp::cli {

// The bytes of the ID3v2 tags at the start of the file open as `fd` (read
// with pread, the file position is left alone); 0 when there is none, or
// when a tag would take the whole file (then it is left for libsndfile to
// judge as it stands).
sf_count_t leadingTagBytes(int fd);

}  // namespace gatecomp::cli
