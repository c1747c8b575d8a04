// Running a whole input file through a deliverable into an output file: read
// and written in chunks of many blocks, on a thread each beside the one that
// calls the library (once per block of --block frames, in order), with the progress bar, the level history for the plot and
// the figures of the closing summary.
#pragma once

#include <cstdint>

#include "audio_file.h"
#include "chosen_build.h"
#include "gatecomp/host_kit.h"
#include "gatecomp/rich_chain.h"
#include "level_history.h"

namespace gatecomp::cli {

struct RunOptions {
    int blockFrames = 256;  // frames per call of the entry point
    bool progress = true;   // a progress bar where ProgressBar allows it
    // 16-bit output as the library's 16-bit path stores it, wrap-around and
    // all; otherwise samples past full scale are clipped.
    bool exactInt16 = false;
    // Not null: the run goes through the host kit's richer chain with these
    // settings (at the input's sample rate) instead of the deliverable.
    const kit::RichSettings* rich = nullptr;
    // Not null (richer chain only): what the detector hears, read beside the
    // input, of the same rate, and silence after its end.
    InputAudio* key = nullptr;
};

struct RunReport {
    std::int64_t frames = 0;
    kit::MeterReading meters{};  // the library's meters over the whole file
    double inputPeak = 0.0;       // sample peaks, linear, full scale 1
    double outputPeak = 0.0;
    double lowestCompGain = 1.0;  // at the ends of the blocks
    double gateClosedShare = 0.0; // share of blocks ending with the gate below -6 dB
    std::int64_t wrapped = 0;     // 16-bit output samples that passed full scale and wrapped (exactInt16)
    std::int64_t clippedInt16 = 0;  // 16-bit output samples that passed full scale and were clipped
    std::int64_t clipped = 0;     // samples clipped to full scale by a reduction of the bit depth
    bool rich = false;            // run through the richer chain
};

// Throws RunError for read and write failures, CliError (exit 130) when
// interrupted.
RunReport runFile(InputAudio& input, OutputAudio& output, const ChosenBuild& deliverable,
                  const kit::Setup& setup, const RunOptions& options, LevelHistory& history);

}  // namespace gatecomp::cli
