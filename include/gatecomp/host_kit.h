// Host kit: what a host needs around the processing library.
//
//   - Settings in human units (Hz, dB, ms, ratio) and their validation.
//   - The conversion of settings into a GateCompParams block and a gain curve,
//     into storage the caller provides (no allocation, usable from a real-time
//     thread) or into a std::vector.
//   - The initial state block and the reading and resetting of its meters.
//   - The builds, what processor each needs, the detection of this
//     processor's features, the choice of the build suited to it, and loading
//     a deliverable with the platform loader (dlopen on Linux, LoadLibrary on
//     Windows).
//
// C++20. Link with the static library gatecomp_host_kit (and -ldl on Linux).
// The same kit builds for x86_64 and i386 Linux and for 32-bit Windows
// (mingw-w64).
//
// Formulas
// --------
// Levels and gains in dB:   linear = 10^(dB / 20).
//
// Time constants (detector and compressor times, the usual compressor
// convention): a smoother new = target + c * (old - target) with the
// per-sample retention coefficient
//       c = exp(-1 / (T * fs)),   T = time in seconds, fs = sample rate,
// covers 1 - 1/e (63 %) of the distance to its target in T; a time of 0 gives
// c = 0 (the target is reached at once). The coefficient is rounded to float.
//
// Static compressor curve: for an envelope level l (linear, 1.0 = full scale)
// with x = 20 log10(l) dBFS, threshold T dB, ratio R and knee width W dB, the
// gain reduction r in dB is
//       r = 0                                   where 2 (x - T) < -W
//       r = (1 - 1/R) (x - T + W/2)^2 / (2 W)   where |2 (x - T)| <= W   (W > 0)
//       r = (1 - 1/R) (x - T)                   where 2 (x - T) > W
// and the curve gain is 10^(-r / 20); level 0 has gain 1. Curve entry k
// (k = 0 .. curveSize) holds the gain at level l = k / curveSize, which is the
// level the library looks the entry up for (it rounds the envelope, limited to
// 0 .. 1, to the nearest entry). Above the knee the output level rises by
// 1/R dB per dB of input.
//
// The other parameters: envelope attack/release from the detector times,
// compressor attack (gain falling) and release (gain rising); gate open and
// close coefficients from the time the gate takes to open fully or to reach
// its floor, within 1 dB (gatecomp/gate_times.h); gate threshold and floor as linear
// values; curveMinLevel 0, curveOffset 0, curveGainScale 1; outputShift =
// output gain steps (each step doubles the output, +6.02 dB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gatecomp/controls.h"
#include "gatecomp/gatecomp.h"

namespace gatecomp::kit {

// ---------------------------------------------------------------------------
// Settings

// What a person sets. The defaults (gatecomp/controls.h) suit an electric
// guitar at line level; the table there gives each setting's unit and range.
struct Settings {
    double sampleRate = defaultOf(SettingsField::SampleRate);                // Hz
    double compThresholdDb = defaultOf(SettingsField::CompThreshold);        // dBFS
    double compRatio = defaultOf(SettingsField::CompRatio);                  // 1 = no compression
    double compKneeDb = defaultOf(SettingsField::CompKnee);                  // 0 = hard knee
    double compAttackMs = defaultOf(SettingsField::CompAttack);              // compressor gain falling
    double compReleaseMs = defaultOf(SettingsField::CompRelease);            // compressor gain rising
    double detectorAttackMs = defaultOf(SettingsField::DetectorAttack);      // level detector rising
    double detectorReleaseMs = defaultOf(SettingsField::DetectorRelease);    // level detector falling
    double gateThresholdDb = defaultOf(SettingsField::GateThreshold);        // dBFS
    double gateFloorDb = defaultOf(SettingsField::GateFloor);                // dB
    double gateOpenMs = defaultOf(SettingsField::GateOpen);
    double gateCloseMs = defaultOf(SettingsField::GateClose);
    int outputGainSteps = static_cast<int>(defaultOf(SettingsField::OutputGainSteps));  // x2 each
    int curveSize = static_cast<int>(defaultOf(SettingsField::CurveSize));  // the curve has curveSize + 1 entries
};

// The accepted range of a field, both ends included.
struct FieldRange {
    double min;
    double max;
};

// The range, human name ("compressor ratio", for messages) and unit ("dB",
// "ms", "Hz", "" for none) of a field, from the control table.
FieldRange rangeOf(SettingsField field) noexcept;
std::string nameOf(SettingsField field);
const char* unitOf(SettingsField field) noexcept;

// Result of a validation: the first field that is out of range (or not a
// number), with a static description of the rule. Never allocates.
struct SettingsCheck {
    SettingsField field = SettingsField::None;
    const char* rule = "";  // a rule other than the field's range, or ""

    bool ok() const noexcept { return field == SettingsField::None; }
    // "must be between 1 and 100": the rule, or the field's range. Allocates.
    std::string requirement() const;
    // "compressor ratio 0.5: must be between 1 and 100". Allocates.
    std::string message(const Settings& settings) const;
};

SettingsCheck validate(const Settings& settings) noexcept;

// The value of a field, widened to double (for messages and controls), and
// setting it (rounded to a whole number for the integer fields; not limited
// to the range). Fields that are not settings read as 0 and set nothing.
double valueOf(const Settings& settings, SettingsField field) noexcept;
void setValue(Settings& settings, SettingsField field, double value) noexcept;

// Thrown by the allocating functions below when the settings are invalid.
class SettingsError : public std::invalid_argument {
public:
    SettingsError(SettingsCheck check, const std::string& message)
        : std::invalid_argument(message), check_(check) {}
    const SettingsCheck& check() const noexcept { return check_; }

private:
    SettingsCheck check_;
};

// ---------------------------------------------------------------------------
// Conversions

double dbToLinear(double db) noexcept;
// 20 log10(linear); -infinity for 0.
double linearToDb(double linear) noexcept;
// exp(-1 / (timeMs / 1000 * sampleRate)) rounded to float; 0 for a time of 0.
float retentionCoefficient(double timeMs, double sampleRate) noexcept;
// Gain reduction in dB (>= 0) of the static curve at a level in dBFS.
double gainReductionDb(const Settings& settings, double levelDb) noexcept;
// Gain of the static curve (<= 1) at a linear level.
double curveGain(const Settings& settings, double level) noexcept;
// The output multiplier of the given number of output gain steps.
double outputGain(int outputGainSteps) noexcept;

// ---------------------------------------------------------------------------
// Parameters and gain curve

// Number of curve entries the settings need: curveSize + 1.
std::size_t curveEntries(const Settings& settings) noexcept;

// Fills `params` and the first curveEntries(settings) elements of `curve`
// (curve entry k at curve[k], so params.curveOffset is 0). Allocates nothing
// and throws nothing. When the settings are invalid or `curve` is too small
// it writes nothing and returns the problem.
SettingsCheck computeParams(const Settings& settings, GateCompParams& params, std::span<float> curve) noexcept;

// Parameters with their own curve.
struct Setup {
    GateCompParams params{};
    std::vector<float> curve;
};

// Allocating form; throws SettingsError for invalid settings.
Setup makeSetup(const Settings& settings);

// A state block to start from: envelope 0, compressor gain 1, the gate closed
// (at its floor gain, so that noise before the first note stays down), the
// peak meters at 0 and the gain meter at its reset marker.
GateCompState initialState(const GateCompParams& params) noexcept;

// ---------------------------------------------------------------------------
// Meters

// What the state block's meters say since they were last reset.
struct MeterReading {
    float inputPeak;     // largest detector magnitude (linear)
    float envelopePeak;  // largest envelope magnitude (linear)
    // The combined gain (compressor x gate, before the output multiplier) that
    // lay farthest from 0.25; only valid when gainMeasured is true (at least
    // one frame ran since the reset).
    float combinedGain;
    bool gainMeasured;
};

MeterReading readMeters(const GateCompState& state) noexcept;
// Peak meters to 0, the gain meter to its reset marker.
void resetMeters(GateCompState& state) noexcept;

// ---------------------------------------------------------------------------
// Builds and processors

// What a build needs of the processor.
enum class Requirement {
    Fpu,      // any x86 with an FPU
    Sse,      // SSE
    Sse2,     // SSE2
    Sse2Daz,  // SSE2 and denormals-are-zero (sets DAZ without asking)
};

struct BuildInfo {
    int line;                       // release line 1, 2 or 3
    std::string_view target;        // module target, e.g. "PENTIUM4"
    std::string_view instructions;  // "SSE2", "x87 + SSE", "x87"
    Requirement requirement;
};

// The builds of the build matrix (module/builds.txt), in its order: release
// line 3 first.
std::span<const BuildInfo> allBuilds() noexcept;
// Target names compare without regard to case; nullptr when there is none.
const BuildInfo* findBuild(int line, std::string_view target) noexcept;
// "line3/PENTIUM4".
std::string buildName(const BuildInfo& build);
const char* describe(Requirement requirement) noexcept;

// What this processor offers, from CPUID (SSE, SSE2, FXSR) and, for DAZ, bit
// 6 of MXCSR_MASK in an FXSAVE image (a zero mask counts as no DAZ).
struct CpuFeatures {
    bool sse = false;
    bool sse2 = false;
    bool daz = false;
};

CpuFeatures detectCpu() noexcept;
bool canRun(const BuildInfo& build, const CpuFeatures& cpu) noexcept;
// Release line 3 GENERIC_MULTI_CORE where DAZ is available (fastest), else
// line 3 PENTIUM4 on SSE2, line 2 ATHLON4 on SSE, line 2 GENERIC otherwise.
const BuildInfo& pickBuild(const CpuFeatures& cpu) noexcept;
// "SSE2, SSE, DAZ" (or "no SSE").
std::string describe(const CpuFeatures& cpu);

// The platform this code is compiled for: "x86_64-linux", "i386-linux" or
// "i686-windows" ("x86_64-windows" in the 64-bit Windows plugins, which have
// no deliverables of their own to load).
std::string_view thisPlatform() noexcept;
// platformDir + "/line<N>/_ZV_<TARGET>.so" (".dll" on Windows), where
// platformDir is the deliverable directory of one platform (dist/x86_64-linux,
// or <libdir>/gatecomp/x86_64-linux once installed).
std::string deliverablePath(std::string_view platformDir, const BuildInfo& build);
// The build a deliverable path names by its file name and directory
// (.../line<N>/_ZV_<TARGET>.so, or .dll with / or \ on Windows); nullptr
// when it names none.
const BuildInfo* buildOfPath(std::string_view path) noexcept;

// Export ordinals of the two entry points on Windows: 62 and 63 in release
// line 3 (after the members of the string class), 1 and 2 in lines 1 and 2.
struct EntryOrdinals {
    unsigned mono;    // GuitarGateCompMproc
    unsigned stereo;  // GuitarGateCompSproc
};
EntryOrdinals entryOrdinals(int line) noexcept;

// ---------------------------------------------------------------------------
// Loading a deliverable

class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A shared library mapped with the platform loader (dlopen on Linux,
// LoadLibrary on Windows): a deliverable, or any other module a program loads
// at run time. Unmapped when destroyed; movable, not copyable.
class SharedLibrary {
public:
    // Maps the file at `path`; a relative path is taken from the current
    // directory, never searched for. Throws LoadError with the loader's
    // reason when the loader refuses the file.
    static SharedLibrary open(const std::string& path);

    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    // An export by name, or nullptr.
    void* symbol(const char* name) const noexcept;
    // An export by ordinal, or nullptr; always nullptr where export tables
    // carry no ordinals (hasOrdinals).
    void* ordinal(unsigned ordinal) const noexcept;
    const std::string& path() const noexcept { return path_; }
    // The platform loader's handle (dlopen's, or the HMODULE), for a module's
    // entry function that asks for it (a VST3 module's ModuleEntry on Linux).
    void* nativeHandle() const noexcept { return handle_; }

    // Whether this platform's export tables carry ordinals (Windows).
    static bool hasOrdinals() noexcept;
    // The file name suffix of a shared library on this platform (".so", ".dll").
    static const char* suffix() noexcept;

private:
    SharedLibrary(void* handle, std::string path) noexcept : handle_(handle), path_(std::move(path)) {}
    void* handle_ = nullptr;
    std::string path_;
};

// One deliverable mapped with the platform loader, and its two entry points.
// Unmapped when destroyed; movable, not copyable.
class Deliverable {
public:
    // Maps the file at `path` (a relative path from the current directory).
    // Throws LoadError when the file cannot be loaded or lacks an entry
    // point, and, when the path names a build (buildOfPath) that this
    // processor cannot run, before loading it. On Windows the entry points of
    // a file that names a build are found by name and must also be the
    // exports at the ordinals of its release line (entryOrdinals).
    static Deliverable load(const std::string& path, const CpuFeatures& cpu = detectCpu());
    // Maps the given build from a platform's deliverable directory; throws
    // LoadError when this processor cannot run it.
    static Deliverable load(std::string_view platformDir, const BuildInfo& build,
                            const CpuFeatures& cpu = detectCpu());
    // Maps the build pickBuild chooses for this processor.
    static Deliverable loadSuited(std::string_view platformDir, const CpuFeatures& cpu = detectCpu());
    // As load(path), without asking whether this processor can run the build
    // the path names: for programs that check deliverables, which load every
    // build (and may show one faulting where it cannot run).
    static Deliverable loadUnchecked(const std::string& path);

    // A moved-from deliverable is unmapped and has no entry points.
    Deliverable(Deliverable&& other) noexcept;
    Deliverable& operator=(Deliverable&& other) noexcept;

    GateCompProcessFn mono() const noexcept { return mono_; }      // GuitarGateCompMproc
    GateCompProcessFn stereo() const noexcept { return stereo_; }  // GuitarGateCompSproc
    const std::string& path() const noexcept { return library_.path(); }
    // The build the path names, or nullptr for a file of another name.
    const BuildInfo* build() const noexcept { return build_; }
    // The mapped file, for its other exports (by name or ordinal).
    const SharedLibrary& library() const noexcept { return library_; }

private:
    Deliverable(SharedLibrary library, const BuildInfo* build);
    SharedLibrary library_;
    GateCompProcessFn mono_ = nullptr;
    GateCompProcessFn stereo_ = nullptr;
    const BuildInfo* build_ = nullptr;
};

}  // namespace gatecomp::kit
