// The two plugins of the bundle and their ports, in port order: the audio
// ports, then one input control per library plugin control of the host kit's
// control table (kit::pluginControls(), in its order), then the meters, then
// one input control per richer-chain control (kit::richPluginControls()),
// then the side-chain key inputs. The ports of release 1.0 keep their
// indices; the rest come after them, so saved sessions load as before.
// Shared by the plugin and the program that writes the bundle's description
// and presets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "gatecomp/controls.h"
#include "gatecomp/plugin_processor.h"

namespace gatecomp::lv2 {

struct AudioPort {
    const char* symbol;
    const char* name;
    bool input;
};

struct PluginInfo {
    const char* uri;
    const char* name;
    bool linkedPair;                 // the stereo entry point over two channels
    std::span<const AudioPort> audio;  // inputs first, then outputs
    std::span<const AudioPort> keys;   // the side-chain inputs, after every other port
};

inline constexpr AudioPort kMonoAudio[] = {{"in", "In", true}, {"out", "Out", false}};
inline constexpr AudioPort kPairAudio[] = {
    {"in_l", "In L", true}, {"in_r", "In R", true}, {"out_l", "Out L", false}, {"out_r", "Out R", false}};

inline constexpr AudioPort kMonoKey[] = {{"key", "Side-chain key", true}};
inline constexpr AudioPort kPairKey[] = {{"key_l", "Side-chain key L", true}, {"key_r", "Side-chain key R", true}};

inline constexpr PluginInfo kPlugins[] = {
    {"urn:gatecomp:lv2:mono", "Guitar gate and compressor (mono)", false, kMonoAudio, kMonoKey},
    {"urn:gatecomp:lv2:stereo", "Guitar gate and compressor (linked stereo)", true, kPairAudio, kPairKey},
};

// The meters, in dB, after the controls: the kit's plugin meters in their order.
using MeterPort = kit::MeterInfo;
inline constexpr auto& kMeters = kit::kMeters;
inline constexpr double kMeterFloorDb = kit::kMeterFloorDb;
inline constexpr double kMeterCeilingDb = kit::kMeterCeilingDb;

inline constexpr std::uint32_t kControlPorts = static_cast<std::uint32_t>(kit::kPluginControlCount);
inline constexpr std::uint32_t kMeterPorts = static_cast<std::uint32_t>(kit::kMeterCount);
inline constexpr std::uint32_t kRichControlPorts = static_cast<std::uint32_t>(kit::kRichPluginControlCount);

}  // namespace gatecomp::lv2
