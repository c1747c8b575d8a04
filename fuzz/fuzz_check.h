// A broken promise found by a fuzz target: print what was expected and abort,
// which libFuzzer reports as a crash (saving the input) and the replay
// program as a failed run.
#pragma once

#include <cstdio>
#include <cstdlib>

#define GCFUZZ_CHECK(condition, ...)                                                        \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "%s:%d: check failed: %s\n  ", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, __VA_ARGS__);                                              \
            std::fprintf(stderr, "\n");                                                     \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)
