// The host scripts of clap_actions.h read as what a VST3 host does, played
// against the VST3 plugins' entry points (the framework's VST3 glue over the
// plugin class, built into modules the fuzzer loads as a host loads a .vst3):
//   activate          setup_processing(rate, largest block), set_active(true)
//   deactivate        set_processing(false), set_active(false)
//   start, stop       set_processing(true / false)
//   event             a parameter change of the next process(): a control's
//                     value normalised over its range (NaN, infinities and
//                     values past the ends stay so), a meter's or an unknown id
//   flush             process() of 0 frames with the changes so far
//   save, load        the component's get_state / set_state, through a stream
//                     taking or giving a few bytes a call
//   side-chain        the auxiliary input bus activated (while inactive) and
//                     its buffers passed, or not
//   process           one process() call; "main port only" passes one input
//                     bus, "null data32" a bus without channel buffers
//   recreate          terminate, a new component of either plugin
// Checked after every call: outputs written and not NaN for finite input
// (host_checks.h) in a block no longer than announced, process() of such a
// block reports no error and allocates nothing, a saved state loads and saves
// again to the same bytes, and nothing reads or writes outside its buffers.
#pragma once

#include <travesty/factory.h>

#include "clap_actions.h"

namespace gcfuzz {

// `mono`, `stereo`: each module's plugin factory.
void playOnVst3(const ClapScript& script, v3_plugin_factory** mono, v3_plugin_factory** stereo);

}  // namespace gcfuzz
