// The CLAP and VST3 plugin class for the plugin framework: thin glue over the
// host kit's plugin processor. Parameters are the library's plugin controls
// of the kit's control table (a parameter's index is its row there; names,
// symbols, units, ranges, defaults, scale, integer, enumeration and toggle
// kinds and descriptions come from the row), followed by the kit's meters as
// output parameters, then the richer chain's controls (their rows follow the
// library's in the table), then the gate level meter of release 1.2: the
// parameters of earlier releases keep their indices (parameter_layout.h,
// which the benchmark shares). Programs are the
// defaults followed by the kit's presets. The latency is the output delay of
// the lookahead, set whenever a control, a program or the sample rate may
// have changed it; no tail.
//
// A saved state (the framework's list of parameter symbols and values) made
// by a release before a control existed holds no value for it: the control
// then takes its row's `earlier` value, the sound of that release, where a
// new instance takes the default.
//
// The richer chain's `enabled` control is the host's bypass switch: its
// parameter carries the framework's bypass designation, which the CLAP and
// VST3 glue pass on as the formats' bypass flag with the value unchanged, and
// a bypass parameter is on (1) when the plugin is bypassed. So that parameter
// is "Bypass", the control inverted (bypass = 1 - enabled), and the kit's
// crossfade makes the switch click-free.
//
// Each control is in its group of the editor (Detector, Key, Compressor,
// Gate, Output), a parameter group of the framework, which CLAP hosts see
// as the parameter's module path. Hosts get a value's text as the editor
// shows it, with its unit, and a typed text as the editor takes it.
//
// The audio inputs are followed by a side-chain key input of as many
// channels, in a port group of its own (a second CLAP input port that is not
// the main one, a VST3 auxiliary input bus); the ports' names and symbols are
// the LV2 plugins'. The key reaches the processor's run(), which uses it when
// the external key control is on.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "DistrhoPlugin.hpp"
#include "../lv2/ports.h"
#include "bypass_parameter.h"
#include "parameter_layout.h"
#include "gatecomp/control_text.h"
#include "gatecomp/plugin_identity.h"
#include "gatecomp/presets.h"
#include "processing_source.h"

START_NAMESPACE_DISTRHO

namespace {

namespace kit = gatecomp::kit;

constexpr bool kPair = GATECOMP_PLUGIN_CHANNELS == 2;
constexpr uint32_t kChannels = GATECOMP_PLUGIN_CHANNELS;
const gatecomp::lv2::PluginInfo& kPorts = gatecomp::lv2::kPlugins[kPair ? 1 : 0];
// The side-chain key's port group; the controls' groups follow it.
constexpr uint32_t kKeyGroup = 0;
constexpr uint32_t groupIdOf(kit::ControlGroup group) { return kKeyGroup + static_cast<uint32_t>(group); }
constexpr kit::ControlGroup kControlGroups[] = {kit::ControlGroup::Detector, kit::ControlGroup::Key,
                                                kit::ControlGroup::Compressor, kit::ControlGroup::Gate,
                                                kit::ControlGroup::Output};
using gatecomp::plugins::controlOf;
using gatecomp::plugins::kParameterCount;
using gatecomp::plugins::meterOf;
constexpr uint32_t kMeters = gatecomp::plugins::kKitMeters;

const kit::MeterInfo& meterInfo(std::size_t meter) { return meter < kMeters ? kit::kMeters[meter] : kit::kGateLevelMeter; }

using gatecomp::plugins::invertToggle;
using gatecomp::plugins::kEnabledControl;

// Program 0: every control at its default.
const kit::Preset kDefaults{"defaults", "Defaults", "every control at its default", kit::RichSettings{}};

uint32_t programCount() { return 1 + static_cast<uint32_t>(kit::allPresets().size()); }

uint32_t hintsOf(const kit::Control& c) {
    uint32_t hints = kParameterIsAutomatable;
    if (c.kind != kit::ValueKind::Real) hints |= kParameterIsInteger;
    if (c.kind == kit::ValueKind::Toggle) hints |= kParameterIsBoolean;
    if (c.scale == kit::Scale::Logarithmic) hints |= kParameterIsLogarithmic;
    return hints;
}

class GatecompPlugin final : public Plugin {
public:
    GatecompPlugin()
        : Plugin(kParameterCount, programCount(), 0),
          processor_(gatecomp::plugins::makeProcessor(kPair ? kit::Channels::LinkedPair : kit::Channels::Mono)) {
        activateAt(getSampleRate());
    }

protected:
    const char* getLabel() const override { return kPair ? "gatecomp_stereo" : "gatecomp_mono"; }
    const char* getDescription() const override { return kit::kPluginDescription; }
    const char* getMaker() const override { return kit::kPluginMaker; }
    const char* getHomePage() const override { return kit::kPluginHomepage; }
    const char* getLicense() const override { return kit::kPluginLicence; }
    uint32_t getVersion() const override {
        return d_version(GATECOMP_VERSION_MAJOR, GATECOMP_VERSION_MINOR, GATECOMP_VERSION_PATCH);
    }
    int64_t getUniqueId() const override { return d_cconst(GATECOMP_PLUGIN_UNIQUE_ID); }

    void initAudioPort(bool input, uint32_t index, AudioPort& port) override {
        if (input && index >= kChannels) {
            const gatecomp::lv2::AudioPort& key = kPorts.keys[index - kChannels];
            port.hints = kAudioPortIsSidechain;
            port.groupId = kKeyGroup;
            port.name = key.name;
            port.symbol = key.symbol;
            return;
        }
        // The LV2 plugins' audio ports: the inputs, then the outputs.
        const gatecomp::lv2::AudioPort& audio = kPorts.audio[input ? index : kChannels + index];
        port.groupId = kPair ? kPortGroupStereo : kPortGroupMono;
        port.name = audio.name;
        port.symbol = audio.symbol;
    }

    void initPortGroup(uint32_t groupId, PortGroup& group) override {
        if (groupId == kKeyGroup) {
            group.name = "Side-chain";
            group.symbol = "sidechain";
            return;
        }
        for (const kit::ControlGroup g : kControlGroups) {
            if (groupIdOf(g) != groupId) continue;
            group.name = kit::groupName(g);
            group.symbol = String(kit::groupName(g)).toLower();
            return;
        }
        Plugin::initPortGroup(groupId, group);
    }

    void initParameter(uint32_t index, Parameter& parameter) override {
        if (controlOf(index) < kit::kAllPluginControlCount) {
            const kit::Control& c = kit::allPluginControls()[controlOf(index)];
            parameter.hints = hintsOf(c);
            parameter.name = c.label;
            parameter.symbol = c.symbol;
            parameter.unit = c.unit;
            parameter.description = c.description;
            parameter.groupId = groupIdOf(c.group);
            parameter.ranges = ParameterRanges(static_cast<float>(c.defaultValue), static_cast<float>(c.min),
                                               static_cast<float>(c.max));
            if (controlOf(index) == kEnabledControl) {
                parameter.initDesignation(kParameterDesignationBypass);
                parameter.name = "Bypass";
                parameter.symbol = c.option.name;  // "bypass", as the tool's option
                parameter.description = "1 = bypassed: the dry input, with a short crossfade either way";
                parameter.ranges.def = static_cast<float>(invertToggle(c.defaultValue));
                parameter.groupId = groupIdOf(c.group);
            }
            if (c.kind == kit::ValueKind::Enumeration) {
                auto* values = new ParameterEnumerationValue[c.choices.size()];
                for (std::size_t i = 0; i < c.choices.size(); ++i) {
                    values[i].label = c.choices[i].label;
                    values[i].value = static_cast<float>(c.choices[i].value);
                }
                parameter.enumValues.count = static_cast<uint8_t>(c.choices.size());
                parameter.enumValues.restrictedMode = true;
                parameter.enumValues.values = values;
            }
            return;
        }
        const kit::MeterInfo& m = meterInfo(meterOf(index));
        parameter.hints = kParameterIsOutput;
        parameter.name = m.name;
        parameter.symbol = m.symbol;
        parameter.unit = "dB";
        parameter.ranges = ParameterRanges(static_cast<float>(m.restDb), static_cast<float>(kit::kMeterFloorDb),
                                           static_cast<float>(kit::kMeterCeilingDb));
    }

    void initProgramName(uint32_t index, String& name) override {
        name = index == 0 ? String("Defaults") : String(std::string(kit::allPresets()[index - 1].label).c_str());
    }

    float getParameterValue(uint32_t index) const override {
        const std::size_t control = controlOf(index);
        if (control < kit::kAllPluginControlCount) {
            const double value =
                processor_ ? processor_->control(control) : kit::allPluginControls()[control].defaultValue;
            return static_cast<float>(gatecomp::plugins::parameterValue(control, value));
        }
        if (!processor_) return static_cast<float>(kit::kMeterFloorDb);
        const kit::MeterLevels m = processor_->meters();
        const float levels[] = {m.inputPeakDb, m.envelopePeakDb, m.gainDb, m.gateLevelDb};
        return std::min(levels[meterOf(index)], static_cast<float>(kit::kMeterCeilingDb));
    }

    // A control's value reads as in the editor; the bypass parameter is a
    // toggle of its own (on = bypassed), which reads and parses as one; a
    // meter reads as a level in dB.
    bool getParameterTextForValue(uint32_t index, double value, char* text, uint32_t size) const override {
        if (size == 0) return false;
        const std::size_t control = controlOf(index);
        if (control < kit::kAllPluginControlCount)
            std::snprintf(text, size, "%s", kit::formatValue(kit::allPluginControls()[control], value).c_str());
        else
            std::snprintf(text, size, "%.1f dB", value);
        return true;
    }

    bool getParameterValueForText(uint32_t index, const char* text, double& value) const override {
        const std::size_t control = controlOf(index);
        if (control >= kit::kAllPluginControlCount) return false;
        const std::optional<double> typed = kit::parseValue(kit::allPluginControls()[control], text);
        if (typed) value = *typed;
        return typed.has_value();
    }

    void setParameterValue(uint32_t index, float value) override {
        if (!processor_) return;
        const std::size_t control = controlOf(index);
        processor_->setControl(control, gatecomp::plugins::controlValue(control, value));
        setLatency(processor_->latencyFrames());
    }

    // A control added after the release that saved a state takes the value
    // that stands for that release's sound (the bypass parameter, which is
    // the enabled control inverted, has none).
    bool getParameterValueMissingFromState(uint32_t index, float& value) const override {
        const std::size_t control = controlOf(index);
        if (control >= kit::kAllPluginControlCount) return false;
        const kit::Control& c = kit::allPluginControls()[control];
        if (!kit::hasEarlierValue(c)) return false;
        value = static_cast<float>(gatecomp::plugins::parameterValue(control, c.earlier));
        return true;
    }

    void loadProgram(uint32_t index) override {
        if (!processor_) return;
        processor_->applyPreset(index == 0 ? kDefaults : kit::allPresets()[index - 1]);
        setLatency(processor_->latencyFrames());
    }

    void activate() override { activateAt(getSampleRate()); }
    void sampleRateChanged(double rate) override { activateAt(rate); }

    void run(const float** inputs, float** outputs, uint32_t frames) override {
        if (processor_ && rateAccepted_) {
            // The key inputs follow the audio inputs; a host may leave them
            // unconnected (null).
            processor_->run(inputs, outputs, frames, inputs + kChannels);
            return;
        }
        // No build this processor can run, or a sample rate the kit refuses.
        for (int c = 0; c < DISTRHO_PLUGIN_NUM_OUTPUTS; ++c) {
            if (outputs[c]) std::memset(outputs[c], 0, sizeof(float) * frames);
        }
    }

private:
    void activateAt(double rate) {
        if (!processor_) return;
        try {
            processor_->activate(rate);
            rateAccepted_ = true;
        } catch (const std::exception&) {
            rateAccepted_ = false;  // silent until a rate the kit accepts
        }
        // The lookahead's frames at this rate.
        setLatency(rateAccepted_ ? processor_->latencyFrames() : 0);
    }

    std::optional<kit::PluginProcessor> processor_;
    bool rateAccepted_ = false;

    DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GatecompPlugin)
};

}  // namespace

Plugin* createPlugin() { return new GatecompPlugin(); }

END_NAMESPACE_DISTRHO
