// The two plugins of the bundle and their ports, in port order: the audio
// ports, then one input control per library plugin control of the host kit's
// control table (kit::pluginControls(), in its order), then the meters, then
// one input control per richer-chain control of release 1.1
// (kit::richPluginControls() without an `earlier` value), then the
// side-chain key inputs, then one input control per control added since
// (the rows with an `earlier` value, in the table's order), the gate level
// meter and the latency. Every port of an earlier release keeps its index;
// the rest come after them, so saved sessions load as before. Shared by the
// plugin, its editor and the program that writes the bundle's description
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

// The richer chain's controls before the side-chain key inputs (those of
// release 1.1, the leading rows without an `earlier` value), and those after
// them (the rows added since, each with one).
constexpr std::uint32_t countRichControlsBeforeKeys() noexcept {
    std::uint32_t n = 0;
    while (n < kit::kRichPluginControlCount && !kit::hasEarlierValue(kit::richPluginControls()[n])) ++n;
    return n;
}
inline constexpr std::uint32_t kRichControlPorts = countRichControlsBeforeKeys();
inline constexpr std::uint32_t kLaterControlPorts =
    static_cast<std::uint32_t>(kit::kRichPluginControlCount) - kRichControlPorts;
constexpr bool laterControlsAllHaveEarlierValues() noexcept {
    for (std::uint32_t i = kRichControlPorts; i < kit::kRichPluginControlCount; ++i) {
        if (!kit::hasEarlierValue(kit::richPluginControls()[i])) return false;
    }
    return true;
}
static_assert(laterControlsAllHaveEarlierValues(),
              "the controls added since release 1.1 (with an earlier value) follow all of that release's");
inline constexpr std::uint32_t kAllControls = static_cast<std::uint32_t>(kit::kAllPluginControlCount);

// Port indices of a plugin: where the side-chain key inputs start, the
// later controls, the gate level meter, the latency, and how many there are.
constexpr std::uint32_t keyPortsFrom(const PluginInfo& p) noexcept {
    return static_cast<std::uint32_t>(p.audio.size()) + kControlPorts + kMeterPorts + kRichControlPorts;
}
constexpr std::uint32_t laterControlPortsFrom(const PluginInfo& p) noexcept {
    return keyPortsFrom(p) + static_cast<std::uint32_t>(p.keys.size());
}
constexpr std::uint32_t gateLevelPort(const PluginInfo& p) noexcept {
    return laterControlPortsFrom(p) + kLaterControlPorts;
}
constexpr std::uint32_t latencyPort(const PluginInfo& p) noexcept { return gateLevelPort(p) + 1; }
constexpr std::uint32_t portCount(const PluginInfo& p) noexcept { return latencyPort(p) + 1; }

// The port of plugin control `control` (its row in the control table).
constexpr std::uint32_t controlPort(const PluginInfo& p, std::size_t control) noexcept {
    const auto c = static_cast<std::uint32_t>(control);
    const auto audio = static_cast<std::uint32_t>(p.audio.size());
    if (c < kControlPorts) return audio + c;
    if (c < kControlPorts + kRichControlPorts) return audio + kMeterPorts + c;
    return laterControlPortsFrom(p) + (c - kControlPorts - kRichControlPorts);
}
// The plugin control of a port; kAllControls for a port that is none.
constexpr std::size_t controlOfPort(const PluginInfo& p, std::uint32_t port) noexcept {
    for (std::size_t c = 0; c < kAllControls; ++c) {
        if (controlPort(p, c) == port) return c;
    }
    return kAllControls;
}
// The kit's meter of a port (its place in kit::kMeters); kMeterPorts for a
// port that is none.
constexpr std::uint32_t meterOfPort(const PluginInfo& p, std::uint32_t port) noexcept {
    const std::uint32_t first = static_cast<std::uint32_t>(p.audio.size()) + kControlPorts;
    return port >= first && port - first < kMeterPorts ? port - first : kMeterPorts;
}

}  // namespace gatecomp::lv2
