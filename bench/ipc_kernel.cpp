#include "ipc_kernel.h"

namespace gcbench {

namespace {

// Memory the lanes read and write: each lane its own 64 bytes, read from
// offsets 0 to 24 and 48, written at 32 and 40, so no load waits for a store.
alignas(64) double gArea[4 * 8] = {
    0.5, 0.25, 0.75, 0.125, 0, 0, 3, 0, 0.5, 0.25, 0.75, 0.125, 0, 0, 3, 0,
    0.5, 0.25, 0.75, 0.125, 0, 0, 3, 0, 0.5, 0.25, 0.75, 0.125, 0, 0, 3, 0,
};

// The loop's own instructions per iteration: the decrement and the branch.
constexpr std::uint64_t kLoopOverhead = 2;

// 13 instructions: the zeroing idiom that breaks the false dependency of the
// widening load, as the compiler emits it.
#define SSE2_LANE(off, a, b)                  \
    "pxor %%" a ", %%" a "\n\t"               \
    "cvtss2sd " off "+0(%[m]), %%" a "\n\t"   \
    "movapd %%" a ", %%" b "\n\t"             \
    "subsd " off "+8(%[m]), %%" b "\n\t"      \
    "mulsd " off "+16(%[m]), %%" b "\n\t"     \
    "addsd %%" a ", %%" b "\n\t"              \
    "maxsd " off "+24(%[m]), %%" a "\n\t"     \
    "cmpltsd %%" b ", %%" a "\n\t"            \
    "andpd %%" b ", %%" a "\n\t"              \
    "cvttsd2si %%" a ", %%edx\n\t"            \
    "cvtsd2ss %%" b ", %%" b "\n\t"           \
    "movss %%" b ", " off "+32(%[m])\n\t"     \
    "mov " off "+48(%[m]), %%eax\n\t"
constexpr std::uint64_t kSse2Lane = 13;

// 15 instructions with FCOMI, 17 with FNSTSW/SAHF; the stack is empty
// again at the end of each lane.
#define X87_LANE(off, compare)                \
    "flds " off "+0(%[m])\n\t"                \
    "fld %%st(0)\n\t"                         \
    "fsubl " off "+8(%[m])\n\t"               \
    "fmull " off "+16(%[m])\n\t"              \
    "fadd %%st(1), %%st\n\t"                  \
    "fxch %%st(1)\n\t"                        \
    "fabs\n\t"                                \
    compare                                   \
    "seta %%al\n\t"                           \
    "fstp %%st(0)\n\t"                        \
    "fld %%st(0)\n\t"                         \
    "fistpll " off "+40(%[m])\n\t"            \
    "fstps " off "+32(%[m])\n\t"              \
    "mov " off "+48(%[m]), %%edx\n\t"         \
    "add $1, %%edx\n\t"
#define FCOMI "fucomi %%st(1), %%st\n\t"
#define FNSTSW "fucom %%st(1)\n\t" "fnstsw %%ax\n\t" "sahf\n\t"
constexpr std::uint64_t kX87FcomiLane = 15, kX87FnstswLane = 17;

}  // namespace

const char* kernelName(KernelMix mix) {
    switch (mix) {
        case KernelMix::Sse2: return "sse2";
        case KernelMix::X87Fcomi: return "x87_fcomi";
        case KernelMix::X87Fnstsw: return "x87_fnstsw";
    }
    return "";
}

// Four lanes, then the loop's decrement and branch.
#define KERNEL_LOOP(lane0, lane1, lane2, lane3, ...) \
    asm volatile("1:\n\t" lane0 lane1 lane2 lane3  \
                 "dec %[n]\n\t"                     \
                 "jnz 1b\n\t"                       \
                 : [n] "+r"(n)                       \
                 : [m] "r"(gArea)                    \
                 : "eax", "edx", "memory", "cc" __VA_OPT__(, ) __VA_ARGS__)

std::uint64_t runKernel(KernelMix mix, std::uint64_t iterations) {
    if (iterations == 0) return 0;
    // The counter is a pointer-sized register on both platforms.
    auto n = static_cast<unsigned long>(iterations);
    switch (mix) {
        case KernelMix::Sse2:
            KERNEL_LOOP(SSE2_LANE("0", "xmm0", "xmm1"), SSE2_LANE("64", "xmm2", "xmm3"),
                        SSE2_LANE("128", "xmm4", "xmm5"), SSE2_LANE("192", "xmm6", "xmm7"), "xmm0", "xmm1", "xmm2",
                        "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
            return iterations * (4 * kSse2Lane + kLoopOverhead);
        case KernelMix::X87Fcomi:
            KERNEL_LOOP(X87_LANE("0", FCOMI), X87_LANE("64", FCOMI), X87_LANE("128", FCOMI), X87_LANE("192", FCOMI));
            return iterations * (4 * kX87FcomiLane + kLoopOverhead);
        case KernelMix::X87Fnstsw:
            KERNEL_LOOP(X87_LANE("0", FNSTSW), X87_LANE("64", FNSTSW), X87_LANE("128", FNSTSW),
                        X87_LANE("192", FNSTSW));
            return iterations * (4 * kX87FnstswLane + kLoopOverhead);
    }
    return 0;
}

}  // namespace gcbench
