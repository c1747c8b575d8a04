// The richer chain: the library's gate and compressor with the steps a
// guitarist expects around it, for the tool, the plugins and any host.
//
//   - Gate hysteresis: the gate opens at or above its threshold and closes
//     only below threshold - hysteresis.
//   - Gate hold: once open, the gate stays open for the hold time after the
//     level has fallen below the close level.
//   - Key filter: a second-order high-pass and low-pass (Butterworth, each can
//     be off) on what the detector hears, never on the audio path; key listen
//     outputs the filtered key, so the user hears what the gate hears.
//   - External key (side-chain): the detector listens to a second input.
//   - Make-up gain in dB, a dry/wet mix (the dry signal aligned sample for
//     sample: the chain adds no latency) and a click-free bypass (a linear
//     crossfade of kBypassCrossfadeMs).
//   - 16-bit outputs clipped at full scale and counted, or wrapped as in the
//     library (its exact results).
//
// The richer chain runs the arithmetic of the deliverable pickBuild chooses
// (release line 3 GENERIC_MULTI_CORE where DAZ is available, else release
// line 3 PENTIUM4), with its floating-point modes, compiled into the kit: with
// every extra setting neutral it gives that deliverable's output and meters,
// bit for bit. It needs SSE2 (every x86-64 processor has it).
//
// C++20, part of the host kit (gatecomp_host_kit). Nothing allocates or
// throws once a RichProcessor is constructed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gatecomp/gate_times.h"
#include "gatecomp/host_kit.h"
#include "gatecomp/rich_records.h"

namespace gatecomp::kit {

inline constexpr double kBypassCrossfadeMs = 10.0;

enum class Int16Overs {
    Clip,  // beyond full scale: clipped to 32767 / -32768 and counted
    Wrap,  // the low 16 bits, as the library stores them
};

// What the gate decides on: the peak of the last 7.5 to 15 ms of what the
// detector hears (its own), or the level detector's envelope, which the
// compressor uses too (the library's gate).
enum class GateDetector {
    Shared,
    Peak,
};

// The peak detector's window comes in two halves: the level is the larger
// peak of the running half and the one before it, so it holds a note's
// peak for 7.5 to 15 ms. Half a window is longer than the 6.1 ms between
// two peaks of a low E string's waveform (82.4 Hz, peaks of either sign),
// so the level does not flutter within a cycle; the whole window is short
// enough that the gate starts closing within 15 ms of a note's end.
inline constexpr double kGatePeakHalfWindowMs = 7.5;

// Gains, mix, the key filters' switches and key listen move over this time
// when a host changes them (output gain, make-up and mix ramp; the others
// crossfade), as bypass does: short enough to follow automation, long
// enough that a step of +12 dB adds less to a sample-to-sample step than a
// sine of 440 Hz takes by itself.
inline constexpr double kRampMs = 10.0;

// The library's settings and the extra steps. Their ranges and defaults are
// in the control table (gatecomp/controls.h); the extra steps are neutral
// (the library's output) with no hysteresis, the shortest hold, filters
// off, key listen off, no external key, make-up 0 dB, mix 100 %, enabled,
// the shared gate detector and no lookahead; the defaults differ in the
// hysteresis (3 dB) and the gate detector (peak), and in that 16-bit
// outputs clip.
struct RichSettings : Settings {
    double gateHysteresisDb = defaultOf(SettingsField::GateHysteresis);
    double gateHoldMs = defaultOf(SettingsField::GateHold);
    bool keyHighPassOn = defaultOf(SettingsField::KeyHighPassOn) != 0.0;
    double keyHighPassHz = defaultOf(SettingsField::KeyHighPass);
    bool keyLowPassOn = defaultOf(SettingsField::KeyLowPassOn) != 0.0;
    double keyLowPassHz = defaultOf(SettingsField::KeyLowPass);
    bool keyListen = defaultOf(SettingsField::KeyListen) != 0.0;
    double makeUpDb = defaultOf(SettingsField::MakeUp);
    double mixPercent = defaultOf(SettingsField::Mix);  // 0 (dry) to 100 (processed)
    bool enabled = defaultOf(SettingsField::Enabled) != 0.0;  // false: bypassed
    Int16Overs int16Overs = defaultOf(SettingsField::Int16Overs) != 0.0 ? Int16Overs::Wrap : Int16Overs::Clip;
    // The detector hears the key input that process() is given; without it
    // (or with no key given) it hears the processed input.
    bool externalKey = defaultOf(SettingsField::ExternalKey) != 0.0;
    GateDetector gateDetector =
        defaultOf(SettingsField::GateDetector) != 0.0 ? GateDetector::Peak : GateDetector::Shared;
    double lookaheadMs = defaultOf(SettingsField::Lookahead);
};

// The settings with every extra step neutral: the library's chain, whose
// output is the deliverable's bit for bit (the "library" preset).
RichSettings neutralRichSettings(const Settings& library = Settings{}) noexcept;

// Reading and setting any field of the table, the library's included
// (toggles and the 16-bit overs read as 0 or 1; setting them takes any
// value other than 0 as 1; not limited to the range).
double valueOf(const RichSettings& settings, SettingsField field) noexcept;
void setValue(RichSettings& settings, SettingsField field, double value) noexcept;

// The first problem of a RichSettings: a library setting (base), or an extra
// one (field, with a rule other than its range, or "").
struct RichSettingsCheck {
    SettingsCheck base;
    SettingsField field = SettingsField::None;
    const char* rule = "";

    bool ok() const noexcept { return base.ok() && field == SettingsField::None; }
    // "gate hysteresis 30 dB: must be between 0 and 20 dB". Allocates.
    std::string message(const RichSettings& settings) const;
};

RichSettingsCheck validate(const RichSettings& settings) noexcept;

// Butterworth sections (Q = 1/sqrt(2)) of the key filter.
BiquadCoefficients keyHighPass(double hz, double sampleRate) noexcept;
BiquadCoefficients keyLowPass(double hz, double sampleRate) noexcept;

// The extra steps' parameters. `steps` is left at All; a caller that knows
// that a block needs only the library's steps may set Library.
RichSettingsCheck computeRichParams(const RichSettings& settings, bool dazSupported, RichParams& params) noexcept;
// Whether every extra setting is neutral for a block of the given format
// (16-bit clipping counts as a step).
bool extraStepsNeutral(const RichSettings& settings, bool int16) noexcept;
// Gate closed, hold and filters at rest, the bypass crossfade at its end,
// the ramps at rest at the settings' values.
RichState initialRichState(const RichSettings& settings) noexcept;
// The output gain's multiplier times the make-up gain (what the gain ramp
// follows).
double outputGainOf(const RichSettings& settings) noexcept;
// Whether no ramp moves and none would start for settings of this
// outputGainOf (the library's steps alone may then run).
bool rampsAtRest(const RichState& state, double outputGain) noexcept;
// The lookahead in frames at the settings' sample rate.
std::int32_t lookaheadFrames(const RichSettings& settings) noexcept;

// The richer chain of a build: release line 3 GENERIC_MULTI_CORE and
// PENTIUM4 have one; nullptr for every other build.
const RichEntryPoints* richEntryPoints(const BuildInfo& build) noexcept;
// The build whose arithmetic the richer chain runs on this processor:
// pickBuild(cpu), or nullptr where that build has no richer chain (no SSE2).
const BuildInfo* richBuild(const CpuFeatures& cpu) noexcept;

// The gate as an editor shows it.
enum class GateState {
    Open,     // at or above the threshold, or between the two thresholds
    Holding,  // below the close threshold, held open
    Closing,  // closed, its gain still more than 1 dB above the floor
    Closed,   // at its floor (within 1 dB)
};

const char* describe(GateState state) noexcept;

struct RichMeters {
    MeterReading library;  // the state block's meters since their reset
    GateState gate;
    float gateLevel;  // what the gate decides on (the peak, or the envelope), linear, at the end of the last block
    float gateGain;  // linear, at the end of the last block
    float compGain;  // linear, at the end of the last block
    std::uint64_t clippedSamples;  // 16-bit samples beyond full scale (clipped or wrapped) since the reset
};

// One processing instance: settings, parameters, curve and state. Blocks
// of any length, one channel or a linked pair, Float32 or Int16, in place or
// not; with externalKey on, a key input of one channel (or, for a pair, one per channel) replaces
// the processed input as what the detector hears.
class RichProcessor {
public:
    // Throws SettingsError for invalid settings (with the message of the
    // check) and LoadError where this processor has no richer chain.
    explicit RichProcessor(const RichSettings& settings, const CpuFeatures& cpu = detectCpu());

    // New settings for the next block; the state carries on (a change of
    // `enabled` crossfades). Invalid settings are refused and the old ones
    // kept. Allocates nothing.
    RichSettingsCheck set(const RichSettings& settings) noexcept;
    const RichSettings& settings() const noexcept { return settings_; }

    // State and meters as after construction.
    void reset() noexcept;

    void process(const float* in, float* out, std::int32_t frames, const float* key = nullptr) noexcept;
    void process(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames,
                 const float* key0 = nullptr, const float* key1 = nullptr) noexcept;
    void process(const std::int16_t* in, std::int16_t* out, std::int32_t frames,
                 const std::int16_t* key = nullptr) noexcept;
    void process(const std::int16_t* in0, const std::int16_t* in1, std::int16_t* out0, std::int16_t* out1,
                 std::int32_t frames, const std::int16_t* key0 = nullptr, const std::int16_t* key1 = nullptr) noexcept;

    // Interleaved frames of `channels` samples (1, or 2 for the pair), as
    // audio files hold them; the key interleaved likewise, of keyChannels (1,
    // or for a pair 1 or 2; 0 or a null key: none).
    void processInterleaved(std::int32_t channels, const float* in, float* out, std::int32_t frames,
                            const float* key = nullptr, std::int32_t keyChannels = 0) noexcept;
    void processInterleaved(std::int32_t channels, const std::int16_t* in, std::int16_t* out, std::int32_t frames,
                            const std::int16_t* key = nullptr, std::int32_t keyChannels = 0) noexcept;

    RichMeters meters() const noexcept;
    void resetMeters() noexcept;

    // The delay the lookahead puts on the output, in frames: what a plugin
    // reports to its host as latency, and what a file's output is shifted
    // back by to line up with its input.
    std::int32_t latencyFrames() const noexcept { return lookahead_; }

    const BuildInfo& build() const noexcept { return *build_; }
    const GateCompParams& params() const noexcept { return params_; }
    const RichParams& richParams() const noexcept { return richParams_; }
    const GateCompState& state() const noexcept { return state_; }
    const RichState& richState() const noexcept { return richState_; }

private:
    // Where the samples of one call are: per channel, with the distance
    // between two frames of a channel (1, or the channels of interleaved
    // frames).
    struct Buffers {
        const void* in[2];
        void* out[2];
        const void* key[2];
        std::int32_t inStride, outStride, keyStride;
    };
    void run(bool pair, std::int32_t format, const Buffers& b, std::int32_t frames) noexcept;
    // One call of the entry point; `inputIsKey`: the detector hears b.key
    // (the undelayed input under lookahead) whatever the external key says.
    void call(bool pair, std::int32_t format, const Buffers& b, std::int32_t frames, bool inputIsKey) noexcept;
    // Under lookahead: the audio through the delay lines, the detector on
    // the undelayed input (or the external key), in parts.
    void runAhead(bool pair, std::int32_t format, const Buffers& b, std::int32_t frames) noexcept;
    void clearDelay() noexcept;

    const BuildInfo* build_;
    const RichEntryPoints* entries_;
    bool dazSupported_;
    RichSettings settings_;
    GateCompParams params_{};
    RichParams richParams_{};
    std::vector<float> curve_;  // room for the largest curve size
    const float* curvePointer_;
    GateCompState state_{};
    RichState richState_{};
    bool libraryStepsFloat_ = false, libraryStepsInt16_ = false;
    std::int32_t lookahead_ = 0;
    double outputGain_ = 1.0;  // outputGainOf(settings_), formed once per change of settings
    // The lookahead's delay lines, one per channel and sample format, with
    // room for the longest lookahead at the highest rate; the write
    // position of each format; and a part's delayed samples.
    std::vector<float> delayFloat_[2], aheadFloat_[2];
    std::vector<std::int16_t> delayInt16_[2], aheadInt16_[2];
    std::int32_t delayAt_[2] = {0, 0};
    bool delaying_ = false;
};

}  // namespace gatecomp::kit
