// Loading and unloading: no load-time work touches the caller's control
// state, and a probing build probes again at every load.
#include <filesystem>
#include <thread>

#include "harness.h"
#include "platform.h"

namespace gctest {
namespace {

std::string copyPath(const Deliverable& d) {
    return (std::filesystem::temp_directory_path() /
            ("gatecomp_test_" + std::to_string(processId()) + "_" + d.name() + gatecomp::kit::SharedLibrary::suffix()))
        .string();
}

class Module : public testing::TestWithParam<const Deliverable*> {
protected:
    FpStateGuard fpState_;
};

TEST_P(Module, LoadAndUnloadLeaveTheControlStateAsTheThreadHadIt) {
    const Deliverable& d = *GetParam();
    // Unusual values: FTZ and DAZ set, rounding up, every flag raised; x87
    // rounding toward zero at 24-bit precision.
    const std::uint32_t r = 0x5F80 | kFtz | kDaz | kExceptionFlags;
    const std::uint16_t cw = 0x0C7F;
    setMxcsr(r);
    setX87ControlWord(cw);
    const std::string path = copyPath(d);
    Loaded l = loadCopy(d, path);
    const std::uint32_t afterLoad = mxcsr();
    const std::uint16_t cwAfterLoad = x87ControlWord();
    unload(l);
    const std::uint32_t afterUnload = mxcsr();
    const std::uint16_t cwAfterUnload = x87ControlWord();
    setMxcsr(kDefaultMxcsr);
    setX87ControlWord(0x037F);
    std::filesystem::remove(path);
    EXPECT_EQ(afterLoad, r);
    EXPECT_EQ(afterUnload, r);
    EXPECT_EQ(cwAfterLoad, cw);
    EXPECT_EQ(cwAfterUnload, cw);
}

// DAZ shows in results (a denormal sample times a large gain leaves only the
// output guard) exactly when the probe found it supported, load after load.
TEST_P(Module, ReloadedModulesWorkAndProbeAgain) {
    const Deliverable& d = *GetParam();
    const std::string path = copyPath(d);
    const bool daz = d.isa == Isa::Sse2 && (d.policy == Policy::FlushBoth ||
                                            (d.policy == Policy::FlushProbedDaz && (mxcsrMask() & kDaz) != 0));
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        Loaded l = loadCopy(d, path);
        setMxcsr(kDefaultMxcsr);
        for (GateCompProcessFn fn : {l.mono, l.stereo}) {
            Rig s = Rig::unity();
            s.params.outputShift = 30;
            const float out = runOne(fn, s, std::vector<float>{floatOf(0x000116C2)})[0];
            EXPECT_EQ(out == (d.guards ? kGuardFloat : 0.0f), daz);
        }
        unload(l);
    }
    std::filesystem::remove(path);
}

// Threads started and ended while a deliverable is loaded (thread attach and
// detach notifications on Windows) change nothing for it or for the threads.
TEST_P(Module, ThreadsComingAndGoingChangeNothing) {
    const Deliverable& d = *GetParam();
    const std::string path = copyPath(d);
    Loaded l = loadCopy(d, path);
    Rig before = Rig::typical();
    const std::vector<float> take = guitarTake(500, 17);
    const std::vector<float> expected = runOne(l.mono, before, take);
    std::uint32_t threadMxcsr = 0;
    std::thread worker([&] {
        setMxcsr(kDefaultMxcsr | kExceptionFlags);
        Rig s = Rig::typical();
        EXPECT_TRUE(sameBits(runOne(l.mono, s, take), expected));
        threadMxcsr = mxcsr();
    });
    worker.join();
    if (d.policy == Policy::FlushProbedDaz || d.policy == Policy::FlushOnly) {
        EXPECT_EQ(threadMxcsr, kDefaultMxcsr | kExceptionFlags);
    }
    Rig after = Rig::typical();
    EXPECT_TRUE(sameBits(runOne(l.mono, after, take), expected));
    unload(l);
    std::filesystem::remove(path);
}

// Windows hosts may import the entry points by ordinal: 1 and 2, or 62 and
// 63 in release line 3, whose first 61 ordinals are the string class.
TEST_P(Module, EntryPointsByOrdinal) {
    const Deliverable& d = *GetParam();
    const Loaded& l = loaded(d);
    const unsigned first = d.line == 3 ? 62 : 1;
    void* mono = l.library->library().ordinal(first);
    if (!mono) GTEST_SKIP() << "this platform has no export ordinals";
    EXPECT_EQ(mono, reinterpret_cast<void*>(l.mono));
    EXPECT_EQ(l.library->library().ordinal(first + 1), reinterpret_cast<void*>(l.stereo));
    Rig s = Rig::unity();
    EXPECT_EQ(runOne(reinterpret_cast<GateCompProcessFn>(mono), s, std::vector<std::int16_t>{1000})[0], 999);
}

std::vector<const Deliverable*> all() {
    std::vector<const Deliverable*> v;
    for (const Deliverable& d : deliverables()) v.push_back(&d);
    return v;
}

INSTANTIATE_TEST_SUITE_P(All, Module, testing::ValuesIn(all()),
                         [](const testing::TestParamInfo<const Deliverable*>& i) { return i.param->name(); });

// Every guarded build computes the same Float32 results on ordinary signals:
// the instruction sets differ only at denormal magnitudes, in 16-bit input
// rounding and under extended x87 precision.
TEST(AllGuardedBuilds, AgreeBitForBitOnOrdinarySignals) {
    FpStateGuard fpState;
    setX87ControlWord((x87ControlWord() & ~kX87PrecisionMask) | kX87Precision53);
    const std::vector<float> left = guitarTake(6000, 91), right = guitarTake(6000, 92);
    const Deliverable& reference = deliverable(3, "PENTIUM4");
    Rig mono0 = Rig::typical(), pair0 = Rig::typical();
    const std::vector<float> mono = runOne(loaded(reference).mono, mono0, left);
    const auto pair = runPair(loaded(reference).stereo, pair0, left, right);
    for (const Deliverable& d : deliverables()) {
        if (!d.guards) continue;
        SCOPED_TRACE(d.name());
        Rig m = Rig::typical(), p = Rig::typical();
        EXPECT_TRUE(sameBits(runOne(loaded(d).mono, m, left), mono));
        EXPECT_TRUE(sameBits(m.state, mono0.state));
        const auto out = runPair(loaded(d).stereo, p, left, right);
        EXPECT_TRUE(sameBits(out.first, pair.first));
        EXPECT_TRUE(sameBits(out.second, pair.second));
        EXPECT_TRUE(sameBits(p.state, pair0.state));
    }
}

}  // namespace
}  // namespace gctest
