// The format-independent part of a plugin: settings from its controls,
// parameters and curve, the state block, the calls of the entry point and the
// meters.
#include "gatecomp/plugin_processor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gatecomp::kit {

namespace {

// The entry points count frames in an int32_t; longer blocks go in parts.
constexpr std::uint32_t kLongestCall = 1u << 30;
// A block with a null buffer goes in parts of this many frames through the
// scratch storage.
constexpr std::uint32_t kScratchFrames = 1024;

float meterDb(double linear) noexcept { return static_cast<float>(std::fmax(linearToDb(linear), kMeterFloorDb)); }

constexpr MeterLevels kClearedMeters{static_cast<float>(kMeters[0].restDb), static_cast<float>(kMeters[1].restDb),
                                     static_cast<float>(kMeters[2].restDb), static_cast<float>(kGateLevelMeter.restDb)};

// The richer chain, where it runs the arithmetic of the loaded or
// compiled-in build.
std::unique_ptr<RichProcessor> richerChainFor(const std::optional<Deliverable>& deliverable,
                                              const EntryPoints& compiledIn) {
    const BuildInfo* loaded = deliverable ? deliverable->build() : compiledIn.build;
    if (!loaded) return nullptr;
    const CpuFeatures cpu = detectCpu();
    const BuildInfo* rich = richBuild(cpu);
    if (!rich || rich->line != loaded->line || rich->target != loaded->target) return nullptr;
    return std::make_unique<RichProcessor>(RichSettings{}, cpu);
}

// The richer chain's settings as a plugin may set them: the key filters'
// corners below half the sample rate (a host's rate may be lower than the
// controls' range assumes).
RichSettings withinTheRate(RichSettings s) noexcept {
    const double highest = 0.45 * s.sampleRate;
    s.keyHighPassHz = std::fmin(s.keyHighPassHz, highest);
    s.keyLowPassHz = std::fmin(s.keyLowPassHz, highest);
    return s;
}

}  // namespace

PluginProcessor::PluginProcessor(Channels channels, std::string_view platformDir, const CpuFeatures& cpu)
    : PluginProcessor(channels, Deliverable::loadSuited(platformDir, cpu)) {}

PluginProcessor::PluginProcessor(Channels channels, Deliverable deliverable)
    : PluginProcessor(channels, std::optional<Deliverable>(std::move(deliverable)), EntryPoints{}) {}

PluginProcessor::PluginProcessor(Channels channels, EntryPoints compiledIn)
    : PluginProcessor(channels, std::nullopt, compiledIn) {
    if (!compiledIn.mono || !compiledIn.stereo) throw LoadError("a compiled-in build needs both entry points");
}

PluginProcessor::PluginProcessor(Channels channels, std::optional<Deliverable> deliverable, EntryPoints entries)
    : channels_(channels),
      deliverable_(std::move(deliverable)),
      entries_(deliverable_ ? EntryPoints{deliverable_->mono(), deliverable_->stereo()} : entries),
      rich_(richerChainFor(deliverable_, entries)),
      curve_(curveEntries(settings_)),
      scratch_(3 * kScratchFrames, 0.0f) {
    curvePointer_ = curve_.data();
    reset();
}

PluginProcessor::PluginProcessor(PluginProcessor&&) noexcept = default;
PluginProcessor& PluginProcessor::operator=(PluginProcessor&&) noexcept = default;
PluginProcessor::~PluginProcessor() = default;

void PluginProcessor::activate(double sampleRate) {
    RichSettings next = settings_;
    next.sampleRate = sampleRate;
    const SettingsCheck check = validate(static_cast<const Settings&>(next));
    if (!check.ok()) throw SettingsError(check, check.message(next));
    settings_ = next;
    changed_ = true;
    reset();
}

void PluginProcessor::reset() noexcept {
    update();
    state_ = initialState(params_);
    if (rich_) rich_->reset();
    meters_ = kClearedMeters;
    started_ = false;
    restart_ = false;
}

bool PluginProcessor::setControl(std::size_t index, double value) noexcept {
    if (index >= kAllPluginControlCount) return false;
    const Control& c = kControls[index];
    if (std::isnan(value)) return true;
    const double limited = clampToRange(c, value);
    if (valueOf(settings_, c.field) != limited) {
        setValue(settings_, c.field, limited);
        changed_ = true;
        if (!started_) restart_ = true;
    }
    return true;
}

bool PluginProcessor::set(SettingsField field, double value) noexcept {
    return setControl(indexOf(field), value);
}

void PluginProcessor::applyPreset(const Preset& preset) noexcept {
    for (std::size_t i = 0; i < kAllPluginControlCount; ++i) {
        setControl(i, valueOf(preset.settings, kControls[i].field));
    }
}

std::uint32_t PluginProcessor::latencyFrames() const noexcept {
    return rich_ ? static_cast<std::uint32_t>(lookaheadFrames(settings_)) : 0;
}

double PluginProcessor::control(std::size_t index) const noexcept {
    return index < kAllPluginControlCount ? valueOf(settings_, kControls[index].field) : 0.0;
}

void PluginProcessor::update() noexcept {
    if (!changed_) return;
    // Every setting lies in its range and the curve storage fits the curve
    // size, which never changes, so this cannot fail.
    computeParams(settings_, params_, curve_);
    if (rich_) rich_->set(withinTheRate(settings_));
    changed_ = false;
}

void PluginProcessor::run(const float* const* inputs, float* const* outputs, std::uint32_t frames,
                          const float* const* keys) noexcept {
    update();
    if (frames == 0) return;
    if (!started_ && restart_) {
        // The settings changed after activate() or reset(), before this first
        // frame: start from the state they give.
        state_ = initialState(params_);
        if (rich_) rich_->reset();
    }
    started_ = true;
    restart_ = false;
    const std::int32_t count = channels_ == Channels::LinkedPair ? 2 : 1;
    bool connected = true;
    for (std::int32_t c = 0; c < count; ++c) connected = connected && inputs[c] && outputs[c];
    if (connected) {
        for (std::uint32_t done = 0; done < frames;) {
            const std::uint32_t part = std::min(frames - done, kLongestCall);
            call(inputs, outputs, done, part, keys);
            done += part;
        }
    } else {
        // Null inputs read the silence at the start of the scratch storage;
        // null outputs go to a sink of their own behind it.
        const float* in[2]{};
        float* out[2]{};
        for (std::int32_t c = 0; c < count; ++c) {
            in[c] = inputs[c];
            out[c] = outputs[c];
        }
        for (std::uint32_t done = 0; done < frames;) {
            const std::uint32_t part = std::min(frames - done, kScratchFrames);
            const float* partIn[2]{};
            float* partOut[2]{};
            for (std::int32_t c = 0; c < count; ++c) {
                partIn[c] = in[c] ? in[c] + done : scratch_.data();
                partOut[c] = out[c] ? out[c] + done : scratch_.data() + kScratchFrames * (1 + c);
            }
            const float* partKey[2]{};
            for (std::int32_t c = 0; keys && c < count; ++c) partKey[c] = keys[c] ? keys[c] + done : nullptr;
            call(partIn, partOut, 0, part, partKey);
            done += part;
        }
    }
    const RichMeters rich = rich_ ? rich_->meters() : RichMeters{};
    const MeterReading m = rich_ ? rich.library : readMeters(state_);
    const double gateLevel = rich_ ? rich.gateLevel : state_.envelope;
    meters_ = MeterLevels{meterDb(m.inputPeak), meterDb(m.envelopePeak), meterDb(m.gainMeasured ? m.combinedGain : 1.0),
                          meterDb(gateLevel)};
    if (rich_) {
        rich_->resetMeters();
    } else {
        resetMeters(state_);
    }
}

void PluginProcessor::call(const float* const* inputs, float* const* outputs, std::uint32_t done,
                           std::uint32_t frames, const float* const* keys) noexcept {
    const bool pair = channels_ == Channels::LinkedPair;
    if (rich_) {
        const float* key0 = keys && keys[0] ? keys[0] + done : nullptr;
        const float* key1 = pair && key0 && keys[1] ? keys[1] + done : nullptr;
        const auto n = static_cast<std::int32_t>(frames);
        if (pair) {
            rich_->process(inputs[0] + done, inputs[1] + done, outputs[0] + done, outputs[1] + done, n, key0, key1);
        } else {
            rich_->process(inputs[0] + done, outputs[0] + done, n, key0);
        }
        return;
    }
    const std::int32_t count = pair ? 2 : 1;
    ChannelBuffer in[2]{}, out[2]{};
    for (std::int32_t c = 0; c < count; ++c) {
        in[c] = ChannelBuffer{const_cast<float*>(inputs[c] + done), 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
        out[c] = ChannelBuffer{outputs[c] + done, 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
    }
    std::int32_t framesOut = 0;
    (pair ? entries_.stereo : entries_.mono)(in, count, static_cast<std::int32_t>(frames), out, count, &framesOut,
                                            &params_, &state_, &curvePointer_);
}

}  // namespace gatecomp::kit
