// The CLAP and VST3 plugin class for the plugin framework: parameters are the
// controls of control_table.h followed by the meters (output parameters),
// programs are the defaults followed by the kit's presets, and every block
// goes to the processor bridge. No latency, no tail.
#include <memory>
#include <string>

#include "DistrhoPlugin.hpp"
#include "gatecomp/presets.h"
#include "processing_source.h"
#include "processor_bridge.h"

START_NAMESPACE_DISTRHO

namespace {

namespace gp = gatecomp::plugins;

constexpr bool kPair = DISTRHO_PLUGIN_NUM_INPUTS == 2;
constexpr uint32_t kParameterCount = gp::kControlCount + gp::kMeterCount;

uint32_t programCount() { return 1 + static_cast<uint32_t>(gatecomp::kit::allPresets().size()); }

class GatecompPlugin final : public Plugin {
public:
    GatecompPlugin()
        : Plugin(kParameterCount, programCount(), 0),
          source_(gp::findProcessing()),
          bridge_(kPair, source_ ? source_->processing() : gp::Processing{}, getSampleRate()) {}

protected:
    const char* getLabel() const override { return kPair ? "gatecomp_stereo" : "gatecomp_mono"; }
    const char* getDescription() const override {
        return "Noise gate and compressor for electric guitar, over the gatecomp processing library.";
    }
    const char* getMaker() const override { return "gatecomp"; }
    const char* getLicense() const override { return "ISC"; }
    uint32_t getVersion() const override { return d_version(1, 0, 0); }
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
        if (index < gp::kControlCount) {
            const gp::Control& c = gp::kControls[index];
            parameter.hints = kParameterIsAutomatable | (c.integer ? kParameterIsInteger : 0u);
            parameter.name = c.name;
            parameter.symbol = c.symbol;
            parameter.unit = c.unit;
            parameter.ranges = ParameterRanges(c.def, c.min, c.max);
            return;
        }
        const gp::MeterInfo& m = gp::kMeters[index - gp::kControlCount];
        parameter.hints = kParameterIsOutput;
        parameter.name = m.name;
        parameter.symbol = m.symbol;
        parameter.unit = "dB";
        parameter.ranges = ParameterRanges(gp::kMeterMinDb, gp::kMeterMinDb, gp::kMeterMaxDb);
    }

    void initProgramName(uint32_t index, String& name) override {
        name = index == 0 ? String("Defaults") : String(std::string(gatecomp::kit::allPresets()[index - 1].label).c_str());
    }

    float getParameterValue(uint32_t index) const override {
        if (index < gp::kControlCount) return bridge_.control(index);
        return bridge_.meterDb(static_cast<gp::Meter>(index - gp::kControlCount));
    }

    void setParameterValue(uint32_t index, float value) override { bridge_.setControl(index, value); }

    void loadProgram(uint32_t index) override {
        if (index == 0) {
            bridge_.applyDefaults();
        } else {
            bridge_.applyPreset(index - 1);
        }
    }

    void activate() override { bridge_.activate(getSampleRate()); }
    void sampleRateChanged(double rate) override { bridge_.activate(rate); }

    void run(const float** inputs, float** outputs, uint32_t frames) override { bridge_.run(inputs, outputs, frames); }

private:
    std::unique_ptr<gp::ProcessingSource> source_;
    gp::ProcessorBridge bridge_;

    DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GatecompPlugin)
};

}  // namespace

Plugin* createPlugin() { return new GatecompPlugin(); }

END_NAMESPACE_DISTRHO
