// The reference for the tool's output: the same deliverable, mapped here
// with the kit's loader, called once over the whole file with the parameters
// and state the host kit makes from the same settings, on separate (not
// interleaved) channel buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gatecomp/host_kit.h"

namespace hosttest {

// Interleaved frames in, interleaved frames out.
std::vector<std::int16_t> processDirectly(const std::string& deliverablePath, const gatecomp::kit::Settings& settings,
                                          int channels, const std::vector<std::int16_t>& frames);
std::vector<float> processDirectly(const std::string& deliverablePath, const gatecomp::kit::Settings& settings,
                                   int channels, const std::vector<float>& frames);

// The deliverable directory of this platform in the build tree.
std::string platformDir();
std::string deliverablePath(int line, const char* target);
// The deliverable the tool picks by default on this processor.
std::string suitedDeliverablePath();

}  // namespace hosttest
