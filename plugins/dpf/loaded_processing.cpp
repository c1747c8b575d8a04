// Linux: the deliverables lie next to the plugin's binary, in
// "deliverables/" (the CLAP folder) or in "../Resources/deliverables/" (the
// VST3 bundle, whose binary sits in Contents/x86_64-linux/).
#include <dlfcn.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "processing_source.h"

namespace gatecomp::plugins {

namespace {

std::string binaryDirectory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&findProcessing), &info) == 0 || !info.dli_fname) return ".";
    const std::string path(info.dli_fname);
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class LoadedProcessing final : public ProcessingSource {
public:
    LoadedProcessing() {
        const std::string dir = binaryDirectory();
        for (const std::string& candidate : {dir + "/deliverables", dir + "/../Resources/deliverables"}) {
            if (!isDirectory(candidate)) continue;
            try {
                deliverable_.emplace(kit::Deliverable::loadSuited(candidate));
            } catch (const std::exception&) {
            }
            return;
        }
    }

    Processing processing() const noexcept override {
        if (!deliverable_) return {};
        return {deliverable_->mono(), deliverable_->stereo()};
    }

private:
    std::optional<kit::Deliverable> deliverable_;
};

}  // namespace

std::unique_ptr<ProcessingSource> findProcessing() {
    try {
        return std::make_unique<LoadedProcessing>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace gatecomp::plugins
