// The picture of a run, written as PNG with cairo: input and output level
// over time, the gains applied over time (total, compressor, gate), and the
// static transfer curve of the settings.
#pragma once

#include <string>

#include "gatecomp/host_kit.h"
#include "level_history.h"
#include "pending_file.h"

namespace gatecomp::cli {

// The stretch of time a plot shows, in seconds; `end` < 0 for the end of
// the file.
struct PlotRange {
    double start = 0.0;
    double end = -1.0;
};

// "START:END" in seconds, either side may be left out ("60:", ":30");
// throws UsageError for anything else.
PlotRange parsePlotRange(const std::string& text);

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
