// Kernels that measure how many instructions per nanosecond this core
// sustains on the instruction mix of the frame loops when nothing waits for
// anything: four independent lanes per iteration, each a short run of the
// loops' kinds of instruction (loads and widening, subtract, multiply, add,
// maxima, compares, a conversion to integer, a rounding store, an integer
// load), every lane starting afresh from memory. A loop's throughput bound
// is its instructions per frame divided by this rate.
#pragma once

#include <cstdint>

namespace gcbench {

enum class KernelMix {
    Sse2,       // SSE2 scalar double and single precision
    X87Fcomi,   // x87 with FCOMI (x86-64 x87 builds, the x87 + SSE builds)
    X87Fnstsw,  // x87 comparing through FNSTSW and SAHF (32-bit x87 builds)
};

const char* kernelName(KernelMix mix);

// Runs `iterations` iterations; returns the instructions executed.
std::uint64_t runKernel(KernelMix mix, std::uint64_t iterations);

}  // namespace gcbench
