// The bundle's presets from the host kit's preset table: presets.ttl with one
// pset:Preset per preset and plugin, holding a value for every plugin control
// of the control table, and the manifest entries that announce them (hosts
// find presets through the manifest).
#include <sstream>
#include <string>

#include "bundle_files.h"
#include "gatecomp/presets.h"
#include "ports.h"
#include "turtle.h"

namespace gatecomp::lv2 {

namespace {

namespace kit = gatecomp::kit;

std::string presetUri(const PluginInfo& plugin, const kit::Preset& preset) {
    return std::string(plugin.uri) + ":preset:" + std::string(preset.name);
}

}  // namespace

std::string presetsDescription() {
    std::ostringstream out;
    out << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
           "# Generated from the host kit's preset table when the bundle is built.\n";
    for (const PluginInfo& plugin : kPlugins) {
        for (const kit::Preset& preset : kit::allPresets()) {
            out << "\n<" << presetUri(plugin, preset) << ">\n"
                << "    a pset:Preset ;\n"
                << "    lv2:appliesTo <" << plugin.uri << "> ;\n"
                << "    rdfs:label " << quoted(preset.label) << " ;\n"
                << "    rdfs:comment " << quoted(preset.description) << " ;\n"
                << "    lv2:port\n";
            bool first = true;
            for (const kit::Control& c : kit::allPluginControls()) {
                out << (first ? "" : " ,\n") << "        [ lv2:symbol \"" << c.symbol << "\" ; pset:value "
                    << decimal(kit::valueOf(preset.settings, c.field)) << " ]";
                first = false;
            }
            out << " .\n";
        }
    }
    return out.str();
}

std::string presetManifestEntries() {
    std::ostringstream out;
    out << "\n# The presets, generated from the host kit's preset table.\n";
    for (const PluginInfo& plugin : kPlugins) {
        for (const kit::Preset& preset : kit::allPresets()) {
            out << "\n<" << presetUri(plugin, preset) << ">\n"
                << "    a pset:Preset ;\n"
                << "    lv2:appliesTo <" << plugin.uri << "> ;\n"
                << "    rdfs:seeAlso <presets.ttl> .\n";
        }
    }
    return out.str();
}

}  // namespace gatecomp::lv2
