// Standard input and output as audio files. libsndfile needs to seek in most
// formats (a WAV header holds the length, written last; FLAC's holds a
// summary of the stream), so the tool reads standard input into a temporary
// file first and writes standard output from one at the end. The temporary
// files have no name (they vanish with the process, however it ends), so
// every format works through a pipe in both directions.
#pragma once

#include <string>

namespace gatecomp::cli {

inline constexpr const char* kStandardStream = "-";

// A file descriptor of a nameless temporary file, in $TMPDIR or /tmp.
// Throws RunError when none can be made.
int anonymousFile();

// Reads all of standard input into an anonymous file; returns its descriptor,
// at offset 0. Throws RunError when standard input is a terminal or cannot
// be read.
int spoolStandardInput();

// Copies the whole of `fd` to standard output. Throws RunError when standard
// output is closed early by its reader, or refuses the data.
void copyToStandardOutput(int fd);

// Refuses (UsageError) to write audio to a terminal.
void checkStandardOutput();

}  // namespace gatecomp::cli
