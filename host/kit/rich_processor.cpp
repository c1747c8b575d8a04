// One instance of the richer chain: settings, parameters, curve and state,
// and blocks run through the entry points of the build the kit picks.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "gatecomp/rich_chain.h"

namespace gatecomp::kit {

namespace {

// These two values fill a ChannelBuffer's format field; runAhead also compares against kInt16 to
// choose between the float and 16-bit delay lines and scratch buffers.
constexpr std::int32_t kFloat32 = 1;
constexpr std::int32_t kInt16 = 3;

ChannelBuffer bufferOf(const void* data, std::int32_t format, std::int32_t stride = 1) {
    // The const_cast lets one helper describe inputs, keys and outputs alike, because
    // ChannelBuffer holds a pointer to non-const data.
    return ChannelBuffer{const_cast<void*>(data), stride, format, 0, 0};
}

// Channel c of interleaved samples of `bytes` each.
const void* channelOf(const void* data, std::int32_t c, std::size_t bytes) {
    // A null pointer stays null instead of becoming a small bogus address, so that call's null
    // test still recognises an absent key channel.
    return data ? static_cast<const char*>(data) + static_cast<std::size_t>(c) * bytes : nullptr;
}

// The longest delay a lookahead asks for, at the highest accepted rate, and
// the frames of one part of a call under lookahead.
constexpr std::int32_t kDelayCapacity =
    static_cast<std::int32_t>(kLongestLookaheadMs * 768000.0 / 1000.0) + 1;
// Parts are bounded because the delayed input of each one is laid out in a fixed scratch buffer of
// this length. A call of 2500 frames runs as 1024, 1024 and 452.
constexpr std::int32_t kAheadPart = 1024;
static_assert(kDelayCapacity > kLongestLookaheadMs * 768000.0 / 1000.0);

template <class T>
T* offsetBy(T* data, std::int32_t samples, std::size_t bytes) {
    // An absent channel stays absent at whatever offset a part begins.
    if (!data) return nullptr;
    using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
    // Stepping in bytes lets T be void, for which pointer arithmetic is not defined; Byte keeps
    // the constness of T.
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(data) + static_cast<std::ptrdiff_t>(samples) * static_cast<std::ptrdiff_t>(bytes));
}

// Copies `n` samples from a ring of `size` starting at `from`, wrapping
// once at most; returns the position after them.
template <class Sample>
std::int32_t fromRing(const Sample* ring, std::int32_t size, std::int32_t from, Sample* out, std::int32_t n) {
    // Needs 0 <= from < size and n <= size. With size 10, from 8 and n 5, the first copy takes
    // positions 8 and 9, the second takes 0 to 2, and 3 is returned.
    const std::int32_t first = std::min(n, size - from);
    std::copy(ring + from, ring + from + first, out);
    std::copy(ring, ring + (n - first), out + first);
    return from + n >= size ? from + n - size : from + n;
}

// A part of one channel through its delay line, which holds the channel's
// latest samples up to the write position `at`: the output's first `delay`
// samples come from the line, the rest straight from the part's own input;
// then the part's input goes into the line (whole runs are copied: a part
// is shorter than the line).
template <class Sample>
void delayed(const Sample* in, std::int32_t stride, Sample* out, std::int32_t frames, std::vector<Sample>& line,
             std::int32_t at, std::int32_t delay) {
    const auto size = static_cast<std::int32_t>(line.size());
    Sample* ring = line.data();
    // With a delay of 480 and a part of 1024, 480 samples come from the line and the other 544 are
    // in[0] to in[543]. With a delay of 2000 the whole part comes from the line and none of its
    // own input is heard yet.
    const std::int32_t fromLine = std::min(delay, frames);
    // The line must be read before the new input is written, since the write may overwrite the
    // very samples that are due out now.
    fromRing(ring, size, at - delay < 0 ? at - delay + size : at - delay, out, fromLine);
    if (stride == 1) {
        std::copy(in, in + (frames - fromLine), out + fromLine);
        // The write wraps like the read: what fits before the end of the ring goes at the write
        // position, and the remainder at its start.
        const std::int32_t first = std::min(frames, size - at);
        std::copy(in, in + first, ring + at);
        std::copy(in + first, in + frames, ring);
        return;
    }
    // Output sample i is input sample i - delay. Starting at fromLine keeps that index from going
    // negative, and the loop does not run at all when the delay covers the whole part.
    for (std::int32_t i = fromLine; i < frames; ++i) out[i] = in[static_cast<std::ptrdiff_t>(i - delay) * stride];
    for (std::int32_t i = 0; i < frames; ++i) {
        ring[at] = in[static_cast<std::ptrdiff_t>(i) * stride];
        // This advances a local copy of the position only; runAhead moves the shared one once all
        // channels of the part are through.
        if (++at == size) at = 0;
    }
}

}  // namespace

// A processor without a build for the richer chain is refused before the settings are looked at.
// Settings are then validated up front so that a refusal becomes an exception, whereas set reports
// it by its return value.
RichProcessor::RichProcessor(const RichSettings& settings, const CpuFeatures& cpu)
    : build_(richBuild(cpu)), entries_(build_ ? richEntryPoints(*build_) : nullptr), dazSupported_(cpu.daz),
      settings_(settings) {
    if (!entries_) throw LoadError("the richer chain needs SSE2, which this processor lacks");
    const RichSettingsCheck check = validate(settings);
    if (!check.ok()) {
        // A failure in the library's own settings is passed on as it is; one in the extra settings
        // is repackaged as a SettingsCheck with the same field and rule.
        throw SettingsError(check.base.ok() ? SettingsCheck{check.field, check.rule} : check.base, check.message(settings));
    }
    // The curve gets room for the largest size the control table allows, plus one entry.
    // curvePointer_ refers into this storage and its address goes to every entry call, so the
    // vector must not be reallocated afterwards.
    curve_.resize(static_cast<std::size_t>(rangeOf(SettingsField::CurveSize).max) + 1);
    curvePointer_ = curve_.data();
    for (int c = 0; c < 2; ++c) {
        delayFloat_[c].assign(kDelayCapacity, 0.0f);
        delayInt16_[c].assign(kDelayCapacity, 0);
        aheadFloat_[c].assign(kAheadPart, 0.0f);
        aheadInt16_[c].assign(kAheadPart, 0);
    }
    set(settings);
    // Reset has to follow set, because the initial state is derived from params_.
    reset();
}

// New values are computed into locals and committed only after both checks pass, so a refusal
// leaves the settings and parameters in force. The curve is the exception: it is computed in
// place.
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
    // Entering or leaving the peak gate detector, it starts from the
    // envelope: the level the gate decided on until then.
    if (rich.gatePeak && !richParams_.gatePeak) {
        // The level is the larger of the two peaks, so 0 and the envelope together give exactly
        // the envelope. The test above compares with the old richParams_ and must therefore come
        // before they are replaced.
        richState_.gatePeak[0] = 0.0;
        richState_.gatePeak[1] = state_.envelope;
        richState_.gatePeakFrames = 0;
    }
    settings_ = settings;
    params_ = params;
    richParams_ = rich;
    // Neutrality is kept per sample format, because clipping of 16-bit overs counts as an extra
    // step only for 16-bit blocks.
    libraryStepsFloat_ = extraStepsNeutral(settings, false);
    libraryStepsInt16_ = extraStepsNeutral(settings, true);
    lookahead_ = lookaheadFrames(settings);
    // The gain is not pushed into richState_ here. Going from 0 to 1 output gain steps doubles
    // outputGain_ while gainTarget still holds the old value; rampsAtRest sees the difference, and
    // call then runs the extra steps.
    outputGain_ = outputGainOf(settings);
    return check;
}

// Settings, parameters and curve survive; the detector, gate, filter, ramp and meter state starts
// again from them, and the delay lines fall silent.
void RichProcessor::reset() noexcept {
    state_ = initialState(params_);
    richState_ = initialRichState(settings_);
    clearDelay();
}

// Both formats are cleared together with their write positions. The flag drops too, so a caller
// that goes on delaying must raise it afterwards, as runAhead does.
void RichProcessor::clearDelay() noexcept {
    for (int c = 0; c < 2; ++c) {
        std::fill(delayFloat_[c].begin(), delayFloat_[c].end(), 0.0f);
        std::fill(delayInt16_[c].begin(), delayInt16_[c].end(), std::int16_t{0});
    }
    delayAt_[0] = delayAt_[1] = 0;
    delaying_ = false;
}

void RichProcessor::run(bool pair, std::int32_t format, const Buffers& b, std::int32_t frames) noexcept {
    if (lookahead_ > 0 && frames > 0) {
        runAhead(pair, format, b, frames);
        return;
    }
    // Input handled on this path never enters the delay line. Dropping the flag makes the next
    // lookahead start from silence, not from samples left over from an earlier one.
    delaying_ = false;
    call(pair, format, b, frames, false);
}

// The audio is delayed by lookahead_ frames while the key is not, which lets the detector react to
// a sound before that sound reaches the output. The key is the external one if it is enabled and
// supplied, otherwise the undelayed input.
void RichProcessor::runAhead(bool pair, std::int32_t format, const Buffers& b, std::int32_t frames) noexcept {
    // A lookahead that starts delays what follows by silence.
    if (!delaying_) clearDelay();
    delaying_ = true;
    const int channels = pair ? 2 : 1;
    const bool int16 = format == kInt16;
    const std::size_t bytes = int16 ? sizeof(std::int16_t) : sizeof(float);
    const bool external = settings_.externalKey && b.key[0];
    // Each sample format has its own lines and therefore its own write position.
    std::int32_t& at = delayAt_[int16 ? 1 : 0];
    for (std::int32_t done = 0; done < frames;) {
        const std::int32_t part = std::min(frames - done, kAheadPart);
        Buffers p{};
        p.inStride = 1;
        p.outStride = b.outStride;
        p.keyStride = external ? b.keyStride : b.inStride;
        for (int c = 0; c < channels; ++c) {
            const void* in = offsetBy(b.in[c], done * b.inStride, bytes);
            if (int16) {
                delayed(static_cast<const std::int16_t*>(in), b.inStride, aheadInt16_[c].data(), part,
                        delayInt16_[c], at, lookahead_);
                p.in[c] = aheadInt16_[c].data();
            } else {
                delayed(static_cast<const float*>(in), b.inStride, aheadFloat_[c].data(), part, delayFloat_[c], at,
                        lookahead_);
                p.in[c] = aheadFloat_[c].data();
            }
            // Only the input is replaced by a scratch buffer; output goes straight to the caller's
            // memory with the caller's stride.
            p.out[c] = offsetBy(b.out[c], done * b.outStride, bytes);
            p.key[c] = external ? offsetBy(b.key[c], done * b.keyStride, bytes) : in;
        }
        // Both channels of a part have to use the same position, so it moves once, after the
        // channel loop.
        at = (at + part) % kDelayCapacity;
        // The last argument makes call accept the key even when externalKey is off, since here it
        // may be the input itself.
        call(pair, format, p, part, true);
        done += part;
    }
}

void RichProcessor::call(bool pair, std::int32_t format, const Buffers& b, std::int32_t frames,
                         bool inputIsKey) noexcept {
    const int channels = pair ? 2 : 1;
    ChannelBuffer inputs[2], outputs[2], keys[2];
    std::int32_t keyChannels = 0;
    for (int c = 0; c < channels; ++c) {
        inputs[c] = bufferOf(b.in[c], format, b.inStride);
        outputs[c] = bufferOf(b.out[c], format, b.outStride);
        // Keys are packed from the front and counted, so a stereo block with a single key channel
        // passes a count of 1.
        if (b.key[c] && (settings_.externalKey || inputIsKey)) keys[keyChannels++] = bufferOf(b.key[c], format, b.keyStride);
    }
    // The library's steps alone where nothing else would act in this block;
    // entering the extra steps, the gate's own state starts as the
    // library's comparison leaves it.
    const bool library = (format == kInt16 ? libraryStepsInt16_ : libraryStepsFloat_) && keyChannels == 0 &&
                         richState_.enabledMix == 1.0 && rampsAtRest(richState_, outputGain_);
    if (!library && richParams_.steps == RichSteps::Library) {
        // A level equal to the threshold counts as open: with both at 0.1 the comparison is false
        // and gateOpen becomes 1. meters uses the same expression.
        richState_.gateOpen = !(params_.gateThreshold > state_.envelope);
        richState_.holdLeft = 0;
        richState_.gatePeak[0] = 0.0;
        richState_.gatePeak[1] = state_.envelope;
        richState_.gatePeakFrames = 0;
    }
    // The choice is made afresh for every block and kept in richParams_, where meters reads which
    // set of steps applies.
    richParams_.steps = library ? RichSteps::Library : RichSteps::All;
    std::int32_t framesOut = 0;
    const RichProcessFn entry = pair ? entries_->stereo : entries_->mono;
    entry(inputs, channels, frames, outputs, channels, &framesOut, &params_, &state_, &curvePointer_, keys,
          keyChannels, &richParams_, &richState_);
}

void RichProcessor::process(const float* in, float* out, std::int32_t frames, const float* key) noexcept {
    run(false, kFloat32, Buffers{{in, nullptr}, {out, nullptr}, {key, nullptr}, 1, 1, 1}, frames);
}

void RichProcessor::process(const float* in0, const float* in1, float* out0, float* out1, std::int32_t frames,
                            const float* key0, const float* key1) noexcept {
    // A second key without a first is dropped, because runAhead looks at the first alone to decide
    // whether an external key was supplied.
    run(true, kFloat32, Buffers{{in0, in1}, {out0, out1}, {key0, key0 ? key1 : nullptr}, 1, 1, 1}, frames);
}

void RichProcessor::process(const std::int16_t* in, std::int16_t* out, std::int32_t frames,
                            const std::int16_t* key) noexcept {
    run(false, kInt16, Buffers{{in, nullptr}, {out, nullptr}, {key, nullptr}, 1, 1, 1}, frames);
}

void RichProcessor::process(const std::int16_t* in0, const std::int16_t* in1, std::int16_t* out0,
                            std::int16_t* out1, std::int32_t frames, const std::int16_t* key0,
                            const std::int16_t* key1) noexcept {
    run(true, kInt16, Buffers{{in0, in1}, {out0, out1}, {key0, key0 ? key1 : nullptr}, 1, 1, 1}, frames);
}

RichMeters RichProcessor::meters() const noexcept {
    // Under the library's steps alone the gate is open exactly where its
    // comparison says so.
    const bool library = richParams_.steps == RichSteps::Library;
    // The peak detector's level is the larger of its two stored peaks; otherwise the shared
    // envelope is the level the gate goes by.
    const double level = !library && richParams_.gatePeak
                             ? std::max(richState_.gatePeak[0], richState_.gatePeak[1])
                             : static_cast<double>(state_.envelope);
    const bool open = library ? !(params_.gateThreshold > state_.envelope) : richState_.gateOpen != 0;
    // Holding means open although the level is below the closing point, with part of the hold used
    // up. For a threshold of 0.1 and a factor of 0.5 that point is 0.05: a level of 0.07 is
    // plainly open, 0.04 is holding once holdLeft is below holdFrames. Without a hold time both
    // counts are 0 and this is false.
    const bool holding = !library && open && params_.gateThreshold > level &&
                         static_cast<double>(params_.gateThreshold) * richParams_.gateHysteresisFactor > level &&
                         richState_.holdLeft < richParams_.holdFrames;
    GateState gate = GateState::Open;
    if (holding) {
        gate = GateState::Holding;
    } else if (!open) {
        // A gate that is not open counts as closing until its gain comes down to a small margin
        // around the floor gain, since a smoothed gain may approach the floor without quite
        // meeting it.
        const double settled = static_cast<double>(params_.gateFloorGain) * dbToLinear(kGateSettledDb);
        gate = static_cast<double>(state_.gateGain) > settled ? GateState::Closing : GateState::Closed;
    }
    return RichMeters{
        .library = readMeters(state_),
        .gate = gate,
        .gateLevel = static_cast<float>(level),
        .gateGain = state_.gateGain,
        .compGain = state_.compGain,
        .clippedSamples = richState_.clippedSamples,
    };
}

void RichProcessor::resetMeters() noexcept {
    // The qualification is needed because the member function's name hides the free function. The
    // gate, envelope and ramps are left alone, so the sound does not change.
    kit::resetMeters(state_);
    richState_.clippedSamples = 0;
}

void RichProcessor::processInterleaved(std::int32_t channels, const float* in, float* out, std::int32_t frames,
                                       const float* key, std::int32_t keyChannels) noexcept {
    const std::size_t bytes = sizeof(float);
    // Channels are told apart by start and stride: in stereo, channel 0 reads samples 0, 2, 4 and
    // channel 1 reads 1, 3, 5. With one channel the second pointers are still formed, but call and
    // runAhead loop over the first only.
    run(channels == 2, kFloat32,
        Buffers{{in, channelOf(in, 1, bytes)},
                {out, out + 1},
                {key, keyChannels == 2 ? channelOf(key, 1, bytes) : nullptr},
                channels, channels, keyChannels},
        frames);
}

void RichProcessor::processInterleaved(std::int32_t channels, const std::int16_t* in, std::int16_t* out,
                                       std::int32_t frames, const std::int16_t* key,
                                       std::int32_t keyChannels) noexcept {
    const std::size_t bytes = sizeof(std::int16_t);
    // As in the float version, a one-channel key leaves the second key pointer null, so a stereo
    // block is then keyed by that single channel.
    run(channels == 2, kInt16,
        Buffers{{in, channelOf(in, 1, bytes)},
                {out, out + 1},
                {key, keyChannels == 2 ? channelOf(key, 1, bytes) : nullptr},
                channels, channels, keyChannels},
        frames);
}

}  // namespace gatecomp::kit
