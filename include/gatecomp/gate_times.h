// Gate times as a guitarist reads them: the open time is how long the gate
// takes to open fully (to within 1 dB of unity gain, from its floor), the
// close time how long it takes to reach its floor (to within 1 dB of the
// floor, from unity gain).
//
// The gate gain is a one-pole smoother v = target + c (v - target). Moving
// from a to b it is within 1 dB of b after n frames where
//       c^n |a - b| = |settled - b|,
// settled being 10^(-1/20) (opening, b = 1) or floor x 10^(1/20) (closing,
// b = floor). For a time T at the sample rate fs, n = T fs and
//       c = (|settled - b| / |a - b|)^(1 / (T fs)),
// rounded to float. A time of 0, or a floor within 1 dB of unity (the gain is
// then always within 1 dB of either end), gives c = 0; a coefficient that
// would round to 1 (which never moves) is the largest float below 1.
//
// The times of earlier releases were time constants (c = exp(-1 / (T fs)),
// 63 % of the way in T). The time that gives the same coefficient is
//       T_new = T_old x ln(|a - b| / |settled - b|),
// at any sample rate; for a floor of -70 dB that is 2.22 x the old open time
// and 10.16 x the old close time.
//
// C++20, part of the host kit (gatecomp_host_kit).
#pragma once

namespace gatecomp::kit {

// How close to its end a gate movement counts as done.
inline constexpr double kGateSettledDb = 1.0;

float gateOpenCoefficient(double openMs, double floorDb, double sampleRate) noexcept;
float gateCloseCoefficient(double closeMs, double floorDb, double sampleRate) noexcept;

// The open or close time that gives the coefficient an earlier release's
// time constant gave, for settings and presets saved with those releases.
double gateOpenTimeFromTimeConstant(double timeConstantMs, double floorDb) noexcept;
double gateCloseTimeFromTimeConstant(double timeConstantMs, double floorDb) noexcept;

}  // namespace gatecomp::kit
