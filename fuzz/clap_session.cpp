/*
 * Plays a decoded script on the mono and stereo CLAP plugins as their host would, and checks after
 * the calls that they kept their promises. playOnClap creates the first plugin and hands each
 * action to ClapSession::play, whose helpers first make whatever calls CLAP requires beforehand,
 * so a script may put its actions in any order. Parameter events wait in events_ until a process()
 * or flush sends them, is checked against them and clears them. history_ gathers the blocks since
 * the last activation, and outputs and meters are judged by it. The queued events, the side-chain
 * switch and the last saved state outlive a plugin instance.
 */
#include "clap_session.h"

#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>
#include <clap/process.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "alloc_watch.h"
#include "clap_streams.h"
#include "fuzz_check.h"
#include "gatecomp/controls.h"
#include "gatecomp/plugin_processor.h"
#include "host_block.h"
#include "host_checks.h"

namespace gcfuzz {

namespace kit = gatecomp::kit;

namespace {

// The host side the plugin may call back into: nothing is offered.
const void* hostExtension(const clap_host_t*, const char*) { return nullptr; }
// Stands in for request_restart, request_process and request_callback alike. Requests are dropped,
// so the plugin's state changes only through the calls the session makes.
void hostRequest(const clap_host_t*) {}
// Static, because a plugin may keep this pointer for as long as it lives.
const clap_host_t kHost = {CLAP_VERSION, nullptr, "gatecomp fuzz host", "gatecomp", "", "1.0",
                           hostExtension, hostRequest, hostRequest, hostRequest};

// The parameter events a host sends with one process() call or flush.
struct InEvents {
    std::vector<clap_event_param_value_t> events;
    static uint32_t size(const clap_input_events_t* list) {
        return static_cast<uint32_t>(static_cast<const InEvents*>(list->ctx)->events.size());
    }
    // The header is the first member of the event, so the plugin can cast the pointer to the full
    // type. The pointer leads into the vector, which must not change while the plugin's call runs.
    static const clap_event_header_t* get(const clap_input_events_t* list, uint32_t index) {
        const auto& events = static_cast<const InEvents*>(list->ctx)->events;
        return index < events.size() ? &events[index].header : nullptr;
    }
};

// What the plugin reports back (its meters): counted, never stored, so that
// taking them allocates nothing.
struct OutEvents {
    std::size_t count = 0;
    // Returning true tells the plugin that the event was taken.
    static bool push(const clap_output_events_t* list, const clap_event_header_t* event) {
        GCFUZZ_CHECK(event != nullptr, "the plugin pushed a null output event");
        ++static_cast<OutEvents*>(list->ctx)->count;
        return true;
    }
};

// A parameter's id and range as the plugin itself reports them; the checks hold its value to this
// range.
struct Param {
    clap_id id;
    double min, max;
};

// Owns at most one live plugin at a time. processing_ implies active_, and active_ implies a
// plugin, which is why each transition goes through activate, deactivate, start and stop instead
// of calling the plugin directly.
class ClapSession {
public:
    // The modules are kept by address and must outlive the session. The reserve covers a script
    // made of nothing but events, and clear() keeps the capacity, so queueing does not regrow the
    // vector.
    ClapSession(const ClapModule& mono, const ClapModule& stereo) : modules_{&mono, &stereo} {
        events_.events.reserve(kMostActions);
    }
    // The plugin goes before its module's deinit(), since an instance may not outlive its entry
    // point. Only modules whose init() was called get a deinit().
    ~ClapSession() {
        destroy();
        for (int m = 0; m < 2; ++m) {
            if (initialised_[m]) modules_[m]->entry->deinit();
        }
    }
    ClapSession(const ClapSession&) = delete;
    ClapSession& operator=(const ClapSession&) = delete;

    // Expects no live plugin, as plugin_ is simply overwritten; Recreate calls destroy() first.
    void create(bool stereo) {
        const int m = stereo ? 1 : 0;
        const clap_plugin_entry_t* entry = modules_[m]->entry;
        // A module is initialised when first needed and stays so across instances: mono, stereo,
        // then mono again calls init() once on each.
        if (!initialised_[m]) {
            GCFUZZ_CHECK(entry->init(modules_[m]->path.c_str()), "clap_entry.init(%s) failed", modules_[m]->path.c_str());
            initialised_[m] = true;
        }
        who_ = stereo ? "CLAP stereo" : "CLAP mono";
        const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
        GCFUZZ_CHECK(factory && factory->get_plugin_count(factory) == 1, "%s: no factory of one plugin", who_);
        GCFUZZ_CHECK(entry->get_factory("gatecomp.no-such-factory") == nullptr, "%s: a factory for an unknown id",
                     who_);
        GCFUZZ_CHECK(factory->create_plugin(factory, &kHost, "urn.gatecomp.none") == nullptr,
                     "%s: a plugin for an unknown id", who_);
        const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, 0);
        plugin_ = factory->create_plugin(factory, &kHost, d->id);
        GCFUZZ_CHECK(plugin_ && plugin_->init(plugin_), "%s: create_plugin(%s) or init failed", who_, d->id);
        // CLAP allows get_extension() only after init(), so this cannot move above the check.
        params_ = static_cast<const clap_plugin_params_t*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
        state_ = static_cast<const clap_plugin_state_t*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
        const auto* ports =
            static_cast<const clap_plugin_audio_ports_t*>(plugin_->get_extension(plugin_, CLAP_EXT_AUDIO_PORTS));
        GCFUZZ_CHECK(params_ && state_ && ports, "%s: no params, state or audio-ports extension", who_);
        GCFUZZ_CHECK(plugin_->get_extension(plugin_, "gatecomp.no-such-extension") == nullptr,
                     "%s: an extension for an unknown id", who_);
        findParams();
        findPorts(ports);
        // Only these two flags are reset. Events queued for the old instance go to the new one,
        // and a state saved by the mono plugin can be loaded into the stereo one.
        active_ = processing_ = false;
    }

    void play(const ClapAction& a) {
        switch (a.op) {
            case ClapOp::Activate: activate(a.rate, a.minFrames, a.maxFrames); break;
            case ClapOp::Deactivate: deactivate(); break;
            case ClapOp::StartProcessing: start(); break;
            case ClapOp::StopProcessing: stop(); break;
            case ClapOp::Event: queue(a); break;
            case ClapOp::Flush: flush(); break;
            case ClapOp::Save: save(a.chunk); break;
            case ClapOp::Load: load(a); break;
            case ClapOp::Key: keyOn_ = a.on; break;
            case ClapOp::Run: run(a); break;
            case ClapOp::Recreate:
                destroy();
                create(a.stereo);
                break;
        }
    }

private:
    // Deactivates first, as CLAP requires before destroy(). With no plugin it does nothing, so the
    // destructor can call it in any state.
    void destroy() {
        if (!plugin_) return;
        deactivate();
        plugin_->destroy(plugin_);
        plugin_ = nullptr;
    }

    // A refusal is not an error here, since the script may ask for odd rates or limits: active_
    // stays false, and the next start() activates with plain settings. The history starts over
    // because the outputs are judged from the activation on.
    void activate(double rate, std::uint32_t minFrames, std::uint32_t maxFrames) {
        deactivate();
        active_ = plugin_->activate(plugin_, rate, minFrames, maxFrames);
        maxFrames_ = maxFrames;
        history_.startOver();
    }

    // Processing must end before deactivation. The flags make a repeated call do nothing.
    void deactivate() {
        stop();
        if (active_) plugin_->deactivate(plugin_);
        active_ = false;
    }

    // Brings the plugin from any state to processing and keeps a successful activation's own
    // limits. For a Run on a fresh plugin the calls are activate, start_processing, process.
    // Unlike an activation from the script, a refusal here aborts.
    void start() {
        if (!active_) {
            activate(48000.0, 1, kLongestBlock);
            GCFUZZ_CHECK(active_, "%s: activate(48000, 1, %u) failed", who_, kLongestBlock);
        }
        if (!processing_) {
            processing_ = plugin_->start_processing(plugin_);
            GCFUZZ_CHECK(processing_, "%s: start_processing() failed", who_);
        }
    }

    void stop() {
        if (processing_) plugin_->stop_processing(plugin_);
        processing_ = false;
    }

    // Only stores the event; the id is looked up now, from the plugin that is alive at this
    // moment.
    void queue(const ClapAction& a) {
        clap_event_param_value_t e{};
        e.header = {sizeof e, a.time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        switch (a.target) {
            // The index is in range because decodeEvent draws it below the table's size and
            // findParams insists on that many parameters.
            case EventTarget::Control: e.param_id = controls_[a.index].id; break;
            case EventTarget::Meter: e.param_id = meters_[a.index]; break;
            case EventTarget::Unknown: e.param_id = a.id; break;
        }
        // In CLAP, -1 here matches any note, port, channel and key, so the event addresses the
        // parameter as a whole.
        e.note_id = -1;
        e.port_index = e.channel = e.key = -1;
        e.value = a.value;
        events_.events.push_back(e);
    }

    double value(clap_id id) const {
        double v = 0.0;
        GCFUZZ_CHECK(params_->get_value(plugin_, id, &v), "%s: get_value(%u) failed", who_, id);
        return v;
    }

    // Builds a vector and so allocates: call it outside a NoAllocation scope.
    std::vector<double> controlValues() const {
        std::vector<double> values;
        for (const Param& p : controls_) values.push_back(value(p.id));
        return values;
    }

    // After the events of one process() or flush: each control an event set
    // to a number lies in its range, every other control kept its value.
    void checkEvents(const std::vector<double>& before) const {
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            const Param& p = controls_[i];
            bool set = false;
            // One event with a number is enough, whatever its time, even past the block's end. It
            // permits a change and does not demand one. A control that was sent nothing but NaN
            // has to keep its value.
            for (const clap_event_param_value_t& e : events_.events) set |= e.param_id == p.id && !std::isnan(e.value);
            const double now = value(p.id);
            // NaN never equals itself, hence the separate test for a value that was NaN before and
            // after. Such a value still fails the range check that follows, where comparisons with
            // NaN are false.
            GCFUZZ_CHECK(set || now == before[i] || (std::isnan(now) && std::isnan(before[i])),
                         "%s: %s changed from %.17g to %.17g with no event of a number for it", who_,
                         kit::kControls[i].symbol, before[i], now);
            GCFUZZ_CHECK(now >= p.min && now <= p.max, "%s: %s is %.17g, outside [%g, %g]", who_,
                         kit::kControls[i].symbol, now, p.min, p.max);
        }
    }

    void flush() {
        const std::vector<double> before = controlValues();
        const clap_input_events_t in{&events_, InEvents::size, InEvents::get};
        OutEvents sink;
        const clap_output_events_t out{&sink, OutEvents::push};
        {
            // While active, a flush runs on the audio thread.
            NoAllocation watch;
            params_->flush(plugin_, &in, &out);
            // The count is read while the scope is open and ignored for an inactive plugin, whose
            // flush belongs to the main thread, where allocating is allowed.
            if (active_) checkNoAllocation(watch.count(), "params.flush()", who_);
        }
        // Needs the events that were just sent, so they are cleared only afterwards; left in
        // place, they would be sent again with the next call.
        checkEvents(before);
        events_.events.clear();
    }

    void save(std::uint32_t chunk) {
        ClapOutStream out(chunk);
        GCFUZZ_CHECK(state_->save(plugin_, out.stream()), "%s: state save failed (%u bytes a write)", who_, chunk);
        saved_ = out.bytes();
        // Taken right after the save, so that these values belong to the saved bytes; load()
        // compares against them.
        savedValues_ = controlValues();
    }

    void load(const ClapAction& a) {
        // An intact load has nothing to give before the first save and is skipped. A damaged one
        // goes ahead from no bytes, and Garbage still makes noise out of that.
        if (a.damage == Damage::None && !saved_) return;
        const std::vector<std::uint8_t> bytes = damagedState(saved_ ? *saved_ : std::vector<std::uint8_t>{}, a);
        ClapInStream in(bytes, a.chunk);
        // The result counts only for an intact state. A damaged one may be accepted or refused,
        // but the controls must end up in range either way.
        const bool loaded = state_->load(plugin_, in.stream());
        const std::vector<double> now = controlValues();
        if (a.damage == Damage::None) {
            GCFUZZ_CHECK(loaded, "%s: the saved state (%zu bytes) did not load (%u bytes a read)", who_, bytes.size(),
                         a.chunk);
            for (std::size_t i = 0; i < now.size(); ++i) {
                // Exact equality: writing the state and reading it back may not round a value,
                // whatever chunk sizes the two streams use.
                GCFUZZ_CHECK(now[i] == savedValues_[i], "%s: loading the saved state gave %s %.17g, saved %.17g", who_,
                             kit::kControls[i].symbol, now[i], savedValues_[i]);
            }
        }
        for (std::size_t i = 0; i < now.size(); ++i) {
            GCFUZZ_CHECK(now[i] >= controls_[i].min && now[i] <= controls_[i].max,
                         "%s: a state load (%s) left %s at %.17g, outside its range", who_,
                         a.damage == Damage::None ? "intact" : "damaged", kit::kControls[i].symbol, now[i]);
        }
    }

    void run(const ClapAction& a) {
        start();
        const HostBlock block(a.run, channels_);
        float* in[2]{};
        float* out[2]{};
        float* keys[2]{};
        unsigned connected = 0;
        const bool outputPort = (a.nullPorts & 4) == 0;
        for (int c = 0; c < channels_; ++c) {
            // The null masks have one bit per channel and are ignored for a block processed in
            // place.
            const bool noInput = !block.inPlace() && (a.run.nullInputs & (1u << c)) != 0;
            const bool noOutput = !block.inPlace() && (a.run.nullOutputs & (1u << c)) != 0;
            in[c] = noInput ? nullptr : block.input(c);
            out[c] = noOutput ? nullptr : block.output(c);
            // Marks the channels the plugin has somewhere to write, which is what checkOutputs is
            // told. For a pair with nullOutputs 1 this gives 2, the second channel alone; with a
            // null output port it stays 0.
            if (!noOutput && outputPort) connected |= 1u << c;
            // A pair's second key channel is sometimes left unconnected.
            keys[c] = keyOn_ && (c == 0 || (a.run.seed & 1) == 0) ? const_cast<float*>(block.key(c)) : nullptr;
        }
        clap_audio_buffer_t inputs[2]{};
        // Two ways for audio to be missing: a bit in nullPorts makes data32 itself null, while a
        // null channel leaves the array in place with a null entry. The port states its channel
        // count in both cases. The null data64 offers no double samples.
        inputs[mainIn_] = {(a.nullPorts & 1) ? nullptr : in, nullptr, static_cast<uint32_t>(channels_), 0, 0};
        inputs[keyIn_] = {(a.nullPorts & 2) ? nullptr : keys, nullptr, static_cast<uint32_t>(channels_), 0, 0};
        clap_audio_buffer_t output{outputPort ? out : nullptr, nullptr, static_cast<uint32_t>(channels_), 0, 0};
        // Whether any key signal reaches the plugin. A pair whose second key channel is null still
        // counts, as the first is connected whenever keyOn_ is set.
        const bool keyConnected = keyOn_ && !a.mainPortOnly && (a.nullPorts & 2) == 0;
        // The side-chain port comes after the main one: passing one port
        // passes the main port alone.
        const uint32_t inputCount = a.mainPortOnly ? 1 : 2;

        const std::vector<double> before = controlValues();
        const clap_input_events_t inEvents{&events_, InEvents::size, InEvents::get};
        OutEvents sink;
        const clap_output_events_t outEvents{&sink, OutEvents::push};
        clap_process_t process{};
        // CLAP's value for no steady time available. The transport pointer stays null from the
        // initialiser, which means a free-running host.
        process.steady_time = -1;
        process.frames_count = a.run.frames;
        process.audio_inputs = inputs;
        process.audio_outputs = &output;
        process.audio_inputs_count = inputCount;
        process.audio_outputs_count = 1;
        process.in_events = &inEvents;
        process.out_events = &outEvents;
        clap_process_status status = CLAP_PROCESS_ERROR;
        {
            // The scope holds process() alone, because controlValues() before it and the checks
            // after it make allocations of their own.
            NoAllocation watch;
            status = plugin_->process(plugin_, &process);
            checkNoAllocation(watch.count(), "process()", who_);
        }
        GCFUZZ_CHECK(status != CLAP_PROCESS_ERROR, "%s: process() of %u frames reported an error", who_, a.run.frames);
        checkEvents(before);
        events_.events.clear();
        // Added before the checks, since the block's own input is part of what its output is
        // judged by.
        history_.add(block, keyConnected);
        checkOutputs(block, connected, history_, who_);
        // An empty block has its events and outputs checked, but its meters are not read.
        if (a.run.frames == 0) return;
        for (std::size_t i = 0; i < meters_.size(); ++i) {
            checkMeter(static_cast<float>(value(meters_[i])), history_, kit::meterInfo(i).symbol, who_);
        }
    }

    // The plugin's input parameters, in the order of the control table's
    // rows, and its output parameters, the meters in their order.
    void findParams() {
        // Recreate comes through here again, so the lists of the previous instance must go first.
        controls_.clear();
        meters_.clear();
        for (uint32_t i = 0; i < params_->count(plugin_); ++i) {
            clap_param_info_t info{};
            GCFUZZ_CHECK(params_->get_info(plugin_, i, &info), "%s: get_info(%u) failed", who_, i);
            if (info.flags & CLAP_PARAM_IS_READONLY) {
                meters_.push_back(info.id);
            } else {
                // The position in this list is taken as the row in kControls by events, checks and
                // messages. Only the counts are compared below, so the plugin has to list its
                // parameters in table order.
                controls_.push_back({info.id, info.min_value, info.max_value});
            }
        }
        GCFUZZ_CHECK(controls_.size() == kit::kAllPluginControlCount && meters_.size() == kit::kAllMeterCount,
                     "%s: %zu input and %zu output parameters", who_, controls_.size(), meters_.size());
    }

    // The main input port and the side-chain port, of as many channels as
    // the one output port.
    void findPorts(const clap_plugin_audio_ports_t* ports) {
        GCFUZZ_CHECK(ports->count(plugin_, true) == 2 && ports->count(plugin_, false) == 1,
                     "%s: not two input ports and one output port", who_);
        clap_audio_port_info_t info{};
        ports->get(plugin_, 0, false, &info);
        channels_ = static_cast<int>(info.channel_count);
        // run() keeps two channel pointers per port, so a larger count would write past its
        // arrays.
        GCFUZZ_CHECK(channels_ == 1 || channels_ == 2, "%s: %d output channels", who_, channels_);
        for (uint32_t i = 0; i < 2; ++i) {
            ports->get(plugin_, i, true, &info);
            GCFUZZ_CHECK(static_cast<int>(info.channel_count) == channels_, "%s: input port %u of %u channels", who_,
                         i, info.channel_count);
            if (info.flags & CLAP_AUDIO_PORT_IS_MAIN) {
                mainIn_ = i;
            } else {
                keyIn_ = i;
            }
        }
        GCFUZZ_CHECK(mainIn_ == 0 && keyIn_ == 1, "%s: the main input port is not the first", who_);
    }

    // Index 0 is the mono module and 1 the stereo one, here and in initialised_.
    const ClapModule* modules_[2];
    bool initialised_[2] = {false, false};
    const char* who_ = "CLAP";
    const clap_plugin_t* plugin_ = nullptr;
    const clap_plugin_params_t* params_ = nullptr;
    const clap_plugin_state_t* state_ = nullptr;
    std::vector<Param> controls_;
    std::vector<clap_id> meters_;
    int channels_ = 1;
    uint32_t mainIn_ = 0, keyIn_ = 1;
    // keyOn_ is only a switch for later blocks; setting it makes no call to the plugin.
    bool active_ = false, processing_ = false, keyOn_ = false;
    std::uint32_t maxFrames_ = 0;
    InEvents events_;
    // Empty until the first save, which keeps "never saved" apart from a save that wrote no bytes.
    std::optional<std::vector<std::uint8_t>> saved_;
    std::vector<double> savedValues_;
    InputHistory history_;
};

}  // namespace

void playOnClap(const ClapScript& script, const ClapModule& mono, const ClapModule& stereo) {
    ClapSession session(mono, stereo);
    session.create(script.stereo);
    for (const ClapAction& a : script.actions) {
        // Printed before the action is played, so if a check aborts, the last line of the trace is
        // the action that led to it.
        if (tracing()) std::fprintf(stderr, "  %s\n", describe(a).c_str());
        session.play(a);
    }
}

}  // namespace gcfuzz
