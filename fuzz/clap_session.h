// A CLAP host script played against the CLAP plugins' entry points (the
// framework's CLAP glue over the plugin class, built into modules that the
// fuzzer loads as a host loads a .clap), with the checks of host_checks.h
// after every process() call, and these of its own:
//  - the entry, factory and plugin calls a host makes succeed (init,
//    create_plugin of the factory's plugin, activate, start_processing), and
//    process() never reports an error for buffers a host may pass;
//  - a parameter event sets that control to a value inside its range, and a
//    NaN, a meter's id or an id that names no parameter changes nothing;
//  - process() and a flush while active allocate nothing;
//  - a saved state (whatever the stream takes per write) loads back, by any
//    read sizes, to the values it was saved with; a damaged state is refused
//    or loaded, and leaves every control inside its range.
// Host rules are kept where a plugin may count on them: process() only while
// processing, start_processing only while active, deactivation after stop.
// Where the script breaks one, the session first makes the calls a host
// would (activation at 48 kHz for blocks up to kLongestBlock, start or stop).
#pragma once

#include <clap/entry.h>

#include <string>

#include "clap_actions.h"

namespace gcfuzz {

struct ClapModule {
    const clap_plugin_entry_t* entry;
    std::string path;  // what entry->init is given
};

void playOnClap(const ClapScript& script, const ClapModule& mono, const ClapModule& stereo);

}  // namespace gcfuzz
