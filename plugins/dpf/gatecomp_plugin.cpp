// The CLAP and VST3 plugin class for the plugin framework: thin glue over the
// host kit's plugin processor. Parameters are the library's plugin controls
// of the kit's control table (a parameter's index is its row there; names,
// symbols, units, ranges, defaults, scale, integer, enumeration and toggle
// kinds and descriptions come from the row), followed by the kit's meters as
// output parameters, then the richer chain's controls (their rows follow the
// library's in the table): the parameters of release 1.0 keep their indices.
// Programs are the defaults followed by the kit's presets. No latency, no
// tail.
#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "DistrhoPlugin.hpp"
#include "gatecomp/presets.h"
#include "processing_source.h"

START_NAMESPACE_DISTRHO

namespace {

namespace kit = gatecomp::kit;

constexpr bool kPair = DISTRHO_PLUGIN_NUM_INPUTS == 2;
constexpr uint32_t kControls = static_cast<uint32_t>(kit::kPluginControlCount);
constexpr uint32_t kMeters = static_cast<uint32_t>(kit::kMeterCount);
constexpr uint32_t kRichControls = static_cast<uint32_t>(kit::kRichPluginControlCount);
constexpr uint32_t kParameterCount = kControls + kMeters + kRichControls;

// The row of the control table a parameter sets; kit::kAllPluginControlCount
// for a meter.
std::size_t controlOf(uint32_t parameter) {
    if (parameter < kControls) return parameter;
    if (parameter < kControls + kMeters) return kit::kAllPluginControlCount;
    return parameter - kMeters;
}

// Program 0: every control at its default.
const kit::Preset kDefaults{"defaults", "Defaults", "every control at its default", kit::Settings{}};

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
    const char* getDescription() const override {
        return "Noise gate and compressor for electric guitar, over the gatecomp processing library.";
    }
    const char* getMaker() const override { return "gatecomp"; }
    const char* getLicense() const override { return "ISC"; }
    uint32_t getVersion() const override {
        return d_version(GATECOMP_VERSION_MAJOR, GATECOMP_VERSION_MINOR, GATECOMP_VERSION_PATCH);
    }
    int64_t getUniqueId() const override { return d_cconst(GATECOMP_PLUGIN_UNIQUE_ID); }

    void initAudioPort(bool input, uint32_t index, AudioPort& port) override {
        static const char* const kNames[2][2][2] = {{{"In", "In"}, {"Out", "Out"}},
                                                   {{"In L", "In R"}, {"Out L", "Out R"}}};
        static const char* const kSymbols[2][2][2] = {{{"in", "in"}, {"out", "out"}},
                                                     {{"in_l", "in_r"}, {"out_l", "out_r"}}};
        port.groupId = kPair ? kPortGroupStereo : kPortGroupMono;
        port.name = kNames[kPair][input ? 0 : 1][index];
        port.symbol = kSymbols[kPair][input ? 0 : 1][index];
    }

    void initParameter(uint32_t index, Parameter& parameter) override {
        if (controlOf(index) < kit::kAllPluginControlCount) {
            const kit::Control& c = kit::allPluginControls()[controlOf(index)];
            parameter.hints = hintsOf(c);
            parameter.name = c.label;
            parameter.symbol = c.symbol;
            parameter.unit = c.unit;
            parameter.description = c.description;
            parameter.ranges = ParameterRanges(static_cast<float>(c.defaultValue), static_cast<float>(c.min),
                                               static_cast<float>(c.max));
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
        const kit::MeterInfo& m = kit::kMeters[index - kControls];
        parameter.hints = kParameterIsOutput;
        parameter.name = m.name;
        parameter.symbol = m.symbol;
        parameter.unit = "dB";
        parameter.ranges = ParameterRanges(static_cast<float>(kit::kMeterFloorDb), static_cast<float>(kit::kMeterFloorDb),
                                           static_cast<float>(kit::kMeterCeilingDb));
    }

    void initProgramName(uint32_t index, String& name) override {
        name = index == 0 ? String("Defaults") : String(std::string(kit::allPresets()[index - 1].label).c_str());
    }

    float getParameterValue(uint32_t index) const override {
        const std::size_t control = controlOf(index);
        if (control < kit::kAllPluginControlCount) {
            return static_cast<float>(processor_ ? processor_->control(control)
                                                 : kit::allPluginControls()[control].defaultValue);
        }
        if (!processor_) return static_cast<float>(kit::kMeterFloorDb);
        const kit::MeterLevels m = processor_->meters();
        const float levels[] = {m.inputPeakDb, m.envelopePeakDb, m.gainDb};
        return std::min(levels[index - kControls], static_cast<float>(kit::kMeterCeilingDb));
    }

    void setParameterValue(uint32_t index, float value) override {
        if (processor_) processor_->setControl(controlOf(index), value);
    }

    void loadProgram(uint32_t index) override {
        if (!processor_) return;
        processor_->applyPreset(index == 0 ? kDefaults : kit::allPresets()[index - 1]);
    }

    void activate() override { activateAt(getSampleRate()); }
    void sampleRateChanged(double rate) override { activateAt(rate); }

    void run(const float** inputs, float** outputs, uint32_t frames) override {
        if (processor_ && rateAccepted_) {
            processor_->run(inputs, outputs, frames);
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
    }

    std::optional<kit::PluginProcessor> processor_;
    bool rateAccepted_ = false;

    DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GatecompPlugin)
};

}  // namespace

Plugin* createPlugin() { return new GatecompPlugin(); }

END_NAMESPACE_DISTRHO
