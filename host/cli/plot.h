// The picture of a run, written as PNG with cairo: input and output level
// over time, the gains applied over time (total, compressor, gate), and the
// static transfer curve of the settings.
#pragma once

#include <string>

#include "gatecomp/host_kit.h"
#include "level_history.h"
#include "pending_file.h"

namespace gatecomp::cli {

struct PlotInput {
    std::string title;    // "take.wav -> take-out.wav"
    std::string caption;  // deliverable and settings
    const LevelHistory* history;
    kit::Settings settings;
    const kit::Setup* setup;
};

// Throws RunError when the image cannot be written.
void writePlot(const PlotInput& input, PendingFile& file);

// "--plot NAME" must end in .png; throws UsageError otherwise.
void checkPlotName(const std::string& path);

}  // namespace gatecomp::cli
