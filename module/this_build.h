// The profile of the deliverable being compiled, selected by the two build
// settings GATECOMP_RELEASE_LINE and GATECOMP_TARGET, and checks that the
// compiler flags of the build matrix agree with it.
#pragma once

#include "module/build_profile.h"

#if !defined(GATECOMP_RELEASE_LINE) || !defined(GATECOMP_TARGET)
#error "GATECOMP_RELEASE_LINE and GATECOMP_TARGET name the deliverable being built"
#endif

namespace gatecomp {

// Two steps, because # does not expand its argument: GATECOMP_TEXT alone would give the setting's
// name instead of its value.
#define GATECOMP_TEXT(x) #x
#define GATECOMP_EXPANDED_TEXT(x) GATECOMP_TEXT(x)
static_assert(profileIndex(GATECOMP_RELEASE_LINE, Target::GATECOMP_TARGET) < kBuildProfiles.size(),
              "module/builds.txt has no row for line " GATECOMP_EXPANDED_TEXT(
                  GATECOMP_RELEASE_LINE) " " GATECOMP_EXPANDED_TEXT(GATECOMP_TARGET));
#undef GATECOMP_EXPANDED_TEXT
#undef GATECOMP_TEXT

inline constexpr BuildProfile kThisBuild =
    kBuildProfiles[profileIndex(GATECOMP_RELEASE_LINE, Target::GATECOMP_TARGET) % kBuildProfiles.size()];

#if defined(__aarch64__) || defined(__arm__)
// ARM Linux: the SSE2 builds' double arithmetic in the scalar floating-point
// unit (dsp/isa_ops_arm.h), their SSE register policies in the ARM control
// register (dsp/fp_mode_scope_arm.h), which has no mode that flushes results
// but not operands.
static_assert(kThisBuild.isa == InstructionSet::Sse2, "on ARM only the SSE2 builds have a form");
static_assert(kThisBuild.fpMode == FpModePolicy::FlushBoth || kThisBuild.fpMode == FpModePolicy::FlushProbedDaz,
              "on ARM flush-to-zero acts on operands too: only the builds that set both FTZ and DAZ map onto it");
#else
#if defined(__SSE2_MATH__)
inline constexpr bool kCompiledForSse2 = true;
#else
inline constexpr bool kCompiledForSse2 = false;
#endif
#if defined(__SSE__)
inline constexpr bool kCompiledWithSse = true;
#else
inline constexpr bool kCompiledWithSse = false;
#endif

static_assert(kThisBuild.isa != InstructionSet::Sse2 || kCompiledForSse2,
              "an SSE2 build must do its double arithmetic in SSE2 (-msse2 -mfpmath=sse)");
static_assert(kThisBuild.isa == InstructionSet::Sse2 || !kCompiledForSse2,
              "an x87 build must do its arithmetic on the x87 unit (-mfpmath=387)");
static_assert(kThisBuild.isa != InstructionSet::X87Sse || kCompiledWithSse,
              "an x87 + SSE build needs first-generation SSE");
#if defined(__i386__)
static_assert(kThisBuild.isa != InstructionSet::X87 || !kCompiledWithSse,
              "a 32-bit x87 build must not use any SSE instruction (-mno-sse)");
#endif
static_assert(kThisBuild.fpMode == FpModePolicy::Untouched || kCompiledWithSse,
              "a build that sets FTZ needs the SSE control/status register");

#endif

}  // namespace gatecomp
