// Linux: the deliverables lie next to the plugin's binary, in
// "deliverables/" (the CLAP folder) or in "../Resources/deliverables/" (the
// VST3 bundle, whose binary sits in Contents/x86_64-linux/); the kit's
// processor loads the one pickBuild chooses.
#include <dlfcn.h>

#include <exception>
#include <filesystem>
#include <string>

#include "processing_source.h"

namespace gatecomp::plugins {

namespace {

// The directory of the binary this code is linked into.
std::filesystem::path binaryDirectory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&makeProcessor), &info) == 0 || !info.dli_fname) return ".";
    return std::filesystem::path(info.dli_fname).parent_path();
}

}  // namespace

std::optional<kit::PluginProcessor> makeProcessor(kit::Channels channels) noexcept {
    try {
        const std::filesystem::path dir = binaryDirectory();
        for (const std::filesystem::path& candidate : {dir / "deliverables", dir / ".." / "Resources" / "deliverables"}) {
            std::error_code error;
            if (std::filesystem::is_directory(candidate, error)) return kit::PluginProcessor(channels, candidate.string());
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace gatecomp::plugins
