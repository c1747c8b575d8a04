// Two LV2 plugins over the shipped processing: one channel, and a linked
// stereo pair. Each instance loads the deliverable suited to this processor
// from its bundle, owns one state block, and calls the entry point once per
// run() block. Controls are in the host kit's units; when one changes, the
// parameters and the gain curve are recomputed into storage allocated at
// instantiation, so run() never allocates, locks or does I/O.
#include <lv2/core/lv2.h>

#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ports.h"
#include "gatecomp/host_kit.h"

namespace {

namespace kit = gatecomp::kit;

constexpr const char* kMonoUri = "urn:gatecomp:lv2:mono";
constexpr const char* kStereoUri = "urn:gatecomp:lv2:stereo";

constexpr int kControls = static_cast<int>(gatecomp::lv2::kControlPorts);

enum Meter { InputPeak, EnvelopePeak, Gain, kMeters };

// The setting a control port sets, limited to its range; NaN leaves it.
void apply(kit::Settings& s, const kit::Control& control, float value) {
    if (!std::isnan(value)) kit::setValue(s, control.field, kit::clampToRange(control, value));
}

float meterDb(double linear) { return static_cast<float>(std::fmax(kit::linearToDb(linear), -240.0)); }

struct Instance {
    Instance(bool stereoPair, double sampleRate, kit::Deliverable lib)
        : pair(stereoPair), deliverable(std::move(lib)) {
        settings.sampleRate = sampleRate;
        curve.resize(kit::curveEntries(settings));
        curvePointer = curve.data();
    }

    bool pair;
    kit::Deliverable deliverable;
    kit::Settings settings;
    std::vector<float> curve;  // sized at instantiation; the curve size never changes
    const float* curvePointer = nullptr;
    GateCompParams params{};
    GateCompState state{};
    bool paramsValid = false;

    std::array<const float*, 2> in{};
    std::array<float*, 2> out{};
    std::array<const float*, kControls> control{};
    std::array<float*, kMeters> meter{};
    std::array<float, kControls> applied{};  // the control values the parameters were made from

    // Recomputes the parameters when a control has changed; allocates nothing.
    void updateParams() {
        bool changed = !paramsValid;
        for (int c = 0; c < kControls; ++c) {
            if (control[c] && *control[c] != applied[c]) changed = true;
        }
        if (!changed) return;
        for (int c = 0; c < kControls; ++c) {
            if (!control[c]) continue;
            applied[c] = *control[c];
            apply(settings, kit::pluginControls()[c], applied[c]);
        }
        paramsValid = kit::computeParams(settings, params, curve).ok();
    }

    void run(uint32_t frames) {
        updateParams();
        if (!paramsValid || frames == 0) return;
        const ChannelBuffer inputs[2] = {{const_cast<float*>(in[0]), 1, SAMPLE_FORMAT_FLOAT32, 0, 0},
                                         {const_cast<float*>(in[1]), 1, SAMPLE_FORMAT_FLOAT32, 0, 0}};
        const ChannelBuffer outputs[2] = {{out[0], 1, SAMPLE_FORMAT_FLOAT32, 0, 0},
                                          {out[1], 1, SAMPLE_FORMAT_FLOAT32, 0, 0}};
        std::int32_t framesOut = 0;
        const auto n = static_cast<std::int32_t>(frames);
        if (pair) {
            deliverable.stereo()(inputs, 2, n, outputs, 2, &framesOut, &params, &state, &curvePointer);
        } else {
            deliverable.mono()(inputs, 1, n, outputs, 1, &framesOut, &params, &state, &curvePointer);
        }
        const kit::MeterReading m = kit::readMeters(state);
        if (meter[InputPeak]) *meter[InputPeak] = meterDb(m.inputPeak);
        if (meter[EnvelopePeak]) *meter[EnvelopePeak] = meterDb(m.envelopePeak);
        if (meter[Gain]) *meter[Gain] = meterDb(m.gainMeasured ? m.combinedGain : 1.0);
        kit::resetMeters(state);
    }
};

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double rate, const char* bundlePath,
                       const LV2_Feature* const*) {
    try {
        // The bundle carries this platform's deliverables in deliverables/line<N>/.
        std::string dir(bundlePath);
        if (!dir.empty() && dir.back() != '/') dir += '/';
        auto lib = kit::Deliverable::loadSuited(dir + "deliverables");
        const bool pair = std::string(descriptor->URI) == kStereoUri;
        auto* instance = new Instance(pair, rate, std::move(lib));
        if (!kit::validate(instance->settings).ok()) {
            delete instance;
            return nullptr;
        }
        return instance;
    } catch (const std::exception&) {
        return nullptr;  // no deliverable this processor can run, or a bad sample rate
    }
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    auto* p = static_cast<Instance*>(handle);
    const uint32_t audio = p->pair ? 4 : 2;
    if (port < audio) {
        const uint32_t channels = audio / 2;
        if (port < channels) {
            p->in[port] = static_cast<const float*>(data);
        } else {
            p->out[port - channels] = static_cast<float*>(data);
        }
        return;
    }
    port -= audio;
    if (port < kControls) {
        p->control[port] = static_cast<const float*>(data);
        return;
    }
    port -= kControls;
    if (port < kMeters) p->meter[port] = static_cast<float*>(data);
}

void activate(LV2_Handle handle) {
    auto* p = static_cast<Instance*>(handle);
    p->updateParams();
    p->state = kit::initialState(p->params);
}

void run(LV2_Handle handle, uint32_t frames) { static_cast<Instance*>(handle)->run(frames); }

void cleanup(LV2_Handle handle) { delete static_cast<Instance*>(handle); }

const LV2_Descriptor kDescriptors[] = {
    {kMonoUri, instantiate, connectPort, activate, run, nullptr, cleanup, nullptr},
    {kStereoUri, instantiate, connectPort, activate, run, nullptr, cleanup, nullptr},
};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index < 2 ? &kDescriptors[index] : nullptr;
}
