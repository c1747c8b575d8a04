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
#include "gatecomp/rich_chain.h"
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

// The value a host gives a control port that a saved session or preset holds
// none for. A control added after release 1.1 has an `earlier` value, which
// a session of that release (saved before the port existed) stands for. An
// LV2 host fills such a port with lv2:default, for a reopened session and a
// new instance alike, and the plugin cannot tell the two apart: so that old
// sessions sound as they did, the default a host sees is that earlier value
// (new instances in CLAP and VST3 get the table's default).
double hostDefault(const kit::Control& c) { return kit::hasEarlierValue(c) ? c.earlier : c.defaultValue; }

void writeControl(PortList& ports, const kit::Control& c) {
    ports.open("lv2:InputPort , lv2:ControlPort", c.symbol, c.label);
    ports.add("rdfs:comment", quoted(c.description));
    ports.add("lv2:default", decimal(hostDefault(c)));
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

void writeMeter(PortList& ports, const MeterPort& meter) {
    ports.open("lv2:OutputPort , lv2:ControlPort", meter.symbol, meter.name);
    ports.add("lv2:default", decimal(meter.restDb));
    ports.add("lv2:minimum", decimal(kMeterFloorDb));
    ports.add("lv2:maximum", decimal(kMeterCeilingDb));
    ports.add("units:unit", "units:db");
    ports.close();
}

// The longest lookahead at the highest accepted sample rate, in frames.
const double kMaxLatencyFrames = static_cast<double>(kit::lookaheadFrames([] {
    kit::RichSettings s;
    s.lookaheadMs = kit::controlOf(kit::SettingsField::Lookahead).max;
    s.sampleRate = kit::controlOf(kit::SettingsField::SampleRate).max;
    return s;
}()));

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
        for (const MeterPort& meter : kMeters) writeMeter(ports, meter);
        for (const kit::Control& c : kit::richPluginControls().first(kRichControlPorts)) writeControl(ports, c);
        for (const AudioPort& key : plugin.keys) {
            ports.open("lv2:AudioPort , lv2:InputPort", key.symbol, key.name);
            ports.add("rdfs:comment", quoted("what the detector hears with the external key on"));
            ports.add("lv2:portProperty", "lv2:isSideChain , lv2:connectionOptional");
            ports.close();
        }
        // The ports added since release 1.1, after every port it had.
        for (const kit::Control& c : kit::richPluginControls().subspan(kRichControlPorts)) writeControl(ports, c);
        writeMeter(ports, kit::kGateLevelMeter);
        ports.open("lv2:OutputPort , lv2:ControlPort", "latency", "Latency");
        ports.add("rdfs:comment", quoted("the output's delay in frames: the lookahead"));
        ports.add("lv2:designation", "lv2:latency");
        ports.add("lv2:portProperty", "lv2:reportsLatency , lv2:integer , pprops:notOnGUI");
        ports.add("lv2:default", "0");
        ports.add("lv2:minimum", "0");
        ports.add("lv2:maximum", decimal(kMaxLatencyFrames));
        ports.add("units:unit", "units:frame");
        ports.close();
        ports.end();
    }
    return out.str();
}

}  // namespace gatecomp::lv2
