// One fuzz case of an entry point: decode it, make the call in fenced host
// memory on the thread's chosen control settings, and check what the call
// left behind against the entry point's contract and against the same call
// made the plainest way. A broken promise aborts with a message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "call_case.h"

namespace gcfuzz {

void fuzzOneCall(Entry entry, const std::uint8_t* data, std::size_t size);

}  // namespace gcfuzz
