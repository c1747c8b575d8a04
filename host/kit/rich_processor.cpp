// One instance of the richer chain: settings, parameters, curve and state,
// and blocks run through the entry points of the build the kit picks.
#include <cmath>

#include "gatecomp/rich_chain.h"

namespace gatecomp::kit {

namespace {

// Drives one or two channels through the entry points of the build chosen at construction. The
// constructor calls set before reset, because the initial state is derived from the parameters set
// has stored. Both process and processInterleaved pack their pointers into two-element arrays and
// hand them to run, which describes the channels and decides for the block at hand whether the
// library's steps alone are enough. The decision is kept in richParams_.steps, and meters branches
// on that same field. Settings may change between blocks, since set leaves the running state
// alone.
constexpr std::int32_t kFloat32 = 1;
constexpr std::int32_t kInt16 = 3;

// ChannelBuffer has one mutable pointer for inputs and outputs alike, hence the const_cast. The
// stride counts samples, not bytes: interleaved stereo passes 2.
ChannelBuffer bufferOf(const void* data, std::int32_t format, std::int32_t stride = 1) {
    return ChannelBuffer{const_cast<void*>(data), stride, format, 0, 0};
}

// Channel c of interleaved samples of `bytes` each.
const void* channelOf(const void* data, std::int32_t c, std::size_t bytes) {
    // Null has to stay null, because run tells an absent key by its pointer. For 16-bit samples
    // channel 1 starts 2 bytes in, for float 4.
    return data ? static_cast<const char*>(data) + static_cast<std::size_t>(c) * bytes : nullptr;
}

}  // namespace

// Throws if the processor has no build of this chain or if the settings are refused, so a
// constructed object has entry points and valid parameters.
RichProcessor::RichProcessor(const RichSettings& settings, const CpuFeatures& cpu)
    : build_(richBuild(cpu)), entries_(build_ ? richEntryPoints(*build_) : nullptr), dazSupported_(cpu.daz),
      settings_(settings) {
    if (!entries_) throw LoadError("the richer chain needs SSE2, which this processor lacks");
    // set validates again but only returns its verdict. The check here is what turns a refusal
    // into an exception.
    const RichSettingsCheck check = validate(settings);
    if (!check.ok()) {
        // SettingsError takes a SettingsCheck, so a refusal of an extra setting is repacked as
        // one, while a refusal of a base setting is passed on as it is.
        throw SettingsError(check.base.ok() ? SettingsCheck{check.field, check.rule} : check.base, check.message(settings));
    }
    // Sized once for the largest curve before its address is taken. A later reallocation would
    // leave curvePointer_ dangling.
    curve_.resize(static_cast<std::size_t>(rangeOf(SettingsField::CurveSize).max) + 1);
    curvePointer_ = curve_.data();
    set(settings);
    reset();
}

// Both records are computed into locals and stored only when both succeed, so refused settings
// leave settings_, params_ and richParams_ as they were.
RichSettingsCheck RichProcessor::set(const RichSettings& settings) noexcept {
    GateCompParams params{};
    RichParams rich{};
    RichSettingsCheck check;
    check.base = computeParams(settings, params, curve_);
    if (!check.ok()) return check;
    check = computeRichParams(settings, dazSupported_, rich);
    if (!check.ok()) {
        // The curve may hold the refused settings' entries: back to ours.
        computeParams(settings_, params_, curve_);
        return check;
    }
    settings_ = settings;
    params_ = params;
    richParams_ = rich;
    // Worked out here once for either sample format, so that run has only a flag to read. The two
    // can differ, because clipping of overs counts as an extra step for 16-bit samples only.
    libraryStepsFloat_ = extraStepsNeutral(settings, false);
    libraryStepsInt16_ = extraStepsNeutral(settings, true);
    return check;
}

// Starts from the settings last accepted by set. The count of clipped samples goes back to zero
// too.
void RichProcessor::reset() noexcept {
    state_ = initialState(params_);
    richState_ = initialRichState(settings_);
}

// Entry 1 of each array is read only for a pair. The library's steps also require enabledMix to be
// exactly 1.0, so that a bypass crossfade still under way is not cut short.
void RichProcessor::run(bool pair, std::int32_t format, const void* const in[2], void* const out[2],
                        std::int32_t frames, const void* const key[2], std::int32_t stride,
                        std::int32_t keyStride) noexcept {
    const int channels = pair ? 2 : 1;
    ChannelBuffer inputs[2], outputs[2], keys[2];
    std::int32_t keyChannels = 0;
    for (int c = 0; c < channels; ++c) {
        inputs[c] = bufferOf(in[c], format, stride);
        outputs[c] = bufferOf(out[c], format, stride);
        // Keys are packed from the front: a pair with only key[0] gives keyChannels 1. With
        // externalKey off, supplied keys are ignored.
        if (key[c] && settings_.externalKey) keys[keyChannels++] = bufferOf(key[c], format, keyStride);
    }
    // The library's steps alone where nothing else would act in this block;
    // entering the extra steps, the gate's own state starts as the
    // library's comparison leaves it.
    const bool library = (format == kInt16 ? libraryStepsInt16_ : libraryStepsFloat_) && keyChannels == 0 &&
                         richState_.enabledMix == 1.0;
    if (!library && richParams_.steps == RichSteps::Library) {
        richState_.gateOpen = !(params_.gateThreshold > state_.envelope);
        richState_.holdLeft = 0;
    }
    richParams_.steps = library ? RichSteps::Library : RichSteps::All;
    std::int32_t framesOut = 0;
    const RichProcessFn entry = pair ? entries_->stereo : entries_->mono;
    entry(inputs, channels, frames, outputs, channels, &framesOut, &params_, &state_, &curvePointer_, keys,
          keyChannels, &richParams_, &richState_);
}

void RichProcessor::process(const float* in, float* out, std::int32_t frames, const float* key) noexcept {
    const void* const ins[2] = {in, nullptr};
    void* const outs[2] = {out, nullptr};
    const void* const keys[2] = {key, nullptr};
    run(false, kFloat32, ins, outs, frames, keys);
}

void RichProcessor::process(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames,
                            const float* key0, const float* key1) noexcept {
    const void* const ins[2] = {in0, in1};
    void* const outs[2] = {out0, out1};
    // Without key0 the second key is dropped as well. Otherwise run would pack key1 into the first
    // place and use it as the only key.
    const void* const keys[2] = {key0, key0 ? key1 : nullptr};
    run(true, kFloat32, ins, outs, frames, keys);
}

void RichProcessor::process(const std::int16_t* in, std::int16_t* out, std::int32_t frames,
                            const std::int16_t* key) noexcept {
    const void* const ins[2] = {in, nullptr};
    void* const outs[2] = {out, nullptr};
    const void* const keys[2] = {key, nullptr};
    run(false, kInt16, ins, outs, frames, keys);
}

void RichProcessor::process(const std::int16_t* in0, const std::int16_t* in1, std::int16_t* out0,
                            std::int16_t* out1, std::int32_t frames, const std::int16_t* key0,
                            const std::int16_t* key1) noexcept {
    const void* const ins[2] = {in0, in1};
    void* const outs[2] = {out0, out1};
    const void* const keys[2] = {key0, key0 ? key1 : nullptr};
    run(true, kInt16, ins, outs, frames, keys);
}

RichMeters RichProcessor::meters() const noexcept {
    // Under the library's steps alone the gate is open exactly where its
    // comparison says so.
    const bool library = richParams_.steps == RichSteps::Library;
    // The negated comparison counts an envelope equal to the threshold as open.
    const bool open = library ? !(params_.gateThreshold > state_.envelope) : richState_.gateOpen != 0;
    // With a threshold of 0.01 and a factor of 0.5, an envelope of 0.007 is plainly open. At 0.004
    // an open gate is holding, provided holdLeft is below holdFrames.
    const bool holding = !library && open && params_.gateThreshold > state_.envelope &&
                         static_cast<double>(params_.gateThreshold) * richParams_.gateHysteresisFactor > state_.envelope && richState_.holdLeft < richParams_.holdFrames;
    GateState gate = GateState::Open;
    if (holding) {
        gate = GateState::Holding;
    } else if (!open) {
        // A gain above this margin over the floor is reported as closing, and one at or below it
        // as closed.
        const double settled = static_cast<double>(params_.gateFloorGain) * dbToLinear(kGateSettledDb);
        gate = static_cast<double>(state_.gateGain) > settled ? GateState::Closing : GateState::Closed;
    }
    return RichMeters{
        .library = readMeters(state_),
        .gate = gate,
        .gateGain = state_.gateGain,
        .compGain = state_.compGain,
        .clippedSamples = richState_.clippedSamples,
    };
}

void RichProcessor::resetMeters() noexcept {
    // The qualification is needed: inside the class the plain name finds this member function, not
    // the free one.
    kit::resetMeters(state_);
    richState_.clippedSamples = 0;
}

// The channel count doubles as the stride. A single-channel key gives a null second key, so run
// passes one key channel even for stereo.
void RichProcessor::processInterleaved(std::int32_t channels, const float* in, float* out, std::int32_t frames,
                                       const float* key, std::int32_t keyChannels) noexcept {
    const std::size_t bytes = sizeof(float);
    const void* const ins[2] = {in, channelOf(in, 1, bytes)};
    void* const outs[2] = {out, out + 1};
    const void* const keys[2] = {key, keyChannels == 2 ? channelOf(key, 1, bytes) : nullptr};
    run(channels == 2, kFloat32, ins, outs, frames, keys, channels, keyChannels);
}

void RichProcessor::processInterleaved(std::int32_t channels, const std::int16_t* in, std::int16_t* out,
                                       std::int32_t frames, const std::int16_t* key,
                                       std::int32_t keyChannels) noexcept {
    const std::size_t bytes = sizeof(std::int16_t);
    const void* const ins[2] = {in, channelOf(in, 1, bytes)};
    // With one channel the second pointer is formed but run does not read it.
    void* const outs[2] = {out, out + 1};
    const void* const keys[2] = {key, keyChannels == 2 ? channelOf(key, 1, bytes) : nullptr};
    run(channels == 2, kInt16, ins, outs, frames, keys, channels, keyChannels);
}

}  // namespace gatecomp::kit
