/*
 * Replays a case's calls on one entry point and flattens everything the calls could have changed
 * into a list of 32-bit values. For each call runCase lays out guarded buffers, copies the samples
 * in, applies the requested aliasing, makes the call under chosen floating-point controls and
 * records buffers, state and frame count. The state block and curve position carry over from call
 * to call, so the calls must run in order. Samples and state are moved as raw bits throughout,
 * because results are compared bit for bit.
 */
#include "case_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "digest.h"
#include "fp_registers.h"

namespace gatecomp::reference {

namespace {

// Fills every buffer sample the call is not given: not a plausible sample,
// so any stray write shows against it.
constexpr std::uint32_t kFloatFill = 0xA5A5A5A5u;
constexpr std::uint16_t kInt16Fill = 0x5AA5u;
// reserved0 / reserved1 of every descriptor; never read by the library.
constexpr std::uint32_t kReserved[2] = {0xDEADBEEFu, 0x0BADF00Du};
// Recorded unchanged if a call doesn't write its frame count, which keeps that distinct from a
// written 0.
constexpr std::uint32_t kFramesOutFill = 0x5A5A5A5Au;

// Negating after the conversion to unsigned is defined even for the lowest value: INT32_MIN gives
// 2147483648, where a signed negation would overflow.
std::uint32_t magnitude(std::int32_t v) { return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v); }

// One sample buffer: one guard sample, the samples the call's frames may
// use, one guard sample.
struct Buffer {
    std::vector<std::uint32_t> words;  // Float32 samples, or Int16 samples zero-extended
    std::vector<std::uint16_t> int16;
    bool isInt16 = false;
    std::int32_t stride = 1;
    std::size_t span = 1;

    // Sizes the buffer for the given frames and fills it with the pattern. Four frames at stride
    // -2 span 3 * 2 + 1 = 7 samples, 9 with the guards. A zero stride or at most one frame,
    // negative counts included, still gets one sample, so first() has something to point at.
    void shape(bool int16Format, std::int32_t s, std::int32_t frames) {
        isInt16 = int16Format;
        stride = s;
        span = s == 0 || frames <= 1 ? 1 : static_cast<std::size_t>(frames - 1) * magnitude(s) + 1;
        if (isInt16) int16.assign(span + 2, kInt16Fill);
        else words.assign(span + 2, kFloatFill);
    }
    // Where frame i's sample lies, counted from the first guard sample.
    std::size_t position(std::size_t i) const {
        // With stride 0 all frames share the one sample after the guard. A negative stride starts
        // at the high end: for span 7 and stride -2, frames 0 to 3 lie at 7, 5, 3 and 1.
        if (stride == 0) return 1;
        const std::size_t step = i * magnitude(stride);
        return stride > 0 ? 1 + step : span - step;
    }
    void* first() {
        const std::size_t at = position(0);
        return isInt16 ? static_cast<void*>(&int16[at]) : static_cast<void*>(&words[at]);
    }
    std::size_t size() const { return isInt16 ? int16.size() : words.size(); }
    std::uint32_t at(std::size_t i) const { return isInt16 ? int16[i] : words[i]; }
};

// The state block read as words: a float passing through an x87 register
// would lose a signaling NaN's bit pattern.
void record(CaseResult& r, const GateCompState& s, std::uint8_t call) {
    std::uint32_t fields[6];
    // Equal sizes mean the block is exactly six words, so each field can be named by its word
    // index.
    static_assert(sizeof fields == sizeof s);
    std::memcpy(fields, &s, sizeof fields);
    for (std::uint8_t f = 0; f < 6; ++f) r.values.push_back({fields[f], Value::Kind::StateField, call, f, 0});
}

// The host's state block as raw words, so no field passes through a
// floating-point register here.
GateCompState copyOf(const GateCompState& s) {
    GateCompState out;
    std::memcpy(&out, &s, sizeof out);
    return out;
}

}  // namespace

std::uint64_t CaseResult::digest() const {
    // Only the bits enter the digest; kind, call and position do not.
    Digest d;
    for (const Value& v : values) d.add(v.bits);
    return d.value();
}

std::array<std::uint32_t, 6> CaseResult::finalState() const {
    std::array<std::uint32_t, 6> state{};
    for (const Value& v : values) {
        // Later calls overwrite earlier ones, so the last call's state remains. A result with no
        // calls gives zeros.
        if (v.kind == Value::Kind::StateField) state[v.buffer] = v.bits;
    }
    return state;
}

CaseResult runCase(const Case& c, EntryPoints entries, int x87PrecisionBits) {
    CaseResult result;
    const std::uint32_t sse =
        c.modes == CallerModes::FlushAndDaz ? kDefaultSseControl | kFlushToZero | kDenormalsAreZero : kDefaultSseControl;
    GateCompState state = copyOf(c.state);
    std::int32_t curvePosition = c.curveStart;
    std::uint8_t callIndex = 0;
    for (const Call& k : c.calls) {
        ++callIndex;
        // The replacement state comes before the meter reset, so a call asking for both gets the
        // new state with its meters reset.
        if (k.writeState) state = copyOf(k.state);
        if (k.resetMeters) {
            std::memcpy(&state.inputPeak, "\0\0\0\0", 4);
            std::memcpy(&state.envelopePeak, "\0\0\0\0", 4);
            const float marker = -1.0f;
            std::memcpy(&state.gainMeter, &marker, 4);
        }
        // Shifts accumulate: a start of 10 with shifts of 2 and then -1 gives positions 12 and 11.
        curvePosition += k.curveShift;
        const float* curve = c.curveArray.data() + curvePosition;

        // Buffers: separate unless the call lays outputs on inputs.
        const bool int16 = k.format == SAMPLE_FORMAT_INT16;
        Buffer buffers[4];
        for (int b = 0; b < 4; ++b) buffers[b].shape(int16, k.strides[b], k.numFrames);
        for (int ch = 0; ch < 2; ++ch) {
            Buffer& in = buffers[ch];
            // A call that processes no frames gets no samples.
            const std::size_t given = int16 ? k.int16Samples[ch].size() : k.floatSamples[ch].size();
            // Copies no more samples than the case supplies and the call processes; a negative
            // frame count is taken as 0. Frames beyond the supplied samples keep the fill pattern.
            const std::size_t n = std::min(given, static_cast<std::size_t>(std::max(k.numFrames, 0)));
            for (std::size_t i = 0; i < n; ++i) {
                if (int16) in.int16[in.position(i)] = static_cast<std::uint16_t>(k.int16Samples[ch][i]);
                else in.words[in.position(i)] = k.floatSamples[ch][i];
            }
        }
        Buffer* outs[2] = {&buffers[2], &buffers[3]};
        // Aliasing only redirects the output pointers. An output buffer left out of the call is
        // still recorded below and should show nothing but the fill pattern.
        switch (k.aliasing) {
            case Aliasing::Separate: break;
            case Aliasing::InPlace: outs[0] = &buffers[0]; outs[1] = &buffers[1]; break;
            case Aliasing::Crossed: outs[0] = &buffers[1]; outs[1] = &buffers[0]; break;
            case Aliasing::SharedOutput: outs[1] = &buffers[2]; break;
        }

        ChannelBuffer inputs[2], outputs[2];
        for (int ch = 0; ch < 2; ++ch) {
            // Only the first input's descriptor carries the call's main format; the rest carry
            // otherFormat. The buffers themselves are laid out by the main format, even when the
            // two differ.
            inputs[ch] = ChannelBuffer{buffers[ch].first(), buffers[ch].stride, ch == 0 ? k.format : k.otherFormat,
                                       kReserved[0], kReserved[1]};
            outputs[ch] = ChannelBuffer{outs[ch]->first(), outs[ch]->stride, k.otherFormat, kReserved[0], kReserved[1]};
        }
        std::int32_t framesOut;
        std::memcpy(&framesOut, &kFramesOutFill, sizeof framesOut);
        const GateCompProcessFn fn = c.entry == Entry::Mono ? entries.mono : entries.stereo;
        {
            // The inner block keeps the control settings around the call alone, so the recording
            // below runs after the scope has ended.
            const ControlScope scope(x87PrecisionBits, sse);
            fn(inputs, k.numInputChannels, k.numFrames, outputs, k.numOutputChannels, &framesOut, &k.params, &state,
               &curve);
        }

        // All four buffers are recorded whole, guards included, then the state, then the frame
        // count. This fixed order lets two results of one case be compared index by index.
        for (std::uint8_t b = 0; b < 4; ++b) {
            const Value::Kind kind = int16 ? Value::Kind::Int16Sample : Value::Kind::Float32Sample;
            for (std::size_t i = 0; i < buffers[b].size(); ++i) {
                result.values.push_back({buffers[b].at(i), kind, callIndex, b, static_cast<std::int32_t>(i)});
            }
        }
        record(result, state, callIndex);
        result.values.push_back({static_cast<std::uint32_t>(framesOut), Value::Kind::FramesOut, callIndex, 0, 0});
    }
    return result;
}

std::string describeBits(const Value& v) {
    char text[64];
    switch (v.kind) {
        case Value::Kind::Int16Sample:
            // Int16 samples are stored zero-extended, so the cast restores the sign: 0xffff prints
            // as -1.
            std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<std::int16_t>(v.bits)));
            break;
        case Value::Kind::FramesOut:
            std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<std::int32_t>(v.bits)));
            break;
        default: {
            float f;
            std::memcpy(&f, &v.bits, sizeof f);
            // Nine significant digits are enough to tell any two finite floats apart; the hex form
            // also separates NaN patterns.
            std::snprintf(text, sizeof text, "0x%08x = %.9g", static_cast<unsigned>(v.bits), static_cast<double>(f));
        }
    }
    return text;
}

// Names the place of a value, not its content. Both name tables follow the numbering used when
// recording, and calls count from 1.
std::string describe(const Value& v) {
    static const char* const buffers[] = {"inputs[0]", "inputs[1]", "outputs[0]", "outputs[1]"};
    static const char* const fields[] = {"inputPeak", "envelope", "envelopePeak", "compGain", "gateGain", "gainMeter"};
    char text[96];
    switch (v.kind) {
        case Value::Kind::StateField:
            std::snprintf(text, sizeof text, "call %d, state %s", v.call, fields[v.buffer]);
            break;
        case Value::Kind::FramesOut:
            std::snprintf(text, sizeof text, "call %d, *numFramesOut", v.call);
            break;
        default:
            std::snprintf(text, sizeof text, "call %d, %s buffer sample %d", v.call, buffers[v.buffer],
                          static_cast<int>(v.index));
    }
    return text;
}

}  // namespace gatecomp::reference
