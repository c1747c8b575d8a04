// A fuzz input read as what a host does to a plugin: which plugin it loads,
// then a list of actions (activations, control values, presets, saves and
// restores, side-chain changes, blocks of audio). Every byte string decodes
// to some list; GCFUZZ_TRACE=1 prints it, so that a saved crash input reads
// as the host's calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "gatecomp/controls.h"

namespace gcfuzz {

// The plugin under test.
enum class HostTarget {
    ProcessorMono,      // the kit's plugin processor over the build it picks for this processor
    ProcessorPair,
    ProcessorMonoBuild,  // the same over another build of the matrix (no richer chain there)
    ProcessorPairBuild,
    Lv2Mono,            // the LV2 plugins' entry points
    Lv2Pair,
};
inline constexpr int kHostTargets = 6;

// How a block's input (or side-chain key) is made.
enum class Signal {
    Silence,
    Sine,           // a sine of the given amplitude
    Noise,          // uniform noise of the given amplitude
    Wild,           // noise with NaN, infinities and denormals among the samples
    Denormal,       // denormal samples
    Constant,       // the amplitude itself
};
inline constexpr int kSignals = 6;

enum class Op {
    Activate,    // at `rate` (LV2: a new instance at that rate)
    Reset,       // the processor's reset(); LV2: deactivate then activate
    SetControl,  // plugin control `index` to `value`
    Preset,      // preset `index` of the kit's table
    Save,        // remember every control's value
    Restore,     // every control back to the remembered values
    Key,         // side-chain input connected (`on`) or not
    Run,         // one block
};

struct Action {
    Op op = Op::Run;
    double rate = 0.0;
    std::uint32_t index = 0;
    double value = 0.0;
    bool on = false;
    // Run:
    std::uint32_t frames = 0;
    Signal input = Signal::Silence;
    float amplitude = 0.0f;
    Signal key = Signal::Silence;
    std::uint32_t seed = 0;
    bool inPlace = false;          // processor: outputs are the inputs
    std::uint8_t nullInputs = 0;   // processor: bit c: input c not connected
    std::uint8_t nullOutputs = 0;  // processor: bit c: output c not connected
};

struct HostScript {
    HostTarget target = HostTarget::ProcessorMono;
    std::uint32_t build = 0;  // ProcessorMonoBuild, ProcessorPairBuild: which build
    std::vector<Action> actions;
};

// The longest list an input gives, and the longest block.
inline constexpr std::size_t kMostActions = 48;
inline constexpr std::uint32_t kLongestBlock = 4200;

HostScript decodeHostScript(FuzzInput& in, std::uint32_t buildCount);

// The pieces of an action, for the scripts of other plugin formats: a sample
// rate, a value for control `c`, a block length (0 to kLongestBlock), and a
// Run action read after its op byte.
double decodeRate(FuzzInput& in);
double decodeValue(FuzzInput& in, const gatecomp::kit::Control& c);
std::uint32_t decodeFrames(FuzzInput& in);
Action decodeRun(FuzzInput& in);

// One line per action, for GCFUZZ_TRACE.
std::string describe(const Action& action);
const char* nameOf(HostTarget target);

// Whether GCFUZZ_TRACE is set.
bool tracing();

}  // namespace gcfuzz
