/*
 * Turns a run's level history and settings into the numbers and text a plot shows. tracesOf walks
 * the history's bins once and appends to the traces through addLevel for levels and addGain for
 * gains. settingLines builds its list through lineOf and atDefault, which look each field up in
 * the kit's control tables. The functions share no state and only read their arguments, so they
 * can be called in any order.
 */
#include "plot_traces.h"

#include <algorithm>
#include <cmath>

#include "gatecomp/control_text.h"

namespace gatecomp::cli {

namespace {

double levelDb(double linear) { return linear > 0.0 ? std::max(20.0 * std::log10(linear), kSilentDb) : kSilentDb; }

// Takes a mean of squares, so the factor is 10 and not 20: 0.25 gives -6.0 dB, the same as
// levelDb(0.5).
double powerDb(double meanSquare) {
    return meanSquare > 0.0 ? std::max(10.0 * std::log10(meanSquare), kSilentDb) : kSilentDb;
}

void addLevel(Trace& trace, double t, const Spread& s) {
    trace.t.push_back(t);
    trace.low.push_back(levelDb(s.low));
    trace.high.push_back(levelDb(s.high));
    trace.line.push_back(powerDb(s.mean()));
}

// Stores the values as they come, with no conversion or floor, so the bins must already hold gains
// in dB.
void addGain(Trace& trace, double t, const Spread& s) {
    trace.t.push_back(t);
    trace.low.push_back(s.low);
    trace.high.push_back(s.high);
    trace.line.push_back(s.mean());
}

bool atDefault(const kit::RichSettings& s, kit::SettingsField field) {
    return kit::valueOf(s, field) == kit::defaultOf(field);
}

SettingLine lineOf(const kit::RichSettings& s, kit::SettingsField field) {
    const kit::Control& c = kit::controlOf(field);
    return {c.label, kit::formatValue(c, kit::valueOf(s, field)), !atDefault(s, field)};
}

}  // namespace

PlotTraces tracesOf(const LevelHistory& history) {
    PlotTraces traces;
    const auto& bins = history.bins();
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const LevelBin& b = bins[i];
        const double t = history.binSeconds(i);
        if (b.hasInput()) addLevel(traces.input, t, b.input);
        // A column can hold input without output, so the input trace may have more points than the
        // others; match traces by time, not by index.
        if (!b.hasOutput()) continue;
        addLevel(traces.output, t, b.output);
        addGain(traces.total, t, b.total);
        addGain(traces.comp, t, b.comp);
        addGain(traces.gate, t, b.gate);
    }
    return traces;
}

std::vector<SettingLine> settingLines(const kit::RichSettings& s, const std::string& keyName) {
    using F = kit::SettingsField;
    std::vector<SettingLine> lines;
    for (const kit::Control& c : kit::pluginControls()) lines.push_back(lineOf(s, c.field));
    for (const kit::Control& c : kit::richPluginControls()) {
        const F field = c.field;
        if (field == F::KeyHighPassOn || field == F::KeyLowPassOn) continue;  // with their corners
        if (field == F::KeyHighPass || field == F::KeyLowPass) {
            // A filter that is on is listed even with its corner at the default; one that is off
            // is left out even if its corner was moved.
            if (kit::valueOf(s, field == F::KeyHighPass ? F::KeyHighPassOn : F::KeyLowPassOn) != 0.0) {
                lines.push_back({c.label, kit::formatValue(c, kit::valueOf(s, field)), true});
            }
            continue;
        }
        if (atDefault(s, field)) continue;
        SettingLine line = lineOf(s, field);
        if (field == F::ExternalKey && s.externalKey && !keyName.empty()) line.value = keyName;
        lines.push_back(line);
    }
    for (const F field : {F::CurveSize, F::Int16Overs}) {
        if (!atDefault(s, field)) lines.push_back(lineOf(s, field));
    }
    return lines;
}

double gateCloseDb(const kit::RichSettings& s) { return s.gateThresholdDb - s.gateHysteresisDb; }

double steadyOutputDb(const kit::Setup& setup, const kit::RichSettings& s, double inputDb) {
    const TransferPoint p = transferAt(setup, inputDb);
    const double processed = kit::dbToLinear(p.outputDb - inputDb + s.makeUpDb);
    const double share = s.enabled ? s.mixPercent / 100.0 : 0.0;
    // Example: a processed gain of 0.5 at 50% mix gives 0.5 * 0.5 + 0.5 = 0.75, so the output lies
    // 2.5 dB below the input.
    const double gain = share * processed + (1.0 - share);
    return gain > 0.0 ? inputDb + kit::linearToDb(gain) : kSilentDb;
}

}  // namespace gatecomp::cli
