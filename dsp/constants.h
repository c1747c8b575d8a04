// Constants of the sample chain, each given by its bit pattern: under x87
// excess precision a literal may be read at extended precision, which is not
// the double (or float) that the chain is defined with.
#pragma once

#include <bit>
#include <cstdint>

namespace gatecomp::dsp {

// 3.0517578e-05, slightly below 2^-15 (by the ratio 0.999999995904).
inline constexpr double kInt16InputScale = std::bit_cast<double>(std::uint64_t{0x3EFFFFFFFDCD0CD0});
inline constexpr double kInt16OutputScale = 32767.0;
inline constexpr double kRoundingHalf = 0.5;
inline constexpr double kLevelCeiling = 1.0;
// 1e-07, the double nearest to that decimal.
inline constexpr double kMinAppliedGain = std::bit_cast<double>(std::uint64_t{0x3E7AD7F29ABCAF48});
inline constexpr double kGainMeterOffset = 0.25;
// -0.999, the double nearest to that decimal.
inline constexpr double kGainMeterResetLevel = std::bit_cast<double>(std::uint64_t{0xBFEFF7CED916872B});
// The float 1e-30 widened to double (not the double nearest to 1e-30).
inline constexpr double kDenormGuard = std::bit_cast<double>(std::uint64_t{0x39B4484C00000000});
inline constexpr double kTwiceDenormGuard = std::bit_cast<double>(std::uint64_t{0x39C4484C00000000});
inline constexpr float kDenormGuardFloat = std::bit_cast<float>(std::uint32_t{0x0DA24260});

static_assert(kTwiceDenormGuard == 2.0 * kDenormGuard);
static_assert(static_cast<double>(kDenormGuardFloat) == kDenormGuard);
static_assert(kInt16InputScale < 1.0 / 32768.0);

}  // namespace gatecomp::dsp
