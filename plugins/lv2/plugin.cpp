// Two LV2 plugins over the host kit's plugin processor: one channel, and a
// linked stereo pair. This file only speaks LV2: it connects the ports,
// passes the control ports' values to the processor before each block, the
// side-chain inputs with the audio, and writes the processor's meters and
// latency (the lookahead's delay) to their ports after it. The processor
// runs the build suited to this processor (processing.h) and keeps run()
// free of allocation, locks and system calls.
#include <lv2/core/lv2.h>

#include <array>
#include <iterator>
#include <exception>
#include <string>

#include "gatecomp/plugin_processor.h"
#include "ports.h"
#include "processing.h"

namespace {

namespace kit = gatecomp::kit;
namespace lv2 = gatecomp::lv2;

struct Instance {
    kit::PluginProcessor processor;
    const lv2::PluginInfo& plugin;
    std::uint32_t audioPorts;
    std::array<const float*, 2> in{};
    std::array<float*, 2> out{};
    std::array<const float*, 2> key{};  // the side-chain inputs; null: not connected
    // Every plugin control, in the control table's order (the library's,
    // then the richer chain's).
    std::array<const float*, lv2::kAllControls> control{};
    // The kit's meters, then the gate level: kit::MeterLevels' order.
    std::array<float*, lv2::kMeterPorts + 1> meter{};
    float* latency = nullptr;
    std::array<float, lv2::kAllControls> passed{};  // the control values last passed on
    bool passedAny = false;

    static double restOf(std::size_t meter) {
        return meter < lv2::kMeterPorts ? lv2::kMeters[meter].restDb : kit::kGateLevelMeter.restDb;
    }
    // The latency port follows the lookahead control at once.
    void writeLatency() noexcept {
        if (latency) *latency = static_cast<float>(processor.latencyFrames());
    }

    // The control ports' values that changed since the last block, to the
    // processor (which makes new parameters from them at the next run()).
    void passControls() noexcept {
        for (std::size_t c = 0; c < control.size(); ++c) {
            if (!control[c] || (passedAny && *control[c] == passed[c])) continue;
            passed[c] = *control[c];
            processor.setControl(c, passed[c]);
        }
        passedAny = true;
    }
};

const lv2::PluginInfo* pluginOf(const char* uri) {
    for (const lv2::PluginInfo& plugin : lv2::kPlugins) {
        if (std::string(uri) == plugin.uri) return &plugin;
    }
    return nullptr;
}

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double rate, const char* bundlePath,
                       const LV2_Feature* const*) {
    try {
        const lv2::PluginInfo* plugin = pluginOf(descriptor->URI);
        if (!plugin) return nullptr;
        std::string dir(bundlePath);
        if (!dir.empty() && dir.back() != '/') dir += '/';
        const auto channels = plugin->linkedPair ? kit::Channels::LinkedPair : kit::Channels::Mono;
        kit::PluginProcessor processor = lv2::makeProcessor(channels, dir);
        processor.activate(rate);
        return new Instance{std::move(processor), *plugin, static_cast<std::uint32_t>(plugin->audio.size())};
    } catch (const std::exception&) {
        return nullptr;  // no deliverable this processor can run, or a bad sample rate
    }
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    auto* p = static_cast<Instance*>(handle);
    if (port < p->audioPorts) {
        const uint32_t channels = p->audioPorts / 2;
        if (port < channels) {
            p->in[port] = static_cast<const float*>(data);
        } else {
            p->out[port - channels] = static_cast<float*>(data);
        }
        return;
    }
    if (const std::size_t control = lv2::controlOfPort(p->plugin, port); control < lv2::kAllControls) {
        p->control[control] = static_cast<const float*>(data);
        return;
    }
    // The kit's meters, then the gate level (kit::MeterLevels' order).
    std::size_t meter = lv2::meterOfPort(p->plugin, port);
    if (port == lv2::gateLevelPort(p->plugin)) meter = lv2::kMeterPorts;
    else if (meter == lv2::kMeterPorts) meter = p->meter.size();
    if (meter < p->meter.size()) {
        // A meter reads its rest until a block has run, as in every format.
        p->meter[meter] = static_cast<float*>(data);
        if (p->meter[meter]) *p->meter[meter] = static_cast<float>(Instance::restOf(meter));
        return;
    }
    if (port == lv2::latencyPort(p->plugin)) {
        p->latency = static_cast<float*>(data);
        p->writeLatency();
        return;
    }
    const std::uint32_t key = port - lv2::keyPortsFrom(p->plugin);
    if (port >= lv2::keyPortsFrom(p->plugin) && key < p->plugin.keys.size()) p->key[key] = static_cast<const float*>(data);
}

void activate(LV2_Handle handle) {
    auto* p = static_cast<Instance*>(handle);
    p->passControls();
    p->processor.reset();
    for (std::size_t i = 0; i < p->meter.size(); ++i) {
        if (p->meter[i]) *p->meter[i] = static_cast<float>(Instance::restOf(i));
    }
    p->writeLatency();
}

void run(LV2_Handle handle, uint32_t frames) {
    auto* p = static_cast<Instance*>(handle);
    p->passControls();
    p->processor.run(p->in.data(), p->out.data(), frames, p->key.data());
    p->writeLatency();
    if (frames == 0) return;
    const kit::MeterLevels m = p->processor.meters();
    const float levels[] = {m.inputPeakDb, m.envelopePeakDb, m.gainDb, m.gateLevelDb};
    static_assert(std::size(levels) == std::tuple_size_v<decltype(Instance::meter)>);
    for (std::size_t i = 0; i < p->meter.size(); ++i) {
        if (p->meter[i]) *p->meter[i] = levels[i];
    }
}

void cleanup(LV2_Handle handle) { delete static_cast<Instance*>(handle); }

constexpr LV2_Descriptor kDescriptors[] = {
    {lv2::kPlugins[0].uri, instantiate, connectPort, activate, run, nullptr, cleanup, nullptr},
    {lv2::kPlugins[1].uri, instantiate, connectPort, activate, run, nullptr, cleanup, nullptr},
};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index < std::size(kDescriptors) ? &kDescriptors[index] : nullptr;
}
