// A fuzz input read as what a CLAP host does to the plugins: which plugin it
// creates first, then a list of calls (activations with their block limits,
// start and stop, parameter events, flushes, state saves and loads, intact or
// damaged, side-chain changes, blocks of audio, a new instance). Every byte
// string decodes to some list; GCFUZZ_TRACE=1 prints it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "host_actions.h"

namespace gcfuzz {

enum class ClapOp {
    Activate,         // activate(rate, minFrames, maxFrames), deactivating first if active
    Deactivate,       // stopping processing first if processing
    StartProcessing,  // activating at 48 kHz first if inactive
    StopProcessing,
    Event,            // a parameter event, sent with the next process() or flush
    Flush,            // params.flush() with the events so far
    Save,             // state save, the stream taking at most `chunk` bytes a call
    Load,             // state load of the last save, as `damage` says
    Key,              // side-chain port buffers connected (`on`) or null
    Run,              // one process() call (activating and starting first if needed)
    Recreate,         // destroy, then create_plugin and init (`stereo` or mono)
};

// Which parameter an event names.
enum class EventTarget {
    Control,  // the parameter of plugin control `index`
    Meter,    // the output parameter of meter `index`
    Unknown,  // `id`, which names no parameter
};

// What a load does to the saved state.
enum class Damage {
    None,      // the saved bytes as they are
    Truncate,  // only the first `at` bytes
    Flip,      // byte `at` xor `bits`
    Garbage,   // `at` bytes of noise from `seed` instead
    Empty,     // no bytes at all
};

struct ClapAction {
    ClapOp op = ClapOp::Run;
    // Activate:
    double rate = 0.0;
    std::uint32_t minFrames = 1;
    std::uint32_t maxFrames = 0;
    // Event:
    EventTarget target = EventTarget::Control;
    std::uint32_t index = 0;
    std::uint32_t id = 0;
    double value = 0.0;
    std::uint32_t time = 0;
    // Save: the most bytes the stream takes per write, 0 for all.
    std::uint32_t chunk = 0;
    // Load: the damage, and the most bytes the stream gives per read (0: all asked).
    Damage damage = Damage::None;
    std::uint32_t at = 0;
    std::uint8_t bits = 0;
    // Key: connected; Recreate: the stereo plugin.
    bool on = false;
    bool stereo = false;
    // Run: the block (frames, signals, seed, in place, null channels), and
    // how the ports are passed.
    Action run;
    bool mainPortOnly = false;    // audio_inputs_count 1: no side-chain port
    std::uint8_t nullPorts = 0;   // bit 0: main input, bit 1: side-chain, bit 2: output port: data32 null
};

struct ClapScript {
    bool stereo = false;
    std::vector<ClapAction> actions;
};

ClapScript decodeClapScript(FuzzInput& in);
std::string describe(const ClapAction& action);

// The bytes a Load action gives the plugin: `saved` (none if nothing was
// saved yet) with the action's damage done to it.
std::vector<std::uint8_t> damagedState(const std::vector<std::uint8_t>& saved, const ClapAction& load);

}  // namespace gcfuzz
