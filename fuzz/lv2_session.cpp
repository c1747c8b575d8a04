/*
 * Plays a host script against one LV2 instance and aborts when a call breaks a promise.
 * playOnLv2() builds one session per script; its constructor instantiates, connects the control,
 * meter and latency ports and activates, then play() turns each action into writes to port memory
 * or descriptor calls. Control values, their saved copy and the key switch live in the session, so
 * they outlast a change of rate. Audio and key buffers belong to a single block, so run() connects
 * them anew, and it adds the block to the history before the checks read that history.
 */
#include "lv2_session.h"

#include <lv2/core/lv2.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "../plugins/lv2/ports.h"
#include "alloc_watch.h"
#include "fuzz_check.h"
#include "gatecomp/controls.h"
#include "gatecomp/presets.h"
#include "host_block.h"
#include "host_checks.h"

namespace gcfuzz {

namespace kit = gatecomp::kit;
namespace lv2 = gatecomp::lv2;

namespace {

constexpr std::size_t kControls = lv2::kAllControls;
using Values = std::array<float, kControls>;

class Lv2Session {
public:
    Lv2Session(bool pair, std::string bundle)
        : info_(lv2::kPlugins[pair ? 1 : 0]), d_(lv2_descriptor(pair ? 1 : 0)), bundle_(std::move(bundle)) {
        // Each port in an allocation of its own, of exactly one value.
        for (std::size_t i = 0; i < kControls; ++i) {
            // With one heap block per port, an access past the value leaves the allocation, where
            // a memory checker can see it; in one shared array it would hit a neighbouring port
            // unnoticed.
            control_[i].reset(new float[1]);
            control_[i][0] = static_cast<float>(kit::kControls[i].defaultValue);
        }
        for (auto& m : meter_) m.reset(new float[1]);
        latency_.reset(new float[1]);
        handle_ = d_->instantiate(d_, 48000.0, bundle_.c_str(), features_);
        GCFUZZ_CHECK(handle_, "%s: instantiate at 48 kHz failed (deliverables in %s?)", info_.name, bundle_.c_str());
        connectControls();
        d_->activate(handle_);
    }
    ~Lv2Session() {
        // LV2 lets a descriptor leave deactivate null, hence the test. This body runs before the
        // members are destroyed, so the port memory still exists during both calls.
        if (d_->deactivate) d_->deactivate(handle_);
        d_->cleanup(handle_);
    }
    Lv2Session(const Lv2Session&) = delete;
    Lv2Session& operator=(const Lv2Session&) = delete;

    void play(const Action& a) {
        switch (a.op) {
            case Op::Activate: reinstantiate(a.rate); break;
            case Op::Reset:
                // The same instance starts over with its ports and control values untouched; only
                // what it has heard is forgotten, here and in the history.
                if (d_->deactivate) d_->deactivate(handle_);
                d_->activate(handle_);
                history_.startOver();
                break;
            case Op::SetControl: control_[a.index][0] = static_cast<float>(a.value); break;
            case Op::Preset: {
                const kit::Preset& p = kit::allPresets()[a.index];
                for (std::size_t i = 0; i < kControls; ++i) {
                    control_[i][0] = static_cast<float>(kit::valueOf(p.settings, kit::kControls[i].field));
                }
                break;
            }
            case Op::Save:
                saved_.emplace();
                for (std::size_t i = 0; i < kControls; ++i) (*saved_)[i] = control_[i][0];
                break;
            case Op::Restore:
                if (saved_) {
                    for (std::size_t i = 0; i < kControls; ++i) control_[i][0] = (*saved_)[i];
                }
                break;
            case Op::Key:
                keyOn_ = a.on;
                // Switching the key off disconnects at once, since the ports would otherwise keep
                // pointing at the buffers of a past block. Switching it on needs a block's
                // buffers, so run() makes that connection.
                if (!keyOn_) {
                    NoAllocation watch;
                    for (std::uint32_t c = 0; c < info_.keys.size(); ++c) d_->connect_port(handle_, keyPort(c), nullptr);
                    checkNoAllocation(watch.count(), "connect_port()", info_.name);
                }
                break;
            case Op::Run: run(a); break;
        }
    }

private:
    std::uint32_t audioPorts() const { return static_cast<std::uint32_t>(info_.audio.size()); }
    std::uint32_t controlPort(std::size_t i) const { return lv2::controlPort(info_, i); }
    // The kit's meters, then the gate level.
    std::uint32_t meterPort(std::size_t i) const {
        return i < lv2::kMeterPorts ? audioPorts() + lv2::kControlPorts + static_cast<std::uint32_t>(i)
                                    : lv2::gateLevelPort(info_);
    }
    std::uint32_t keyPort(std::uint32_t c) const { return lv2::keyPortsFrom(info_) + c; }

    void connectControls() {
        for (std::size_t i = 0; i < kControls; ++i) d_->connect_port(handle_, controlPort(i), control_[i].get());
        for (std::size_t i = 0; i < kit::kAllMeterCount; ++i) d_->connect_port(handle_, meterPort(i), meter_[i].get());
        d_->connect_port(handle_, lv2::latencyPort(info_), latency_.get());
    }

    // LV2 gives the rate at instantiation: a new rate is a new instance,
    // which a rate outside the accepted range must not give.
    void reinstantiate(double rate) {
        const kit::Control& range = kit::controlOf(kit::SettingsField::SampleRate);
        const bool valid = rate >= range.min && rate <= range.max;
        // The new instance is made while the old one still lives: after a refusal the session goes
        // on with the old handle, its connections and its history. A NaN rate fails both
        // comparisons above, counts as invalid and must be refused.
        LV2_Handle next = d_->instantiate(d_, rate, bundle_.c_str(), features_);
        GCFUZZ_CHECK((next != nullptr) == valid, "%s: instantiate at %.17g Hz %s", info_.name, rate,
                     valid ? "failed" : "gave an instance for a rate outside the range");
        if (!next) return;
        if (d_->deactivate) d_->deactivate(handle_);
        d_->cleanup(handle_);
        handle_ = next;
        // A fresh instance knows none of the ports, so they are connected before activate(). The
        // key ports get null here only while the key is off; otherwise the next run() connects
        // them.
        connectControls();
        if (!keyOn_) {
            for (std::uint32_t c = 0; c < info_.keys.size(); ++c) d_->connect_port(handle_, keyPort(c), nullptr);
        }
        d_->activate(handle_);
        history_.startOver();
    }

    void run(const Action& a) {
        const int channels = info_.linkedPair ? 2 : 1;
        const HostBlock block(a, channels);
        // Every meter is overwritten first, so that a value left by the previous block cannot pass
        // for one written by this run.
        for (auto& m : meter_) m[0] = poison();
        {
            // Connecting is of the audio class too: no allocation either.
            NoAllocation watch;
            for (int c = 0; c < channels; ++c) {
                d_->connect_port(handle_, static_cast<std::uint32_t>(c), block.input(c));
                d_->connect_port(handle_, static_cast<std::uint32_t>(channels + c), block.output(c));
            }
            if (keyOn_) {
                // A pair's second key channel is sometimes left unconnected.
                d_->connect_port(handle_, keyPort(0), const_cast<float*>(block.key(0)));
                if (channels == 2) {
                    // Bit 0 of the seed decides: seed 6 connects both key channels, seed 7 passes
                    // null for the second.
                    d_->connect_port(handle_, keyPort(1), (a.seed & 1) == 0 ? const_cast<float*>(block.key(1)) : nullptr);
                }
            }
            d_->run(handle_, a.frames);
            checkNoAllocation(watch.count(), "connect_port() and run()", info_.name);
        }
        history_.add(block, keyOn_);
        checkOutputs(block, channels == 2 ? 3u : 1u, history_, info_.name);
        if (a.frames == 0) return;
        for (std::size_t i = 0; i < kit::kAllMeterCount; ++i) {
            checkMeter(meter_[i][0], history_, kit::meterInfo(i).symbol, info_.name);
        }
        // The latency: whole frames, within the longest lookahead.
        const float latency = latency_[0];
        // Written as conditions that must hold, so NaN fails too. 480 passes; 480.5 differs from
        // its floor and 7681 is past the longest delay, so both fail.
        GCFUZZ_CHECK(latency >= 0.0f && latency <= static_cast<float>(kLongestDelayFrames) && latency == std::floor(latency),
                     "%s: latency %g", info_.name, static_cast<double>(latency));
    }

    const lv2::PluginInfo& info_;
    const LV2_Descriptor* d_;
    std::string bundle_;
    // A feature list ends at its first null entry; this one offers the plugin none.
    const LV2_Feature* features_[1] = {nullptr};
    LV2_Handle handle_ = nullptr;
    std::unique_ptr<float[]> control_[kControls];
    std::unique_ptr<float[]> meter_[kit::kAllMeterCount];
    std::unique_ptr<float[]> latency_;
    std::optional<Values> saved_;
    bool keyOn_ = false;
    InputHistory history_;
};

}  // namespace

void playOnLv2(const HostScript& script, const std::string& bundlePath) {
    Lv2Session session(script.target == HostTarget::Lv2Pair, bundlePath);
    for (const Action& a : script.actions) {
        if (tracing()) std::fprintf(stderr, "  %s\n", describe(a).c_str());
        session.play(a);
    }
}

}  // namespace gcfuzz
