// The symbol our test hosts name a CLAP parameter by (the LV2 port symbol of
// the same control, "dpf_bypass" for the host's bypass): CLAP gives a
// parameter an id, a name and a module path (its group), no symbol, so the
// parameter is found by its name in the kit's control table and meters.
#pragma once

#include <clap/ext/params.h>

#include <string>

#include "gatecomp/controls.h"
#include "gatecomp/plugin_processor.h"

namespace gatecomp::plugintest {

inline std::string clapParamSymbol(const clap_param_info_t& info) {
    if (info.flags & CLAP_PARAM_IS_BYPASS) return "dpf_bypass";
    const std::string name = info.name;
    for (const kit::Control& c : kit::kControls) {
        if (c.symbol && name == c.label) return c.symbol;
    }
    for (const kit::MeterInfo& m : kit::kMeters) {
        if (name == m.name) return m.symbol;
    }
    if (name == kit::kGateLevelMeter.name) return kit::kGateLevelMeter.symbol;
    return name;
}

}  // namespace gatecomp::plugintest
