// What every plugin format does apart from speaking its format: controls in
// the host kit's units, the parameters and gain curve made from them, the
// state block, one call of the processing per block, the meters in dB and
// the presets. The CLAP and VST3 glue only forwards to it.
//
// Nothing here allocates, locks or makes a system call after construction:
// a control change is recorded, and the parameters are recomputed at the
// start of the next block into storage sized at construction.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "control_table.h"
#include "gatecomp/gatecomp.h"
#include "gatecomp/host_kit.h"

namespace gatecomp::plugins {

// The two entry points of the processing this plugin runs.
struct Processing {
    GateCompProcessFn mono = nullptr;
    GateCompProcessFn stereo = nullptr;
};

class ProcessorBridge {
public:
    // `pair`: a linked stereo pair, else one channel. Allocates the curve.
    ProcessorBridge(bool pair, Processing processing, double sampleRate);

    // Takes the sample rate (times are recomputed) and starts from the
    // initial state. A rate the kit does not accept leaves the plugin silent
    // until a valid one comes.
    void activate(double sampleRate) noexcept;

    // Control `index` of kControls in its own units: NaN is ignored, other
    // values (infinities too) are clamped to the control's range, integer
    // controls rounded. Out-of-range indices are ignored.
    void setControl(std::size_t index, float value) noexcept;
    float control(std::size_t index) const noexcept;
    // Every control to the preset's value (kit::allPresets() order), or to
    // the defaults.
    void applyPreset(std::size_t index) noexcept;
    void applyDefaults() noexcept;

    // One block: in[0..channels), out[0..channels) with `frames` samples
    // each. A null input reads as silence; without processing or valid
    // settings the outputs are silent.
    void run(const float* const* in, float* const* out, std::uint32_t frames) noexcept;

    // The meter since the last block, in dB (kMeterMinDb for silence).
    float meterDb(Meter meter) const noexcept { return meters_[meter]; }
    int channels() const noexcept { return pair_ ? 2 : 1; }

private:
    void updateParams() noexcept;

    bool pair_;
    Processing processing_;
    kit::Settings settings_;
    std::vector<float> curve_;
    const float* curvePointer_ = nullptr;
    GateCompParams params_{};
    GateCompState state_{};
    bool paramsValid_ = false;
    bool changed_ = true;
    bool fresh_ = true;  // no frame has run since activation
    std::array<float, kControlCount> controls_{};
    std::array<float, kMeterCount> meters_{};
    std::vector<float> silence_;  // stands in for an unconnected input
};

}  // namespace gatecomp::plugins
