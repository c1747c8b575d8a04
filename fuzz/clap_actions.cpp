/*
 * Reads fuzz bytes as a script of host calls, and turns one decoded action into readable text or
 * into the bytes of a damaged state. decodeClapScript takes a flag for the first plugin, then has
 * decodeAction read an op byte and just the fields that op uses, the others keeping their
 * defaults. The order and width of the reads are the input format, so changing a read, a modulus
 * or a table gives stored inputs another meaning. describe and damagedState work from the decoded
 * action alone and read no input.
 */
#include "clap_actions.h"

#include <cstdio>
#include <iterator>

#include "gatecomp/controls.h"
#include "gatecomp/plugin_processor.h"

namespace gcfuzz {

namespace kit = gatecomp::kit;

namespace {

// The block limits of an activation: the usual ones, one frame, the longest
// block a script sends, or any up to it; the minimum is 1 or the maximum.
void decodeLimits(FuzzInput& in, ClapAction& a) {
    // One selector byte in four takes any length from 0 to kLongestBlock; the + 1 is what makes
    // kLongestBlock itself reachable by the modulo.
    a.maxFrames = in.u8() % 4 == 0 ? in.u16() % (kLongestBlock + 1)
                                   : in.pick<std::uint32_t>({1, 32, 64, 256, 512, 1024, 2048, 4096, kLongestBlock});
    a.minFrames = in.flag() ? a.maxFrames : 1;
}

// A parameter event: mostly a control's value, sometimes a meter's (an output
// parameter no host should set) or an id that names no parameter; at the
// block's start, inside it, on its last frame, or past its end.
void decodeEvent(FuzzInput& in, ClapAction& a) {
    // Of the 256 values of this byte, 32 give an unknown id, 32 a meter and the other 192 a
    // control.
    const std::uint8_t kind = in.u8();
    if (kind % 8 == 0) {
        a.target = EventTarget::Unknown;
        const auto count = static_cast<std::uint32_t>(kit::kAllPluginControlCount + kit::kAllMeterCount);
        const std::uint32_t ids[] = {count, count + 1, count + 7, 255, 256, 1024, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
        // One choice more than the table has entries: the last one, 9, reads a free 32-bit id.
        // That id can happen to be a real parameter's, which ClapSession::checkEvents copes with
        // because it compares ids and ignores the target.
        const std::uint32_t which = in.below(std::size(ids) + 1);
        a.id = which < std::size(ids) ? ids[which] : in.u32();
        a.value = in.pick<double>({0.0, 1.0, -1.0});
    } else if (kind % 8 == 1) {
        a.target = EventTarget::Meter;
        // The index stays below the number of meters, and ClapSession::queue uses it without a
        // check of its own. The same holds for controls below.
        a.index = in.below(static_cast<std::uint32_t>(kit::kAllMeterCount));
        a.value = in.pick<double>({0.0, -200.0, 100.0});
    } else {
        a.target = EventTarget::Control;
        a.index = in.below(static_cast<std::uint32_t>(kit::kAllPluginControlCount));
        a.value = decodeValue(in, kit::kControls[a.index]);
    }
    // The time is drawn without knowing the block that will carry the event: 63 is the last frame
    // of a 64-frame block but lies past the end of a 32-frame one. Listing 0 twice doubles its
    // weight.
    a.time = in.pick<std::uint32_t>({0, 0, 1, 63, 255, 4095, 0xFFFFFFFFu});
}

void decodeLoad(FuzzInput& in, ClapAction& a) {
    // Three values in eight load the state intact, two flip a byte, and truncation, noise and no
    // bytes get one each.
    const std::uint8_t how = in.u8();
    switch (how % 8) {
        case 0:
        case 1:
        case 2: a.damage = Damage::None; break;
        case 3: a.damage = Damage::Truncate; a.at = in.u16() % 2048; break;
        case 4:
        case 5:
            a.damage = Damage::Flip;
            a.at = in.u16() % 2048;
            a.bits = in.u8();
            // A zero mask would leave the byte as it was, so it becomes 0x80 and a flip always
            // changes something.
            if (a.bits == 0) a.bits = 0x80;
            break;
        // Here `at` is the length of the noise, and `index`, otherwise an event's field, carries
        // its seed.
        case 6: a.damage = Damage::Garbage; a.at = in.u16() % 2048; a.index = in.u16(); break;
        default: a.damage = Damage::Empty; break;
    }
    a.chunk = in.pick<std::uint32_t>({0, 0, 1, 7, 100, 511, 512});
}

ClapAction decodeAction(FuzzInput& in) {
    ClapAction a;
    const std::uint8_t op = in.u8();
    // Remainders 13 to 19 all fall to the default, so blocks of audio are the most frequent
    // action, followed by events with four remainders. An op byte of 33 gives 13, a Run; 45 gives
    // 5, an Event.
    switch (op % 20) {
        case 0: a.op = ClapOp::Activate; a.rate = decodeRate(in); decodeLimits(in, a); break;
        case 1: a.op = ClapOp::Deactivate; break;
        case 2: a.op = ClapOp::StartProcessing; break;
        case 3: a.op = ClapOp::StopProcessing; break;
        case 4:
        case 5:
        case 6:
        case 7: a.op = ClapOp::Event; decodeEvent(in, a); break;
        case 8: a.op = ClapOp::Flush; break;
        case 9: a.op = ClapOp::Save; a.chunk = in.pick<std::uint32_t>({0, 0, 1, 5, 64, 300}); break;
        case 10: a.op = ClapOp::Load; decodeLoad(in, a); break;
        case 11: a.op = ClapOp::Key; a.on = in.flag(); break;
        case 12: a.op = ClapOp::Recreate; a.stereo = in.flag(); break;
        default: {
            a.op = ClapOp::Run;
            a.run = decodeRun(in);
            // Two bits must both be set for each oddity, which keeps it to one in four. With ports
            // = 0x27, bits 0 and 1 pass the main port alone, and bits 2 and 5 together set bit 0
            // of nullPorts, a null main input.
            const std::uint8_t ports = in.u8();
            a.mainPortOnly = (ports & 1) != 0 && (ports & 2) != 0;
            // A null data32 now and then: bits 5 to 7 each set one time in four.
            a.nullPorts = static_cast<std::uint8_t>(((ports >> 2) & (ports >> 5)) & 7);
            break;
        }
    }
    return a;
}

// The names are indexed by the enum's value, so they must stay in the order of Damage.
const char* nameOf(Damage d) {
    static const char* const names[] = {"intact", "truncated", "one byte flipped", "replaced by noise", "empty"};
    return names[static_cast<int>(d)];
}

}  // namespace

// Each action consumes at least its op byte, so the loop ends with the input or at kMostActions.
// That limit also bounds the events a session can have queued, as an action queues one at most.
ClapScript decodeClapScript(FuzzInput& in) {
    ClapScript s;
    s.stereo = in.flag();
    while (!in.empty() && s.actions.size() < kMostActions) s.actions.push_back(decodeAction(in));
    return s;
}

std::string describe(const ClapAction& a) {
    // Every op and every event target writes this buffer before it is returned; a new enumerator
    // needs its own case. Longer text is cut to 319 characters.
    char line[320];
    switch (a.op) {
        case ClapOp::Activate:
            std::snprintf(line, sizeof line, "activate at %.17g Hz, blocks of %u to %u frames", a.rate, a.minFrames,
                          a.maxFrames);
            break;
        case ClapOp::Deactivate: std::snprintf(line, sizeof line, "deactivate"); break;
        case ClapOp::StartProcessing: std::snprintf(line, sizeof line, "start processing"); break;
        case ClapOp::StopProcessing: std::snprintf(line, sizeof line, "stop processing"); break;
        case ClapOp::Event:
            switch (a.target) {
                case EventTarget::Control:
                    std::snprintf(line, sizeof line, "event: %s to %.17g at frame %u", kit::kControls[a.index].symbol,
                                  a.value, a.time);
                    break;
                case EventTarget::Meter:
                    std::snprintf(line, sizeof line, "event: meter %s to %g at frame %u", kit::meterInfo(a.index).symbol,
                                  a.value, a.time);
                    break;
                case EventTarget::Unknown:
                    std::snprintf(line, sizeof line, "event: unknown parameter id %u to %g at frame %u", a.id, a.value,
                                  a.time);
                    break;
            }
            break;
        case ClapOp::Flush: std::snprintf(line, sizeof line, "flush the parameter events"); break;
        case ClapOp::Save: std::snprintf(line, sizeof line, "save the state, %u bytes a write (0: all)", a.chunk); break;
        case ClapOp::Load:
            std::snprintf(line, sizeof line, "load the saved state %s (at %u, bits 0x%x), %u bytes a read (0: all)",
                          nameOf(a.damage), a.at, a.bits, a.chunk);
            break;
        case ClapOp::Key:
            std::snprintf(line, sizeof line, "side-chain buffers %s", a.on ? "connected" : "null");
            break;
        case ClapOp::Recreate:
            std::snprintf(line, sizeof line, "destroy, create the %s plugin", a.stereo ? "stereo" : "mono");
            break;
        case ClapOp::Run:
            std::snprintf(line, sizeof line, "process: %s%s, null data32 0x%x", describe(a.run).c_str(),
                          a.mainPortOnly ? ", main input port only" : "", a.nullPorts);
            break;
    }
    return line;
}

std::vector<std::uint8_t> damagedState(const std::vector<std::uint8_t>& saved, const ClapAction& load) {
    std::vector<std::uint8_t> bytes = saved;
    switch (load.damage) {
        case Damage::None: break;
        case Damage::Truncate:
            // A length at or past the end leaves the state whole, so a load marked Truncate may
            // still succeed.
            if (load.at < bytes.size()) bytes.resize(load.at);
            break;
        case Damage::Flip:
            // The position wraps into the state: `at` 2000 in 900 bytes hits byte 200. The test
            // for empty keeps the modulo from dividing by zero.
            if (!bytes.empty()) bytes[load.at % bytes.size()] ^= load.bits;
            break;
        case Damage::Garbage: {
            bytes.assign(load.at, 0);
            // The noise depends on the seed alone, so replaying an input gives the plugin the same
            // bytes.
            std::uint32_t r = load.index;
            for (std::uint8_t& b : bytes) {
                r = r * 1664525u + 1013904223u;
                // Mostly the bytes the state is made of: letters, digits,
                // the separators 0 and 0xFF, the terminator 0xFE.
                static const char kBytes[] = "_dpf_parameters_begin_end_state_program_0123456789.-e\xff\xfe";
                // The top byte of r picks the source, 200 values in 256 going to the table. The
                // lowest eight bits of r are never used, since they repeat soonest in a generator
                // modulo 2^32.
                b = (r >> 24) < 200 ? static_cast<std::uint8_t>(kBytes[(r >> 8) % (sizeof kBytes - 1)])
                                    : static_cast<std::uint8_t>(r >> 16);
            }
            break;
        }
        case Damage::Empty: bytes.clear(); break;
    }
    return bytes;
}

}  // namespace gcfuzz
