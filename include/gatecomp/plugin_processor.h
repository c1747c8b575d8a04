// What a plugin does apart from speaking its plugin format: it loads the
// build suited to this processor, keeps the settings its controls give,
// turns them into parameters and a gain curve, owns the state block, runs
// blocks of float samples through one channel or a linked pair, and reads the
// meters. A plugin format's glue (LV2, CLAP, VST3) only passes its host's
// calls on.
//
// Parameters are the plugin controls of the control table
// (gatecomp/controls.h): a parameter's id is its row's index there
// (0 .. kAllPluginControlCount - 1: the library's controls, then the richer
// chain's), and its values are in the control's units.
//
// Where the loaded build is the one the kit's richer chain runs
// (gatecomp/rich_chain.h: the build pickBuild chooses, on a processor with
// SSE2), blocks go through the richer chain, whose steps beyond the
// library's (hysteresis, hold, key filter and listen, external key, make-up,
// mix, bypass) the richer controls set; with those at their defaults the
// output is the loaded build's, bit for bit. Over another build the richer
// controls keep their values but change nothing (hasRicherChain() false).
//
// Real time: the constructor and activate() allocate and may load a library;
// every other member allocates nothing, takes no lock and makes no system
// call, so it may be called from the audio thread. A changed setting is
// turned into parameters and curve at the start of the next run(), into
// storage sized when the processor was made (the curve size never changes).
// One thread at a time: a format whose host sets parameters from another
// thread hands the values to the audio thread and sets them there.
//
// The first block after activate() or reset() starts from the state of the
// settings in force at its first frame: hosts that pass the settings only
// with the first block (CLAP sends them as events of process(), some LV2
// hosts fill the control ports after activating) sound as a host that set
// them before activating.
//
// C++20, part of the host kit (gatecomp_host_kit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include <memory>

#include "gatecomp/host_kit.h"
#include "gatecomp/presets.h"
#include "gatecomp/rich_chain.h"

namespace gatecomp::kit {

enum class Channels {
    Mono,        // one channel, through the mono entry point
    LinkedPair,  // two channels with one gain, through the stereo entry point
};

// The meters of the last block that had frames, in dB.
struct MeterLevels {
    float inputPeakDb;     // largest detector magnitude
    float envelopePeakDb;  // largest envelope
    float gainDb;          // combined gain (compressor x gate) farthest from 0.25; 0 dB before any frame
    float gateLevelDb;     // what the gate decides on at the block's end (gate detector or envelope)
};

// The lowest level a meter shows (silence), and the highest a plugin's meter
// control announces.
inline constexpr double kMeterFloorDb = -240.0;
inline constexpr double kMeterCeilingDb = 24.0;

// The meters as a plugin shows them, in MeterLevels' order.
// `restDb` is what a meter reads before any frame has run, in every format:
// silence for the levels, no gain for the gain.
struct MeterInfo {
    const char* symbol;
    const char* name;
    double restDb;
};
inline constexpr MeterInfo kMeters[] = {
    {"input_peak", "Input peak", kMeterFloorDb}, {"envelope_peak", "Envelope peak", kMeterFloorDb}, {"gain", "Gain", 0.0}};
inline constexpr std::size_t kMeterCount = std::size(kMeters);
// The meter added in release 1.2, which plugins place after every control
// (and, in LV2, after the side-chain ports) so that the parameters and ports
// of earlier releases keep their places: the level the gate decides on.
inline constexpr MeterInfo kGateLevelMeter = {"gate_level", "Gate level", kMeterFloorDb};
// Every meter a plugin shows: kMeters, then the gate level.
inline constexpr std::size_t kAllMeterCount = kMeterCount + 1;
constexpr const MeterInfo& meterInfo(std::size_t i) noexcept { return i < kMeterCount ? kMeters[i] : kGateLevelMeter; }
// MeterLevels' values in that order.
constexpr float meterLevel(const MeterLevels& m, std::size_t i) noexcept {
    const float levels[] = {m.inputPeakDb, m.envelopePeakDb, m.gainDb, m.gateLevelDb};
    return levels[i];
}

// The two entry points of a build compiled into the program instead of
// loaded (the 64-bit Windows plugins, which cannot load the 32-bit Windows
// deliverables): the deliverables' own functions under other names.
struct EntryPoints {
    GateCompProcessFn mono;    // as GuitarGateCompMproc
    GateCompProcessFn stereo;  // as GuitarGateCompSproc
    // The build they are compiled from, where it is one of the table's (the
    // richer chain runs where it is the one the kit's richer chain runs).
    const BuildInfo* build = nullptr;
};

class PluginProcessor {
public:
    // Loads the build pickBuild chooses for `cpu` from a platform's deliverable
    // directory (a plugin bundle's deliverables, for instance). Throws
    // LoadError. Starts at 48 kHz with the default settings.
    PluginProcessor(Channels channels, std::string_view platformDir, const CpuFeatures& cpu = detectCpu());
    // Over a deliverable already loaded.
    PluginProcessor(Channels channels, Deliverable deliverable);
    // Over a build compiled into the program; both entry points must be set.
    PluginProcessor(Channels channels, EntryPoints compiledIn);

    PluginProcessor(PluginProcessor&&) noexcept;
    PluginProcessor& operator=(PluginProcessor&&) noexcept;
    ~PluginProcessor();

    // Sets the sample rate and starts over (reset()). Throws SettingsError
    // for a rate outside the sample rate's range, and then changes nothing.
    void activate(double sampleRate);

    // The state block to its start (the gate closed, the meters cleared),
    // with the parameters of the current settings.
    void reset() noexcept;

    // Sets plugin control `index` of the control table. NaN is ignored; other
    // values are limited to the control's range (and rounded for integer
    // controls). False for an index that is not a plugin control.
    bool setControl(std::size_t index, double value) noexcept;
    // The same by field; false for a field that is no plugin control (the
    // sample rate comes with activate(), the curve size is fixed).
    bool set(SettingsField field, double value) noexcept;
    // Every plugin control to the preset's value.
    void applyPreset(const Preset& preset) noexcept;

    // The value plugin control `index` holds (0 for another index).
    double control(std::size_t index) const noexcept;
    const RichSettings& settings() const noexcept { return settings_; }
    // Whether blocks go through the richer chain (see above).
    bool hasRicherChain() const noexcept { return rich_ != nullptr; }

    // Processes `frames` frames: inputs[0] into outputs[0], and for a linked
    // pair inputs[1] into outputs[1]. An output may be its input (in place).
    // A null input reads as silence and a null output is not written (hosts
    // may leave a buffer unconnected); such blocks run in parts through
    // storage of the processor's own. Then reads the meters and clears them
    // for the next block. `keys` (null, or one per channel; a null key
    // channel is not connected) is the side-chain input: with the external
    // key control on and keys[0] connected, the detector hears it (for a
    // pair, keys[0] alone keys both channels).
    void run(const float* const* inputs, float* const* outputs, std::uint32_t frames,
             const float* const* keys = nullptr) noexcept;

    // The output's delay in frames (the lookahead, where the richer chain
    // runs): what the plugin reports to its host as latency. It follows the
    // lookahead control at once.
    std::uint32_t latencyFrames() const noexcept;

    MeterLevels meters() const noexcept { return meters_; }
    Channels channels() const noexcept { return channels_; }
    // The loaded deliverable; nullptr over a build compiled into the program.
    const Deliverable* deliverable() const noexcept { return deliverable_ ? &*deliverable_ : nullptr; }

private:
    PluginProcessor(Channels channels, std::optional<Deliverable> deliverable, EntryPoints entries);
    // Parameters and curve from the settings, when they have changed.
    void update() noexcept;
    // One call of the entry point over `frames` frames from `done` on.
    void call(const float* const* inputs, float* const* outputs, std::uint32_t done, std::uint32_t frames,
              const float* const* keys) noexcept;

    Channels channels_;
    std::optional<Deliverable> deliverable_;
    EntryPoints entries_;
    RichSettings settings_;
    std::unique_ptr<RichProcessor> rich_;  // null: the loaded build alone
    std::vector<float> curve_;  // sized once: the curve size never changes
    const float* curvePointer_ = nullptr;
    GateCompParams params_{};
    GateCompState state_{};
    MeterLevels meters_{};
    std::vector<float> scratch_;  // silence for null inputs, then a sink per channel for null outputs
    bool changed_ = true;
    bool started_ = false;  // a frame has run since activate() or reset()
    bool restart_ = false;  // a setting changed since then, before the first frame
};

}  // namespace gatecomp::kit
