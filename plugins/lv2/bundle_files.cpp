// Writes the bundle's generated Turtle files at build time: gatecomp.ttl (the
// plugins and their ports), presets.ttl, and manifest.ttl, which is the
// plugins' manifest with the presets announced after it. With --symbols it
// prints the input control symbols instead, one a line, for the tests.
//
// usage: gatecomp_lv2_bundle_files PLUGINS_MANIFEST BUNDLE_DIR MINOR MICRO
//        gatecomp_lv2_bundle_files --symbols
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bundle_files.h"
#include "gatecomp/controls.h"

namespace {

bool write(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) std::cerr << "gatecomp_lv2_bundle_files: cannot write " << path << "\n";
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    namespace lv2 = gatecomp::lv2;
    if (argc == 2 && std::string(argv[1]) == "--symbols") {
        for (const gatecomp::kit::Control& c : gatecomp::kit::allPluginControls()) std::cout << c.symbol << "\n";
        return 0;
    }
    if (argc != 5) {
        std::cerr << "usage: gatecomp_lv2_bundle_files PLUGINS_MANIFEST BUNDLE_DIR MINOR MICRO\n"
                     "       gatecomp_lv2_bundle_files --symbols\n";
        return 2;
    }
    std::ifstream head(argv[1], std::ios::binary);
    std::ostringstream manifest;
    manifest << head.rdbuf();
    if (!head) {
        std::cerr << "gatecomp_lv2_bundle_files: cannot read " << argv[1] << "\n";
        return 1;
    }
    try {
        const std::string dir = argv[2];
        const bool ok = write(dir + "/gatecomp.ttl", lv2::pluginDescription(std::stoi(argv[3]), std::stoi(argv[4]))) &&
                        write(dir + "/presets.ttl", lv2::presetsDescription()) &&
                        write(dir + "/manifest.ttl", manifest.str() + lv2::presetManifestEntries());
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "gatecomp_lv2_bundle_files: " << e.what() << "\n";
        return 1;
    }
}
