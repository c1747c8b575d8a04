#include "live_run.h"

#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace gatecomp::realtime {
namespace {

struct ClientCloser {
    void operator()(jack_client_t* c) const { jack_client_close(c); }
};
using Client = std::unique_ptr<jack_client_t, ClientCloser>;

// Fails rather than launching a server. The returned owner closes the client on every way out,
// including the throws in playAndRecord.
Client openClient(const char* name) {
    jack_status_t status{};
    jack_client_t* c = jack_client_open(name, JackNoStartServer, &status);
    if (!c) throw std::runtime_error("no JACK server to connect to");
    return Client(c);
}

// Names count from 1: the stem "out_" with two channels gives out_1 and out_2.
std::vector<jack_port_t*> registerPorts(jack_client_t* client, const char* stem, unsigned long flags, int count) {
    std::vector<jack_port_t*> ports;
    for (int c = 0; c < count; ++c) {
        const std::string name = stem + std::to_string(c + 1);
        jack_port_t* p = jack_port_register(client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);
        if (!p) throw std::runtime_error("cannot register port " + name);
        ports.push_back(p);
    }
    return ports;
}

// What the two process callbacks share. Everything is sized before the
// clients are activated; the callbacks only copy samples and set atomics.
struct Shared {
    const Take* take = nullptr;
    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    std::vector<jack_port_t*> outs, ins;

    std::atomic<bool> startWanted{false};
    bool playing = false;  // the player's own: the take has started
    std::size_t played = 0;
    std::atomic<std::uint64_t> playedBlocks{0};  // blocks of the take the player has written

    std::vector<float> recorded;  // interleaved, capacity frames
    std::size_t capacity = 0;
    std::size_t recordedFrames = 0;
    bool recording = false;        // the recorder's own, as lastBlocks
    std::uint64_t lastBlocks = 0;  // playedBlocks as the recorder's last period saw it
    std::atomic<long> standingBlocks{0};  // periods the recorder ran and the player did not
    std::atomic<long> skippedBlocks{0};   // blocks the player played that the recorder did not get
    std::atomic<bool> done{false};

    std::atomic<long> xruns{0};
    std::atomic<bool> shutDown{false};
};

// The take from the first period after the start is wanted, one block per
// period; silence before and after it.
int playPeriod(jack_nframes_t frames, void* arg) {
    auto& s = *static_cast<Shared*>(arg);
    const Take& take = *s.take;
    if (!s.playing) s.playing = s.startWanted.load();
    for (int c = 0; c < take.channels; ++c) {
        auto* out = static_cast<float*>(jack_port_get_buffer(s.outs[c], frames));
        for (jack_nframes_t i = 0; i < frames; ++i) {
            const std::size_t frame = s.played + i;
            out[i] = s.playing && frame < take.frames() ? take.at(frame, c) : 0.0f;
        }
    }
    if (s.playing) {
        s.played += frames;
        s.playedBlocks.fetch_add(1);
    }
    return 0;
}

// From the period in which the take's first block was played: what the
// plugin made of each block, which JACK runs between the two clients within
// the period. A period in which the player's count did not move on by one
// (the player or the recorder missed a period the other ran) breaks the chain.
int recordPeriod(jack_nframes_t frames, void* arg) {
    auto& s = *static_cast<Shared*>(arg);
    const std::uint64_t blocks = s.playedBlocks.load();
    if (blocks == 0 || s.done.load()) return 0;
    if (!s.recording) {
        s.recording = true;
        if (blocks != 1) s.skippedBlocks.fetch_add(static_cast<long>(blocks - 1));  // the take's first block(s)
    } else {
        if (blocks == s.lastBlocks) s.standingBlocks.fetch_add(1);
        if (blocks > s.lastBlocks + 1) s.skippedBlocks.fetch_add(static_cast<long>(blocks - s.lastBlocks - 1));
    }
    s.lastBlocks = blocks;
    const std::size_t n = std::min<std::size_t>(frames, s.capacity - s.recordedFrames);
    const int channels = static_cast<int>(s.ins.size());
    for (int c = 0; c < channels; ++c) {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(s.ins[c], frames));
        for (std::size_t i = 0; i < n; ++i) s.recorded[(s.recordedFrames + i) * channels + c] = in[i];
    }
    s.recordedFrames += n;
    if (s.recordedFrames == s.capacity) s.done.store(true);
    return 0;
}

// Registered for both clients with one shared counter, so a single server xrun may add more than
// 1.
int countXrun(void* arg) {
    static_cast<Shared*>(arg)->xruns.fetch_add(1);
    return 0;
}

void noteShutdown(void* arg) { static_cast<Shared*>(arg)->shutDown.store(true); }

void connect(jack_client_t* client, const std::string& source, const std::string& destination) {
    const int r = jack_connect(client, source.c_str(), destination.c_str());
    if (r != 0 && r != EEXIST) throw std::runtime_error("cannot connect " + source + " to " + destination);
}

}  // namespace

LiveRunResult playAndRecord(const Take& take, const std::vector<std::string>& to,
                            const std::vector<std::string>& from, std::size_t extraFrames) {
    if (to.size() != static_cast<std::size_t>(take.channels) || from.size() != to.size()) {
        throw std::runtime_error("one input and one output port per channel of the take");
    }
    Shared s;  // outlives the clients, whose callbacks use it
    Client player = openClient("gatecomp_player");
    Client recorder = openClient("gatecomp_recorder");
    s.take = &take;
    s.player = player.get();
    s.recorder = recorder.get();
    s.outs = registerPorts(s.player, "out_", JackPortIsOutput, take.channels);
    s.ins = registerPorts(s.recorder, "in_", JackPortIsInput, take.channels);
    s.capacity = take.frames() + extraFrames;
    s.recorded.assign(s.capacity * from.size(), 0.0f);

    for (jack_client_t* c : {s.player, s.recorder}) {
        jack_set_xrun_callback(c, countXrun, &s);
        jack_on_shutdown(c, noteShutdown, &s);
    }
    jack_set_process_callback(s.player, playPeriod, &s);
    jack_set_process_callback(s.recorder, recordPeriod, &s);
    const std::uint32_t rate = jack_get_sample_rate(s.player);
    if (rate != static_cast<std::uint32_t>(take.sampleRate)) {
        throw std::runtime_error("the server runs at " + std::to_string(rate) + " Hz, the take at " +
                                 std::to_string(take.sampleRate) + " Hz");
    }
    if (jack_activate(s.player) != 0 || jack_activate(s.recorder) != 0) throw std::runtime_error("cannot activate");
    for (std::size_t c = 0; c < to.size(); ++c) {
        connect(s.player, jack_port_name(s.outs[c]), to[c]);
        connect(s.recorder, from[c], jack_port_name(s.ins[c]));
    }
    // Let the new connections reach the graph before the take starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    s.xruns.store(0);
    s.startWanted.store(true);

    const auto seconds = static_cast<double>(s.capacity) / rate;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(2 * seconds + 5);
    while (!s.done.load() && !s.shutDown.load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const long xruns = s.xruns.load();
    jack_deactivate(s.recorder);
    jack_deactivate(s.player);
    if (!s.done.load()) throw std::runtime_error(s.shutDown.load() ? "the server shut down" : "the run timed out");

    LiveRunResult r;
    r.recording.channels = take.channels;
    r.recording.sampleRate = take.sampleRate;
    r.recording.samples = std::move(s.recorded);
    r.periodFrames = jack_get_buffer_size(s.player);
    r.sampleRate = rate;
    r.xruns = xruns;
    r.standingBlocks = s.standingBlocks.load();
    r.skippedBlocks = s.skippedBlocks.load();
    return r;
}

// An empty list needs only a server that answers. With zero or negative seconds the result is
// false without an attempt.
bool waitForPorts(const std::vector<std::string>& ports, double seconds) {
    // Until the server is up, every attempt would print why it failed.
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        jack_status_t status{};
        if (jack_client_t* c = jack_client_open("gatecomp_wait", JackNoStartServer, &status)) {
            const bool all = std::all_of(ports.begin(), ports.end(),
                                         [&](const std::string& p) { return jack_port_by_name(c, p.c_str()); });
            jack_client_close(c);
            if (all) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace gatecomp::realtime
