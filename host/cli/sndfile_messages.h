// libsndfile's failures in the tool's words: what is wrong with the file and
// what to do, with the library's own text only as a detail at the end.
#pragma once

#include <string>

namespace gatecomp::cli {

// Why `name` could not be opened for reading: `code` and `detail` are
// sf_error(nullptr) and sf_strerror(nullptr) right after the failed open,
// `bytes` the file's size.
std::string openFailure(const std::string& name, int code, const std::string& detail, long long bytes);

// A decoding failure after `seconds` of audio.
std::string readFailure(const std::string& name, double seconds, const std::string& detail);

// The file announces no samples, or none can be decoded from it.
std::string noSamples(const std::string& name);

// The data ends (without a decoding error) after `found` of the `announced`
// frames the header gives, at `rate` frames a second; `acceptable`:
// --accept-cut can take what the file holds (libsndfile opens it, and it
// holds a frame). The lengths are told in seconds at the sample rates
// gatecomp processes, and in frames at any other rate a header may give (a
// damaged one, whose seconds would be no length of audio).
std::string earlyEnd(const std::string& name, long long found, long long announced, double rate,
                     bool acceptable = true);

}  // namespace gatecomp::cli
