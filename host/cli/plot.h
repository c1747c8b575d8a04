// The picture of a run, written as PNG with cairo: input and output level
// over time, the gains applied over time (total, compressor, gate), the
// static transfer curve of the settings with the gate's threshold and close
// level, and the settings that shape them.
#pragma once

#include <string>

#include "gatecomp/host_kit.h"
#include "level_history.h"
#include "pending_file.h"
#include "plot_axes.h"
#include "plot_traces.h"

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
    kit::RichSettings settings;
    const kit::Setup* setup;
    std::string keyName = "";  // the external key's file, if any
};

// Where the panels are on the picture, and the data ranges they show.
struct PlotLayout {
    int width, height;
    Rect levels, gains, transfer;
    Range time, levelDb, gainDb, transferInDb, transferOutDb;
};

PlotLayout plotLayout(const PlotInput& input, const PlotTraces& traces);

// Throws RunError when the image cannot be written.
void writePlot(const PlotInput& input, PendingFile& file);

// "--plot NAME" must end in .png; throws UsageError otherwise.
void checkPlotName(const std::string& path);

}  // namespace gatecomp::cli
