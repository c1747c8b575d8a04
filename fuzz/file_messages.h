// The messages the tool gives for an input file it cannot process, as
// patterns: a failure the file fuzzer sees must match one of them, so that a
// library's raw text, a message without the file's name or an unexpected
// kind of failure shows up as a finding.
#pragma once

#include <string>

namespace gcfuzz {

// True when `message` is one of the tool's messages about the input `input`
// or the output `output` (the names the messages use).
bool isToolFileMessage(const std::string& message, const std::string& input, const std::string& output);

}  // namespace gcfuzz
