// Many threads at once, on every deliverable: each thread with its own state
// block, its own buffers and its own SSE and x87 control settings, while the
// threads of one deliverable share one parameter block and one curve. Every
// result must equal, bit for bit, that of the same work done on one thread,
// and after every call each thread's control registers must be as its
// build's policy leaves them.
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace gctest {
namespace {

constexpr int kThreadsPerDeliverable = 4;
constexpr int kBlocks = 120;
constexpr std::size_t kBlockFrames = 256;

enum class Kind { Mono, StereoOneChannel, StereoPair };

struct ControlState {
    std::uint32_t mxcsr;
    std::uint16_t x87;
    bool operator==(const ControlState&) const = default;
};

ControlState currentControlState() { return {mxcsr(), x87ControlWord()}; }

// One thread's work: a deliverable, a call kind and sample format, the
// control settings the thread runs with, and its input, made beforehand on
// the test's own thread so that no sample depends on the worker's settings.
struct Job {
    const Deliverable* deliverable;
    GateCompProcessFn fn;
    Kind kind;
    bool int16;
    ControlState control;
    std::vector<std::uint8_t> input[2];  // kBlocks x kBlockFrames samples per channel

    int channels() const { return kind == Kind::StereoPair ? 2 : 1; }
    std::size_t sampleSize() const { return int16 ? sizeof(std::int16_t) : sizeof(float); }
    std::string what() const {
        static const char* const kinds[] = {"mono", "stereo one channel", "stereo pair"};
        return deliverable->name() + ", " + kinds[static_cast<int>(kind)] + (int16 ? ", Int16" : ", Float32");
    }
};

// The shared, read-only records of one deliverable's threads.
struct Shared {
    Rig rig = Rig::typical();
    const float* const* curveTable = rig.curveTable();
};

// What a job leaves behind.
struct Result {
    std::vector<std::uint8_t> output[2];
    GateCompState state{};
    std::vector<ControlState> before, after;  // around every call
};

// Runs a job on the calling thread; touches no floating-point value itself.
Result run(const Job& job, const Shared& shared) {
    FpStateGuard restore;
    Result r;
    r.state = shared.rig.state;
    const std::size_t blockBytes = kBlockFrames * job.sampleSize();
    for (int k = 0; k < job.channels(); ++k) r.output[k].resize(job.input[k].size());
    const std::int32_t format = job.int16 ? SAMPLE_FORMAT_INT16 : SAMPLE_FORMAT_FLOAT32;
    setX87ControlWord(job.control.x87);
    setMxcsr(job.control.mxcsr);
    for (int b = 0; b < kBlocks; ++b) {
        ChannelBuffer in[2]{}, out[2]{};
        for (int k = 0; k < job.channels(); ++k) {
            in[k] = descriptor(const_cast<std::uint8_t*>(job.input[k].data()) + b * blockBytes, 1, format);
            out[k] = descriptor(r.output[k].data() + b * blockBytes, 1, format);
        }
        std::int32_t framesOut = 0;
        r.before.push_back(currentControlState());
        job.fn(in, job.channels(), static_cast<std::int32_t>(kBlockFrames), out, job.channels(), &framesOut,
               &shared.rig.params, &r.state, shared.curveTable);
        r.after.push_back(currentControlState());
    }
    return r;
}

// The settings of a deliverable's thread t: FTZ and DAZ (where this processor
// has it) in all four combinations, every SSE rounding mode, some exception
// flags raised beforehand; x87 precision 53 or 64 bits and every x87
// rounding mode.
ControlState controlOf(int t) {
    const bool daz = (mxcsrMask() & kDaz) != 0;
    std::uint32_t r = kDefaultMxcsr;
    if (t & 1) r |= kFtz;
    if ((t & 2) && daz) r |= kDaz;
    r |= static_cast<std::uint32_t>((t + 1) % 4) << 13;
    r |= static_cast<std::uint32_t>(t * 13) & kExceptionFlags;
    const std::uint16_t precision = (t & 1) ? kX87Precision53 : kX87Precision64;
    const auto x87 = static_cast<std::uint16_t>(0x007F | precision | ((t % 4) << 10));
    return {r, x87};
}

std::vector<std::uint8_t> bytesOf(const std::vector<float>& v) {
    std::vector<std::uint8_t> b(v.size() * sizeof(float));
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}
std::vector<std::uint8_t> bytesOf(const std::vector<std::int16_t>& v) {
    std::vector<std::uint8_t> b(v.size() * sizeof(std::int16_t));
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

// A take with every fifth block scaled into the denormal range, where FTZ
// and DAZ change results.
std::vector<float> takeFor(unsigned seed) {
    std::vector<float> v = guitarTake(kBlocks * kBlockFrames, seed);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i / kBlockFrames % 5 == 4) v[i] *= 1e-38f;
    }
    return v;
}

// What a call may leave in the thread's control registers: the x87 word
// unchanged; the SSE register unchanged by builds that restore it whole,
// and otherwise changed only by exception flags raised during the call.
void expectLeftAsPolicyAllows(Policy policy, ControlState before, ControlState after, const std::string& what) {
    SCOPED_TRACE(testing::Message() << what << ": MXCSR 0x" << std::hex << before.mxcsr << " -> 0x" << after.mxcsr
                                    << ", x87 0x" << before.x87 << " -> 0x" << after.x87);
    EXPECT_EQ(after.x87, before.x87);
    if (policy == Policy::FlushProbedDaz || policy == Policy::FlushOnly) {
        EXPECT_EQ(after.mxcsr, before.mxcsr);
    } else {
        EXPECT_EQ(after.mxcsr & ~kExceptionFlags, before.mxcsr & ~kExceptionFlags);
        EXPECT_EQ(after.mxcsr & before.mxcsr & kExceptionFlags, before.mxcsr & kExceptionFlags);
    }
}

TEST(Threads, EveryDeliverableAtOnceEqualsOneThreadBitForBit) {
    std::vector<Shared> shared(deliverables().size());
    std::vector<Job> jobs;
    for (std::size_t di = 0; di < deliverables().size(); ++di) {
        const Deliverable& d = deliverables()[di];
        const Loaded& lib = loaded(d);  // before any thread starts: the cache is not shared safely
        for (int t = 0; t < kThreadsPerDeliverable; ++t) {
            Job j;
            j.deliverable = &d;
            j.kind = static_cast<Kind>((t + static_cast<int>(di)) % 3);
            j.fn = j.kind == Kind::Mono ? lib.mono : lib.stereo;
            j.int16 = t >= kThreadsPerDeliverable / 2;
            j.control = controlOf(t + static_cast<int>(di));
            for (int k = 0; k < j.channels(); ++k) {
                const std::vector<float> take = takeFor(static_cast<unsigned>(100 * di + 10 * t + k + 1));
                j.input[k] = j.int16 ? bytesOf(toInt16(take)) : bytesOf(take);
            }
            jobs.push_back(std::move(j));
        }
    }
    auto sharedOf = [&](const Job& j) -> const Shared& {
        return shared[static_cast<std::size_t>(j.deliverable - deliverables().data())];
    };

    std::vector<Result> alone;
    for (const Job& j : jobs) alone.push_back(run(j, sharedOf(j)));

    std::vector<Result> together(jobs.size());
    {
        std::latch start(static_cast<std::ptrdiff_t>(jobs.size()));
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                together[i] = run(jobs[i], sharedOf(jobs[i]));
            });
        }
        for (std::thread& t : threads) t.join();
    }

    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Job& j = jobs[i];
        SCOPED_TRACE(j.what());
        for (int k = 0; k < j.channels(); ++k) {
            EXPECT_TRUE(together[i].output[k] == alone[i].output[k]) << "output " << k;
        }
        EXPECT_TRUE(sameBits(together[i].state, alone[i].state));
        EXPECT_TRUE(together[i].after == alone[i].after);
        for (std::size_t c = 0; c < together[i].after.size(); ++c) {
            expectLeftAsPolicyAllows(j.deliverable->policy, together[i].before[c], together[i].after[c],
                                     "call " + std::to_string(c));
        }
    }
    // The records shared by all threads are only read.
    for (std::size_t di = 0; di < shared.size(); ++di) {
        const Rig reference = Rig::typical();
        EXPECT_EQ(std::memcmp(&shared[di].rig.params, &reference.params, sizeof reference.params), 0);
        EXPECT_TRUE(sameBits(shared[di].rig.curve, reference.curve));
    }
}

}  // namespace
}  // namespace gctest
