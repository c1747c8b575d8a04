// Who makes the plugins and under what terms, as every plugin format shows
// it to hosts (LV2's description, the CLAP descriptor, VST3's factory).
//
// C++20, part of the host kit (gatecomp_host_kit).
#pragma once

namespace gatecomp::kit {

inline constexpr const char* kPluginMaker = "gatecomp";
inline constexpr const char* kPluginLicence = "ISC";
inline constexpr const char* kPluginLicenceUri = "http://opensource.org/licenses/isc";
// The project's home page; the address is a placeholder until the project
// has a public one.
inline constexpr const char* kPluginHomepage = "https://gatecomp.example.org/";
inline constexpr const char* kPluginDescription =
    "Noise gate and compressor for electric guitar, over the gatecomp processing library.";

}  // namespace gatecomp::kit
