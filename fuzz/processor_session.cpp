/*
 * Plays a host script against a PluginProcessor and checks settings, outputs, meters and
 * allocation counts along the way. playOnProcessor() builds one processor per script, either from
 * the directory or from the exact build the script names, and hands each action to a Session. For
 * named builds keepDeliverablesLoaded() must have run before with the same directory string: an
 * empty slot in the shared table makes such a script return without playing. The Session holds the
 * saved controls, the key switch and the input history, which starts over after a reset or an
 * accepted activation, not after a refused one.
 */
#include "processor_session.h"

#include <array>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <vector>

#include "alloc_watch.h"
#include "fuzz_check.h"
#include "gatecomp/controls.h"
#include "gatecomp/plugin_processor.h"
#include "host_block.h"
#include "host_checks.h"

namespace gcfuzz {

namespace kit = gatecomp::kit;

namespace {

using Controls = std::array<double, kit::kAllPluginControlCount>;

// Per directory, each build this processor can run.
std::vector<std::optional<kit::Deliverable>>& kept(const std::string& platformDir) {
    // One table for the whole process, keyed by the directory string as given: "lib" and "lib/"
    // are two entries. Slots follow the order of kit::allBuilds(), and a new entry gets its full
    // size at once with every slot empty. The returned reference stays valid because inserting
    // into a std::map moves no existing entry.
    static std::map<std::string, std::vector<std::optional<kit::Deliverable>>> loaded;
    auto [at, added] = loaded.try_emplace(platformDir);
    if (added) at->second.resize(kit::allBuilds().size());
    return at->second;
}

class Session {
public:
    Session(kit::PluginProcessor processor, const char* who) : p_(std::move(processor)), who_(who) {}

    void play(const Action& a) {
        switch (a.op) {
            case Op::Activate: activate(a.rate); break;
            case Op::Reset: {
                NoAllocation watch;
                p_.reset();
                checkNoAllocation(watch.count(), "reset()", who_);
                history_.startOver();
                break;
            }
            case Op::SetControl: setControl(a.index, a.value); break;
            case Op::Preset: preset(kit::allPresets()[a.index]); break;
            case Op::Save: saved_ = controls(); break;
            case Op::Restore: restore(); break;
            case Op::Key: keyOn_ = a.on; break;
            case Op::Run: run(a); break;
        }
    }

private:
    Controls controls() const {
        Controls c{};
        for (std::size_t i = 0; i < c.size(); ++i) c[i] = p_.control(i);
        return c;
    }

    void activate(double rate) {
        const kit::Control& range = kit::controlOf(kit::SettingsField::SampleRate);
        // NaN compares false with both ends, so it counts as invalid just like a rate below the
        // minimum, and activate() has to throw for it.
        const bool valid = rate >= range.min && rate <= range.max;
        const Controls before = controls();
        const double rateBefore = p_.settings().sampleRate;
        try {
            p_.activate(rate);
            history_.startOver();
            GCFUZZ_CHECK(valid, "%s: activate(%.17g) accepted a rate outside the range", who_, rate);
            GCFUZZ_CHECK(p_.settings().sampleRate == rate, "%s: activate(%.17g) left the rate at %.17g", who_, rate,
                         p_.settings().sampleRate);
        } catch (const kit::SettingsError&) {
            // A refusal must be whole: every control and the rate are compared exactly with the
            // copies taken before the call. Exceptions of another type are not caught here.
            GCFUZZ_CHECK(!valid, "%s: activate(%.17g) refused a rate inside the range", who_, rate);
            GCFUZZ_CHECK(controls() == before && p_.settings().sampleRate == rateBefore,
                         "%s: the refused activate(%.17g) changed the settings", who_, rate);
        }
    }

    void setControl(std::uint32_t index, double value) {
        const double before = p_.control(index);
        bool known = false;
        {
            NoAllocation watch;
            known = p_.setControl(index, value);
            checkNoAllocation(watch.count(), "setControl()", who_);
        }
        const kit::Control& c = kit::kControls[index];
        const double now = p_.control(index);
        GCFUZZ_CHECK(known, "%s: setControl(%s) refused a plugin control", who_, c.symbol);
        GCFUZZ_CHECK(!std::isnan(value) || now == before, "%s: setControl(%s, NaN) changed %.17g to %.17g", who_,
                     c.symbol, before, now);
        // Infinities are judged here as well: whatever was sent, the result has to lie between the
        // ends, and a NaN result would fail both comparisons.
        GCFUZZ_CHECK(now >= c.min && now <= c.max, "%s: setControl(%s, %.17g) left %.17g, outside [%g, %g]", who_,
                     c.symbol, value, now, c.min, c.max);
    }

    void preset(const kit::Preset& preset) {
        {
            NoAllocation watch;
            p_.applyPreset(preset);
            checkNoAllocation(watch.count(), "applyPreset()", who_);
        }
        // The comparison is exact, so a preset value that lies outside its control's range, and is
        // limited on the way in, is reported here.
        for (std::size_t i = 0; i < kit::kAllPluginControlCount; ++i) {
            const double want = kit::valueOf(preset.settings, kit::kControls[i].field);
            GCFUZZ_CHECK(p_.control(i) == want, "%s: preset %.*s left %s at %.17g, not %.17g", who_,
                         static_cast<int>(preset.name.size()), preset.name.data(), kit::kControls[i].symbol,
                         p_.control(i), want);
        }
    }

    // What a host does with saved state: every control set back to its
    // saved value, which must come back exactly.
    void restore() {
        if (!saved_) return;
        {
            NoAllocation watch;
            // All controls are set before the first is read back, so a control that disturbs one
            // set earlier shows in the second loop.
            for (std::size_t i = 0; i < saved_->size(); ++i) p_.setControl(i, (*saved_)[i]);
            checkNoAllocation(watch.count(), "setControl() restoring", who_);
        }
        for (std::size_t i = 0; i < saved_->size(); ++i) {
            GCFUZZ_CHECK(p_.control(i) == (*saved_)[i], "%s: restoring %s gave %.17g, saved %.17g", who_,
                         kit::kControls[i].symbol, p_.control(i), (*saved_)[i]);
        }
    }

    void run(const Action& a) {
        const int channels = p_.channels() == kit::Channels::LinkedPair ? 2 : 1;
        const HostBlock block(a, channels);
        const float* in[2]{};
        float* out[2]{};
        unsigned connected = 0;
        for (int c = 0; c < channels; ++c) {
            // Bit c of each mask drops channel c: nullInputs 2 leaves a pair's second input null
            // and changes nothing for mono. An in-place block ignores both masks. A dropped output
            // stays out of `connected`, so checkOutputs() is not told to expect samples there.
            const bool noInput = !block.inPlace() && (a.nullInputs & (1u << c)) != 0;
            const bool noOutput = !block.inPlace() && (a.nullOutputs & (1u << c)) != 0;
            in[c] = noInput ? nullptr : block.input(c);
            out[c] = noOutput ? nullptr : block.output(c);
            if (!noOutput) connected |= 1u << c;
        }
        // A pair's second key channel is sometimes left unconnected.
        const float* keys[2] = {block.key(0), channels == 2 && (a.seed & 1) == 0 ? block.key(1) : nullptr};
        {
            NoAllocation watch;
            p_.run(in, out, a.frames, keyOn_ ? keys : nullptr);
            checkNoAllocation(watch.count(), "run()", who_);
        }
        history_.add(block, keyOn_);
        checkOutputs(block, connected, history_, who_);
        if (a.frames == 0) return;
        const kit::MeterLevels m = p_.meters();
        for (std::size_t i = 0; i < kit::kAllMeterCount; ++i) {
            checkMeter(kit::meterLevel(m, i), history_, kit::meterInfo(i).symbol, who_);
        }
    }

    kit::PluginProcessor p_;
    const char* who_;
    std::optional<Controls> saved_;
    bool keyOn_ = false;
    InputHistory history_;
};

}  // namespace

void keepDeliverablesLoaded(const std::string& platformDir) {
    std::vector<std::optional<kit::Deliverable>>& builds = kept(platformDir);
    for (std::size_t b = 0; b < builds.size(); ++b) {
        const kit::BuildInfo& info = kit::allBuilds()[b];
        // Filled slots are skipped, so a second call with the same directory loads nothing twice;
        // slots of builds this processor cannot run stay empty.
        if (!builds[b] && kit::canRun(info, kit::detectCpu())) builds[b].emplace(kit::Deliverable::load(platformDir, info));
    }
}

void playOnProcessor(const HostScript& script, const std::string& platformDir) {
    const bool pair = script.target == HostTarget::ProcessorPair || script.target == HostTarget::ProcessorPairBuild;
    const auto channels = pair ? kit::Channels::LinkedPair : kit::Channels::Mono;
    const char* who = nameOf(script.target);
    // Either branch below builds the session in place or returns, so it holds a value when the
    // loop starts.
    std::optional<Session> session;
    if (script.target == HostTarget::ProcessorMono || script.target == HostTarget::ProcessorPair) {
        session.emplace(kit::PluginProcessor(channels, platformDir), who);
    } else {
        if (!kept(platformDir)[script.build]) return;  // a build this processor cannot run
        const kit::BuildInfo& info = kit::allBuilds()[script.build];
        session.emplace(kit::PluginProcessor(channels, kit::Deliverable::load(platformDir, info)), who);
    }
    for (const Action& a : script.actions) {
        if (tracing()) std::fprintf(stderr, "  %s\n", describe(a).c_str());
        session->play(a);
    }
}

}  // namespace gcfuzz
