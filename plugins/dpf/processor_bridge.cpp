/*
 * Turns control changes into processing parameters and runs audio blocks through the mono or
 * stereo entry point. setControl stores a limited value and raises changed_; updateParams, which
 * activate and run both call, then copies the controls into settings_ and recomputes params_ and
 * curve_. run passes these with state_ to the processing, reads the meters out of state_ after
 * each call and leaves them in meters_ in dB. The shared members are plain fields without locks or
 * atomics, so calls that change controls must not overlap run.
 */
#include "processor_bridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gatecomp/presets.h"

namespace gatecomp::plugins {

namespace {

// Unconnected buffers are replaced by scratch storage of this many frames;
// longer blocks then run in pieces of this size.
constexpr std::uint32_t kScratchFrames = 1024;

// fmax and fmin return the other operand when one is NaN, so a NaN level ends up as kMeterMinDb
// instead of reaching the display.
float toDb(double linear) noexcept {
    return static_cast<float>(std::fmin(std::fmax(kit::linearToDb(linear), kMeterMinDb), kMeterMaxDb));
}

// A field without a case is dropped silently, so a control added to kControls has no effect until
// it gets a case here.
void setField(kit::Settings& s, kit::SettingsField field, float value) noexcept {
    using F = kit::SettingsField;
    const double v = value;
    switch (field) {
        case F::CompThreshold: s.compThresholdDb = v; break;
        case F::CompRatio: s.compRatio = v; break;
        case F::CompKnee: s.compKneeDb = v; break;
        case F::CompAttack: s.compAttackMs = v; break;
        case F::CompRelease: s.compReleaseMs = v; break;
        case F::DetectorAttack: s.detectorAttackMs = v; break;
        case F::DetectorRelease: s.detectorReleaseMs = v; break;
        case F::GateThreshold: s.gateThresholdDb = v; break;
        case F::GateFloor: s.gateFloorDb = v; break;
        case F::GateOpen: s.gateOpenMs = v; break;
        case F::GateClose: s.gateCloseMs = v; break;
        case F::OutputGainSteps: s.outputGainSteps = static_cast<int>(std::lround(v)); break;
        default: break;
    }
}

}  // namespace

ProcessorBridge::ProcessorBridge(bool pair, Processing processing, double sampleRate)
    : pair_(pair), processing_(processing), silence_(3 * kScratchFrames, 0.0f) {
    // The rate must be set before curveEntries reads the settings. The curve is not resized
    // afterwards, which keeps curvePointer_ valid.
    settings_.sampleRate = sampleRate;
    curve_.resize(kit::curveEntries(settings_));
    curvePointer_ = curve_.data();
    meters_.fill(kMeterMinDb);
    applyDefaults();
    activate(sampleRate);
}

void ProcessorBridge::activate(double sampleRate) noexcept {
    settings_.sampleRate = sampleRate;
    // Forces a recompute even when no control moved, because the settings include the rate. fresh_
    // must be set before updateParams, which resets state_ only while it is true.
    changed_ = true;
    fresh_ = true;
    updateParams();
    meters_.fill(kMeterMinDb);
}

void ProcessorBridge::setControl(std::size_t index, float value) noexcept {
    // NaN has to be caught first: clamp would let it through, and since it never equals the stored
    // value it would be kept.
    if (index >= kControlCount || std::isnan(value)) return;
    const Control& c = kControls[index];
    value = std::clamp(value, c.min, c.max);
    if (c.integer) value = std::round(value);
    if (value == controls_[index]) return;
    controls_[index] = value;
    changed_ = true;
}

float ProcessorBridge::control(std::size_t index) const noexcept {
    return index < kControlCount ? controls_[index] : 0.0f;
}

void ProcessorBridge::applyPreset(std::size_t index) noexcept {
    const auto presets = kit::allPresets();
    if (index >= presets.size()) return;
    for (std::size_t c = 0; c < kControlCount; ++c) {
        setControl(c, static_cast<float>(kit::valueOf(presets[index].settings, kControls[c].field)));
    }
}

void ProcessorBridge::applyDefaults() noexcept {
    for (std::size_t c = 0; c < kControlCount; ++c) setControl(c, kControls[c].def);
}

void ProcessorBridge::updateParams() noexcept {
    if (!changed_) return;
    // Cleared before the computation, so settings that fail are not retried every block but only
    // after the next control or rate change.
    changed_ = false;
    for (std::size_t c = 0; c < kControlCount; ++c) setField(settings_, kControls[c].field, controls_[c]);
    paramsValid_ = kit::computeParams(settings_, params_, curve_).ok();
    // Hosts that send the settings with the first block (CLAP does, as
    // events of process()) start from the state of those settings, as a host
    // that sets them before activation does.
    if (fresh_) state_ = kit::initialState(params_);
}

void ProcessorBridge::run(const float* const* in, float* const* out, std::uint32_t frames) noexcept {
    updateParams();
    if (frames == 0) return;
    // Comes after the return for zero frames, so an empty block that only carries settings still
    // counts as before the start.
    fresh_ = false;
    const int n = channels();
    const bool ready = paramsValid_ && processing_.mono && processing_.stereo;
    if (!ready) {
        for (int c = 0; c < n; ++c) {
            if (out[c]) std::memset(out[c], 0, sizeof(float) * frames);
        }
        return;
    }
    bool complete = true;
    for (int c = 0; c < n; ++c) complete = complete && in[c] && out[c];

    float peak = 0.0f, envelope = 0.0f, gain = 1.0f;
    bool gainMeasured = false;
    std::uint32_t done = 0;
    while (done < frames) {
        // With every buffer connected the whole block is one call. Otherwise 2500 frames run as
        // 1024, 1024 and 452, with state_ carried from one piece to the next.
        const std::uint32_t chunk = complete ? frames - done : std::min(frames - done, kScratchFrames);
        ChannelBuffer inputs[2]{}, outputs[2]{};
        for (int c = 0; c < n; ++c) {
            // Unconnected: silence in, the output into discarded scratch
            // storage behind it (one per channel).
            const float* src = in[c] ? in[c] + done : silence_.data();
            float* dst = out[c] ? out[c] + done : silence_.data() + kScratchFrames * (1 + c);
            inputs[c] = {const_cast<float*>(src), 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
            outputs[c] = {dst, 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
        }
        std::int32_t framesOut = 0;
        const auto count = static_cast<std::int32_t>(chunk);
        if (pair_) {
            processing_.stereo(inputs, 2, count, outputs, 2, &framesOut, &params_, &state_, &curvePointer_);
        } else {
            processing_.mono(inputs, 1, count, outputs, 1, &framesOut, &params_, &state_, &curvePointer_);
        }
        const kit::MeterReading m = kit::readMeters(state_);
        peak = std::fmax(peak, m.inputPeak);
        envelope = std::fmax(envelope, m.envelopePeak);
        if (m.gainMeasured && (!gainMeasured || std::fabs(m.combinedGain - 0.25f) > std::fabs(gain - 0.25f))) {
            gain = m.combinedGain;
            gainMeasured = true;
        }
        // Each piece must start with clean meters, as its peaks are merged into the block's maxima
        // above.
        kit::resetMeters(state_);
        done += chunk;
    }
    meters_[InputPeak] = toDb(peak);
    meters_[EnvelopePeak] = toDb(envelope);
    meters_[Gain] = toDb(gainMeasured ? gain : 1.0f);
}

}  // namespace gatecomp::plugins
