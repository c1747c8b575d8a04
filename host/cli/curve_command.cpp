// gatecomp curve: the static transfer of the settings, as the library will
// look it up.
#include <cmath>
#include <cstdio>

#include "cli_error.h"
#include "commands.h"
#include "settings_options.h"
#include "transfer_curve.h"

namespace gatecomp::cli {

namespace {

// The false marks an option that takes no value, so it is asked for with args.flag() and not
// args.value().
constexpr OptionDef kCurveOptions[] = {{"entries", false}};
constexpr double kRowStepDb = 3.0;
// Together with the 3 dB step this gives 25 rows, from 0 down to and including -72.
constexpr double kLowestRowDb = -72.0;

void printHelp() {
    std::printf(
        "usage: gatecomp curve [options]\n\n"
        "Prints the transfer curve of the settings for steady input levels from 0 to %.0f dBFS:\n"
        "the curve entry the library looks up, the compressor and gate gains, and the output level.\n\n"
        "  --entries               print every curve entry instead\n\nsettings:\n%s",
        kLowestRowDb, settingsHelp().c_str());
}

std::string dbColumn(double db) {
    char text[32];
    // An infinite level gets its own text, padded to the six characters that %6.1f fills, so the
    // columns stay aligned.
    if (std::isinf(db)) return "  -inf";
    std::snprintf(text, sizeof text, "%6.1f", db);
    return text;
}

}  // namespace

int curveCommand(std::span<const std::string> argv) {
    const Arguments args(argv, optionsOf({settingsOptions(), kCurveOptions}));
    if (args.flag("help")) {
        printHelp();
        return 0;
    }
    if (!args.positionals().empty()) throw UsageError("curve takes no file: " + args.positionals()[0]);
    const kit::Settings settings = settingsFromArguments(args);
    const kit::Setup setup = kit::makeSetup(settings);

    std::printf("compressor: threshold %.1f dBFS, ratio %g:1, knee %.1f dB; gate: threshold %.1f dBFS, floor %.1f "
                "dB; output gain %+d dB\n",
                settings.compThresholdDb, settings.compRatio, settings.compKneeDb, settings.gateThresholdDb,
                settings.gateFloorDb, 6 * settings.outputGainSteps);
    std::printf("gain curve of %d steps: entry k serves the envelope level k/%d of full scale\n\n", settings.curveSize,
                settings.curveSize);
    if (args.flag("entries")) {
        std::printf("%7s  %12s  %9s\n", "entry", "level dBFS", "gain dB");
        // The bound is inclusive: the curve must hold curveSize + 1 entries. Entry 0 is level 0,
        // which has no finite dB value, entry curveSize is full scale, and the entry halfway is
        // level 0.5, about -6.0 dBFS.
        for (int k = 0; k <= settings.curveSize; ++k) {
            const double level = static_cast<double>(k) / settings.curveSize;
            std::printf("%7d  %12s  %9.3f\n", k, dbColumn(kit::linearToDb(level)).c_str(),
                        kit::linearToDb(setup.curve[static_cast<std::size_t>(k)]));
        }
        return 0;
    }
    std::printf("%10s  %6s  %13s  %7s  %11s\n", "input dBFS", "entry", "compressor dB", "gate dB", "output dBFS");
    // The 1e-9 margin keeps the last row if repeated subtraction lands a hair below the limit.
    // Steps of 3.0 are exact in binary, but a step such as 0.1 would not be.
    for (double db = 0.0; db >= kLowestRowDb - 1e-9; db -= kRowStepDb) {
        const TransferPoint p = transferAt(setup, db);
        // Gate gain and output level go through dbColumn because they can be minus infinity when
        // the gate gain is zero.
        std::printf("%10.1f  %6d  %13.2f  %7s  %11s\n", p.inputDb, p.entry, p.compressorDb,
                    dbColumn(p.gateDb).c_str(), dbColumn(p.outputDb).c_str());
    }
    return 0;
}

}  // namespace gatecomp::cli
