/*
 * Turns fuzz bytes into a host script and renders its actions as trace text. The bytes carry no
 * markers: decodeHostScript reads the target, then decodeAction reads an op byte and the operands
 * that op needs, until the input is empty or the script is full. What a byte means depends on the
 * reads before it, so adding, dropping or reordering a read changes what saved inputs decode to.
 * Indexes are bounded by table sizes while decoding, and describe() later uses them unchecked.
 */
#include "host_actions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "gatecomp/controls.h"
#include "gatecomp/presets.h"

namespace gcfuzz {

namespace kit = gatecomp::kit;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// Mostly the rates at and just past the ends of the accepted range, usual
// rates and values no host should send; otherwise any rate up to 10 MHz.
double decodeRate(FuzzInput& in) {
    const kit::Control& c = kit::controlOf(kit::SettingsField::SampleRate);
    // One selector byte in four lands here: whole Hz up to 9,999,999 plus a fraction in steps of
    // 1/256, so a fraction byte of 128 adds 0.5.
    if (in.u8() % 4 == 0) return static_cast<double>(in.u32() % 10000000u) + in.u8() / 256.0;
    return in.pick<double>({44100.0, 48000.0, 96000.0, 192000.0, 8000.0, 22050.0, c.min, c.max,
                            std::nextafter(c.min, -kInf), std::nextafter(c.max, kInf), 0.0, -0.0, -48000.0, kNaN,
                            kInf, -kInf, 1e300, 5e-324, std::nextafter(static_cast<float>(c.min), -INFINITY)});
}

// A control value: the edges of its range and just past them (in double and
// in float, which is what LV2 ports carry), values no control accepts, a
// value inside the range, or any bit pattern.
double decodeValue(FuzzInput& in, const kit::Control& c) {
    // Selector 0 takes raw bits, 1 and 2 a value inside the range, and 3 to 7 the list, so five
    // draws in eight give a listed edge or odd value.
    switch (in.u8() % 8) {
        case 0: return std::bit_cast<double>(in.u64());
        case 1:
        case 2: return c.min + (c.max - c.min) * in.u16() / 65535.0;
        default:
            return in.pick<double>({c.min, c.max, c.defaultValue, std::nextafter(c.min, -kInf),
                                    std::nextafter(c.max, kInf),
                                    static_cast<double>(std::nextafter(static_cast<float>(c.min), -INFINITY)),
                                    static_cast<double>(std::nextafter(static_cast<float>(c.max), INFINITY)), kNaN,
                                    -kNaN, kInf, -kInf, 0.0, -0.0, 5e-324, -5e-324, 1e-40, c.min - 1.0, c.max + 1.0,
                                    c.max * 10.0, 1e308, -1e308, 0.5, c.max - 0.5, 3.4e38, -3.4e38});
    }
}

std::uint32_t decodeFrames(FuzzInput& in) {
    // The + 1 keeps the longest block reachable: 4200 stays 4200, while 4201 wraps to 0, an empty
    // block.
    if (in.u8() % 4 == 0) return in.u16() % (kLongestBlock + 1);
    return in.pick<std::uint32_t>({0, 1, 2, 3, 7, 64, 128, 255, 256, 512, 1023, 1024, 1025, 2047, 2048, 2049, 3072,
                                   4096, kLongestBlock});
}

namespace {

// The listed amplitudes are finite, which keeps HostBlock's sine, noise and constant signals
// finite. 1e-38 is already below the smallest normal float.
float decodeAmplitude(FuzzInput& in) {
    return in.pick<float>({1.0f, 0.5f, 0.01f, 1e-4f, 1e-6f, 0.999f, 2.0f, 4.0f, 100.0f, 1e4f, 1e20f, 3.0e38f, 1e-30f,
                           1e-38f});
}

// The op byte's remainder sets the odds: of 16 values, four set a control (2 to 5) and six run a
// block (10 to 15). Fields that an op does not use keep their defaults.
Action decodeAction(FuzzInput& in) {
    Action a;
    const std::uint8_t op = in.u8();
    switch (op % 16) {
        case 0: a.op = Op::Activate; a.rate = decodeRate(in); break;
        case 1: a.op = Op::Reset; break;
        case 2:
        case 3:
        case 4:
        case 5: {
            a.op = Op::SetControl;
            // The index must stay inside kControls, which is read with it on the next line and
            // again when the action is traced or played.
            a.index = in.below(static_cast<std::uint32_t>(kit::kAllPluginControlCount));
            a.value = decodeValue(in, kit::kControls[a.index]);
            break;
        }
        case 6: a.op = Op::Preset; a.index = in.below(static_cast<std::uint32_t>(kit::allPresets().size())); break;
        case 7: a.op = Op::Save; break;
        case 8: a.op = Op::Restore; break;
        case 9: a.op = Op::Key; a.on = in.flag(); break;
        default: a = decodeRun(in); break;
    }
    return a;
}

const char* nameOf(Signal s) {
    static const char* const names[] = {"silence", "sine", "noise", "wild", "denormals", "constant"};
    return names[static_cast<int>(s)];
}

}  // namespace

Action decodeRun(FuzzInput& in) {
    Action a;
    a.op = Op::Run;
    a.frames = decodeFrames(in);
    // One byte holds both signals, the input in the low four bits and the key in the high four:
    // 0x53 gives Wild (3) for the input and Constant (5) for the key.
    const std::uint8_t kinds = in.u8();
    a.input = static_cast<Signal>((kinds & 15) % kSignals);
    a.key = static_cast<Signal>((kinds >> 4) % kSignals);
    a.amplitude = decodeAmplitude(in);
    a.seed = in.u16();
    // Bit 0 is in place, bits 4 and 5 are the null inputs, bits 6 and 7 the null outputs; the rest
    // are ignored. 0x91 gives in place, input 0 null and output 1 null.
    const std::uint8_t wiring = in.u8();
    a.inPlace = (wiring & 1) != 0;
    a.nullInputs = (wiring >> 4) & 3;
    a.nullOutputs = (wiring >> 6) & 3;
    return a;
}

HostScript decodeHostScript(FuzzInput& in, std::uint32_t buildCount) {
    HostScript s;
    s.target = static_cast<HostTarget>(in.u8() % kHostTargets);
    // The build number is read just for these two targets; for the others the next byte already
    // starts an action.
    if (s.target == HostTarget::ProcessorMonoBuild || s.target == HostTarget::ProcessorPairBuild) {
        s.build = buildCount == 0 ? 0 : in.below(buildCount);
    }
    while (!in.empty() && s.actions.size() < kMostActions) s.actions.push_back(decodeAction(in));
    return s;
}

const char* nameOf(HostTarget target) {
    // Indexed by the enum's value, so the order must follow HostTarget.
    static const char* const names[] = {"processor mono",         "processor linked pair", "processor mono over build",
                                        "processor pair over build", "LV2 mono",          "LV2 linked pair"};
    return names[static_cast<int>(target)];
}

std::string describe(const Action& a) {
    char line[256];
    switch (a.op) {
        // 17 significant digits identify a double exactly, so a rate one step past the range's end
        // does not print as the end itself.
        case Op::Activate: std::snprintf(line, sizeof line, "activate at %.17g Hz", a.rate); break;
        case Op::Reset: std::snprintf(line, sizeof line, "reset"); break;
        case Op::SetControl:
            std::snprintf(line, sizeof line, "set %s to %.17g", kit::kControls[a.index].symbol, a.value);
            break;
        case Op::Preset:
            std::snprintf(line, sizeof line, "preset %.*s", static_cast<int>(kit::allPresets()[a.index].name.size()),
                          kit::allPresets()[a.index].name.data());
            break;
        case Op::Save: std::snprintf(line, sizeof line, "save the controls"); break;
        case Op::Restore: std::snprintf(line, sizeof line, "restore the saved controls"); break;
        case Op::Key: std::snprintf(line, sizeof line, "side-chain key %s", a.on ? "connected" : "disconnected"); break;
        case Op::Run:
            std::snprintf(line, sizeof line,
                          "run %u frames: input %s at %g, key %s, seed %u%s, null inputs 0x%x, null outputs 0x%x",
                          a.frames, nameOf(a.input), static_cast<double>(a.amplitude), nameOf(a.key), a.seed,
                          a.inPlace ? ", in place" : "", a.nullInputs, a.nullOutputs);
            break;
    }
    return line;
}

bool tracing() {
    // The environment is read once, on the first call. Any value turns tracing on, even 0 or an
    // empty one.
    static const bool on = std::getenv("GCFUZZ_TRACE") != nullptr;
    return on;
}

}  // namespace gcfuzz
