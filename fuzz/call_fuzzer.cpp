/*
 * Makes one decoded call on fenced buffers and checks what it leaves behind. The frame count and
 * control register checks apply to every case, and a case that processes nothing ends there.
 * Otherwise the same function runs again through referenceCall, and state, output bytes and
 * registers must agree, so strides, aliasing and placement may not influence the result. A
 * one-channel stereo call is also compared with the mono entry point where the build has no
 * guards.
 */
#include "call_fuzzer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control_registers.h"
#include "deliverable_set.h"
#include "fenced_call.h"
#include "fuzz_check.h"
#include "reference_call.h"

namespace gcfuzz {

namespace {

// Compares bits, not values: a NaN matches an identical NaN, which == would reject, and +0 differs
// from -0.
bool sameBytes(const GateCompState& a, const GateCompState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The frames of a reference output that a buffer of the given stride keeps:
// all of them, or with stride 0 the last one.
std::vector<std::uint8_t> kept(const std::vector<std::uint8_t>& frames, std::int32_t stride, std::size_t sampleSize) {
    // With stride 0 every frame lands on the same position and the last write remains: of three
    // float frames, 12 bytes, bytes 8 to 11 are kept. The empty test keeps the subtraction below
    // from going before the start.
    if (stride != 0 || frames.empty()) return frames;
    return std::vector<std::uint8_t>(frames.end() - static_cast<std::ptrdiff_t>(sampleSize), frames.end());
}

// GCFUZZ_TRACE=1 in the environment prints each case, for reading a saved
// crash input.
void trace(const CallCase& c, const char* what, const std::string& name, bool processes) {
    // Looked up once per process; any value turns tracing on, even 0.
    static const bool on = std::getenv("GCFUZZ_TRACE") != nullptr;
    if (!on) return;
    // Indexed by the enumerator's value, so the order must follow Aliasing.
    static const char* const aliasing[] = {"separate", "in place", "crossed"};
    std::fprintf(stderr,
                 "%s %s: MXCSR 0x%08X x87 0x%04X, channels %d, frames %d, outputs %d, format %d, strides %d %d %d %d, "
                 "%s, curveSize %d curveOffset %d, outputShift %d: %s\n",
                 name.c_str(), what, c.mxcsr, c.x87Control, c.numInputChannels, c.numFrames, c.numOutputChannels,
                 c.format, c.strides[0], c.strides[1], c.strides[2], c.strides[3],
                 aliasing[static_cast<int>(c.aliasing)], c.params.curveSize, c.params.curveOffset,
                 c.params.outputShift, processes ? "processes" : "processes nothing");
}

}  // namespace

void fuzzOneCall(Entry entry, const std::uint8_t* data, std::size_t size) {
    static const bool cpuHasDaz = (gctest::mxcsrMask() & gctest::kDaz) != 0;
    const std::vector<LoadedDeliverable>& all = loadedDeliverables();
    FuzzInput in(data, size);
    const CallCase c = decodeCallCase(in, entry, all.size(), cpuHasDaz);
    const LoadedDeliverable& lib = all[c.deliverable];
    const gctest::Deliverable& d = *lib.build;
    const GateCompProcessFn fn = entry == Entry::Mono ? lib.mono : lib.stereo;
    const char* const what = entry == Entry::Mono ? "GuitarGateCompMproc" : "GuitarGateCompSproc";
    const std::string name = d.name();
    const bool processes = c.processes(entry);
    const ControlRegisters entryRegisters{c.mxcsr, c.x87Control};
    // Printed before the call, so that a crash inside it still leaves the case on stderr.
    trace(c, what, name, processes);

    const FencedCall fenced(c, entry);
    // Only the call itself goes through runUnder; laying out the buffers and checking them stay
    // outside it.
    const ControlRegisters after = runUnder(entryRegisters, [&] { fenced.call(fn); });

    GCFUZZ_CHECK(fenced.framesOut() == c.numFrames, "%s %s: numFramesOut %d for numFrames %d", name.c_str(), what,
                 fenced.framesOut(), c.numFrames);
    GCFUZZ_CHECK(leftAsPolicyAllows(d.policy, processes, entryRegisters, after),
                 "%s %s: control registers 0x%08X/0x%04X before, 0x%08X/0x%04X after", name.c_str(), what,
                 entryRegisters.mxcsr, entryRegisters.x87, after.mxcsr, after.x87);
    // Nothing is left to compare here: decodeCallCase draws no samples for such a case.
    if (!processes) return;

    const int channels = c.channels(entry);
    const std::size_t sampleSize = c.format == SAMPLE_FORMAT_FLOAT32 ? sizeof(float) : sizeof(std::int16_t);
    const ReferenceResult reference = referenceCall(c, channels, fn, entryRegisters);
    GCFUZZ_CHECK(sameBytes(fenced.state(), reference.state), "%s %s: state differs from a plain call", name.c_str(),
                 what);
    for (int k = 0; k < channels; ++k) {
        // Output strides sit at indices 2 and 3, after the two inputs. For in-place and crossed
        // cases they already equal the strides of the inputs underneath.
        GCFUZZ_CHECK(fenced.outputSamples(k) == kept(reference.outputs[k], c.strides[2 + k], sampleSize),
                     "%s %s: output %d differs from a plain call (strides %d, %d, %d, %d; aliasing %d)",
                     name.c_str(), what, k, c.strides[0], c.strides[1], c.strides[2], c.strides[3],
                     static_cast<int>(c.aliasing));
    }
    GCFUZZ_CHECK(fenced.onlyFramePositionsWritten(), "%s %s: an output byte no frame owns was written",
                 name.c_str(), what);
    GCFUZZ_CHECK(after == reference.after, "%s %s: control registers 0x%08X after, 0x%08X after a plain call",
                 name.c_str(), what, after.mxcsr, reference.after.mxcsr);

    // Without guards the stereo gate comparison is the mono one, so a
    // one-channel call of the stereo entry point is a mono call.
    if (entry == Entry::Stereo && channels == 1 && !d.guards) {
        // One channel at the stereo entry means numInputChannels is exactly 1, the only count for
        // which the mono path reads its descriptors, so the same case serves both. Both sides are
        // plain calls, which keeps buffer layout out of this comparison.
        const ReferenceResult mono = referenceCall(c, 1, lib.mono, entryRegisters);
        GCFUZZ_CHECK(sameBytes(mono.state, reference.state) && mono.outputs[0] == reference.outputs[0] &&
                         mono.after == reference.after,
                     "%s: one channel of GuitarGateCompSproc differs from GuitarGateCompMproc", name.c_str());
    }
}

}  // namespace gcfuzz
