// Writes the bundle's presets at build time from the host kit's preset table:
// presets.ttl with one pset:Preset per preset and plugin, and manifest.ttl,
// which is the plugins' manifest with the presets announced after it (hosts
// find presets through the manifest).
//
// usage: gatecomp_lv2_preset_files PLUGINS_MANIFEST BUNDLE_DIR
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "controls.h"
#include "gatecomp/presets.h"

namespace {

namespace kit = gatecomp::kit;
using gatecomp::lv2::kControlPorts;

constexpr const char* kPlugins[] = {"urn:gatecomp:lv2:mono", "urn:gatecomp:lv2:stereo"};

std::string presetUri(const char* plugin, const kit::Preset& preset) {
    return std::string(plugin) + ":preset:" + std::string(preset.name);
}

// A Turtle decimal that reads back as the same float: the shortest digits
// that round-trip, with a decimal point so the literal is not an integer.
std::string decimal(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<float>(value));
    std::string s(text, result.ptr);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// Turtle string contents: the table holds plain text, but quote marks and
// backslashes must still be escaped.
std::string quoted(std::string_view text) {
    std::string s = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s + "\"";
}

std::string presetsTtl() {
    std::ostringstream out;
    out << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
           "# Generated from the host kit's preset table when the bundle is built.\n";
    for (const char* plugin : kPlugins) {
        for (const kit::Preset& preset : kit::allPresets()) {
            out << "\n<" << presetUri(plugin, preset) << ">\n"
                << "    a pset:Preset ;\n"
                << "    lv2:appliesTo <" << plugin << "> ;\n"
                << "    rdfs:label " << quoted(preset.label) << " ;\n"
                << "    rdfs:comment " << quoted(preset.description) << " ;\n"
                << "    lv2:port\n";
            bool first = true;
            for (const auto& port : kControlPorts) {
                out << (first ? "" : " ,\n") << "        [ lv2:symbol \"" << port.symbol << "\" ; pset:value "
                    << decimal(kit::valueOf(preset.settings, port.field)) << " ]";
                first = false;
            }
            out << " .\n";
        }
    }
    return out.str();
}

std::string manifestEntries() {
    std::ostringstream out;
    out << "\n# The presets, generated from the host kit's preset table.\n";
    for (const char* plugin : kPlugins) {
        for (const kit::Preset& preset : kit::allPresets()) {
            out << "\n<" << presetUri(plugin, preset) << ">\n"
                << "    a pset:Preset ;\n"
                << "    lv2:appliesTo <" << plugin << "> ;\n"
                << "    rdfs:seeAlso <presets.ttl> .\n";
        }
    }
    return out.str();
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) std::cerr << "gatecomp_lv2_preset_files: cannot write " << path << "\n";
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gatecomp_lv2_preset_files PLUGINS_MANIFEST BUNDLE_DIR\n";
        return 2;
    }
    std::ifstream head(argv[1], std::ios::binary);
    std::ostringstream manifest;
    manifest << head.rdbuf();
    if (!head) {
        std::cerr << "gatecomp_lv2_preset_files: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string dir = argv[2];
    const bool ok = write(dir + "/presets.ttl", presetsTtl()) && write(dir + "/manifest.ttl", manifest.str() + manifestEntries());
    return ok ? 0 : 1;
}
