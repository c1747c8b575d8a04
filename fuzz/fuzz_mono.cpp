// Fuzz target: GuitarGateCompMproc of every deliverable.
#include "call_fuzzer.h"
#include "deliverable_set.h"

// Calls loadedDeliverables() once at start-up, before libFuzzer passes any input; each input then
// goes to fuzzOneCall() with Entry::Mono.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gcfuzz::loadedDeliverables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gcfuzz::fuzzOneCall(gcfuzz::Entry::Mono, data, size);
    return 0;
}
