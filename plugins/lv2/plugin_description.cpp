// gatecomp.ttl from the plugins' port lists and the host kit's control table:
// range, default, unit and port properties of every input control come from
// the table, so the plugins show what the gatecomp tool accepts.
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bundle_files.h"
#include "gatecomp/controls.h"
#include "gatecomp/plugin_identity.h"
#include "ports.h"
#include "turtle.h"

namespace gatecomp::lv2 {

namespace {

namespace kit = gatecomp::kit;

// The LV2 unit of a table unit; "" for none.
std::string unitUri(const kit::Control& c) {
    const std::string_view unit = c.unit;
    if (unit.empty()) return "";
    if (unit == "dB") return "units:db";
    if (unit == "ms") return "units:ms";
    if (unit == "Hz") return "units:hz";
    if (unit == "%") return "units:pc";
    throw std::invalid_argument(std::string("control ") + c.symbol + ": no LV2 unit for '" + c.unit + "'");
}

// The port properties of a control ("" for none).
std::string portProperties(const kit::Control& c) {
    std::string list;
    const auto add = [&](const char* property) { list += (list.empty() ? "" : " , ") + std::string(property); };
    if (c.scale == kit::Scale::Logarithmic) add("pprops:logarithmic");
    if (c.kind != kit::ValueKind::Real) add("lv2:integer");
    if (c.kind == kit::ValueKind::Enumeration) add("lv2:enumeration");
    if (c.kind == kit::ValueKind::Toggle) add("lv2:toggled");
    return list;
}

class PortList {
public:
    explicit PortList(std::ostringstream& out) : out_(out) {}

    // Opens the next port: its classes, index, symbol and name.
    void open(const char* classes, const char* symbol, const char* name) {
        if (index_ > 0) out_ << " ,\n";
        out_ << "        [\n"
             << "            a " << classes << " ;\n"
             << "            lv2:index " << index_++ << " ;\n"
             << "            lv2:symbol " << quoted(symbol) << " ;\n"
             << "            lv2:name " << quoted(name);
    }
    // One more "predicate object" of the open port.
    void add(const std::string& predicate, const std::string& object) {
        out_ << " ;\n            " << predicate << " " << object;
    }
    void close() { out_ << "\n        ]"; }
    void end() { out_ << " .\n"; }

private:
    std::ostringstream& out_;
    unsigned index_ = 0;
};

void writeControl(PortList& ports, const kit::Control& c) {
    ports.open("lv2:InputPort , lv2:ControlPort", c.symbol, c.label);
    ports.add("rdfs:comment", quoted(c.description));
    ports.add("lv2:default", decimal(c.defaultValue));
    ports.add("lv2:minimum", decimal(c.min));
    ports.add("lv2:maximum", decimal(c.max));
    const std::string properties = portProperties(c);
    if (!properties.empty()) ports.add("lv2:portProperty", properties);
    for (const kit::Choice& choice : c.choices) {
        ports.add("lv2:scalePoint", "[ rdfs:label " + quoted(choice.label) + " ; rdf:value " +
                                        decimal(choice.value) + " ]");
    }
    const std::string unit = unitUri(c);
    if (!unit.empty()) ports.add("units:unit", unit);
    // The host's own bypass switch drives the enabled control.
    if (c.field == kit::SettingsField::Enabled) ports.add("lv2:designation", "lv2:enabled");
    ports.close();
}

}  // namespace

std::string pluginDescription(int minorVersion, int microVersion) {
    std::ostringstream out;
    out << "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
           "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
           "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
           "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n\n"
           "# Generated when the bundle is built: the input controls from the host\n"
           "# kit's control table, in its order; the meters are read from the state\n"
           "# block after each block and then reset.\n";
    for (const PluginInfo& plugin : kPlugins) {
        out << "\n<" << plugin.uri << ">\n"
            << "    a lv2:Plugin , lv2:CompressorPlugin , doap:Project ;\n"
            << "    doap:name " << quoted(plugin.name) << " ;\n"
            << "    doap:license <" << kit::kPluginLicenceUri << "> ;\n"
            << "    doap:maintainer [ foaf:name " << quoted(kit::kPluginMaker) << " ; foaf:homepage <"
            << kit::kPluginHomepage << "> ] ;\n"
            << "    rdfs:comment " << quoted(kit::kPluginDescription) << " ;\n"
            << "    lv2:minorVersion " << minorVersion << " ;\n"
            << "    lv2:microVersion " << microVersion << " ;\n"
            << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
            << "    lv2:port\n";
        PortList ports(out);
        for (const AudioPort& audio : plugin.audio) {
            ports.open(audio.input ? "lv2:AudioPort , lv2:InputPort" : "lv2:AudioPort , lv2:OutputPort", audio.symbol,
                       audio.name);
            ports.close();
        }
        for (const kit::Control& c : kit::pluginControls()) writeControl(ports, c);
        for (const MeterPort& meter : kMeters) {
            ports.open("lv2:OutputPort , lv2:ControlPort", meter.symbol, meter.name);
            ports.add("lv2:default", decimal(meter.restDb));
            ports.add("lv2:minimum", decimal(kMeterFloorDb));
            ports.add("lv2:maximum", decimal(kMeterCeilingDb));
            ports.add("units:unit", "units:db");
            ports.close();
        }
        for (const kit::Control& c : kit::richPluginControls()) writeControl(ports, c);
        for (const AudioPort& key : plugin.keys) {
            ports.open("lv2:AudioPort , lv2:InputPort", key.symbol, key.name);
            ports.add("rdfs:comment", quoted("what the detector hears with the external key on"));
            ports.add("lv2:portProperty", "lv2:isSideChain , lv2:connectionOptional");
            ports.close();
        }
        ports.end();
    }
    return out.str();
}

}  // namespace gatecomp::lv2
