/*
 * Draws a run as one PNG page on a cairo image surface and streams it to the descriptor of a
 * PendingFile, whose commit is left to the caller. writePlot() turns the level history into
 * traces, lets plotLayout() derive the panels and their ranges from them, and then runs the draw
 * functions, which share that layout. Within a panel, what is drawn later lies on top. The
 * transfer curve is not measured but computed from the settings, point by point. The option checks
 * for the plot's range and name stand apart from the drawing.
 */
#include "plot.h"

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "cli_error.h"
#include "gatecomp/control_text.h"
#include "settings_options.h"

namespace gatecomp::cli {

namespace {

const Color kInputColor{0.45, 0.45, 0.45};
const Color kOutputColor{0.10, 0.36, 0.80};
const Color kAppliedColor{0.05, 0.05, 0.05};
const Color kCompColor{0.90, 0.48, 0.05};
const Color kGateColor{0.78, 0.12, 0.40};
const Color kCurveColor{0.10, 0.36, 0.80};
const Color kUnityColor{0.55, 0.55, 0.55};
const Color kTextColor{0.15, 0.15, 0.15};
const Color kDimColor{0.55, 0.55, 0.55};

constexpr int kWidth = 1500, kHeight = 900;
constexpr double kFloorDb = -96.0;  // bottom of the level scales

// roundUp(8, 6) is 12, and a multiple of the step stays as it is. Negated inside and out, it
// rounds a lower limit downwards, as plotLayout() does for the gains.
double roundUp(double value, double step) { return std::ceil(value / step) * step; }

// The result is never below `start`, which is also what an empty trace gives. Nested calls cover
// several traces.
double highest(const Trace& trace, double start) {
    for (const double v : trace.high) start = std::max(start, v);
    return start;
}

double lowest(const Trace& trace, double start) {
    for (const double v : trace.low) start = std::min(start, v);
    return start;
}

// The output gain's and the make-up's dB: where the gains can reach above 0.
double gainAboveUnityDb(const kit::RichSettings& s) {
    // A negative make-up counts as 0 dB: an output gain of 3 dB gives 3 with a make-up of -2 dB,
    // and 5 with one of 2 dB.
    return kit::linearToDb(kit::outputGain(s.outputGainSteps)) + std::max(s.makeUpDb, 0.0);
}

std::vector<double> transferInputs() {
    std::vector<double> x;
    // 0.125 is exact in binary, so the sum gathers no error: 769 points from -96 to exactly 0.
    for (double db = kFloorDb; db <= 0.0 + 1e-9; db += 0.125) x.push_back(db);
    return x;
}

// A band of the column's range with its line on top, the band light enough
// that the lines of the traces drawn before it stay visible.
void drawTrace(const Axes& axes, const Trace& trace, Color color, double bandAlpha, double lineWidth) {
    axes.band(trace.t, trace.low, trace.high, color, bandAlpha);
    axes.polyline(trace.t, trace.line, color, lineWidth);
}

// Saves and restores the cairo state, so the caller's colour and font survive a note.
void note(cairo_t* cr, double x, double y, const std::string& text, double alignX = 0.0) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, kDimColor.r, kDimColor.g, kDimColor.b);
    setFont(cr, 11.0);
    textAt(cr, x, y, text, alignX);
    cairo_restore(cr);
}

void drawLevels(cairo_t* cr, const PlotLayout& l, const PlotInput& in, const PlotTraces& tr) {
    Axes axes(cr, l.levels, l.time, l.levelDb);
    axes.drawFrame("Level", "time (s)", "level (dBFS)");
    // Both bands, then both lines: where the output's band covers the
    // input's, the input's line still shows on it.
    axes.band(tr.input.t, tr.input.low, tr.input.high, kInputColor, 0.30);
    axes.band(tr.output.t, tr.output.low, tr.output.high, kOutputColor, 0.25);
    axes.polyline(tr.input.t, tr.input.line, kInputColor, 1.2);
    axes.polyline(tr.output.t, tr.output.line, kOutputColor, 1.2);
    // A threshold outside the level range is left out by Axes::horizontal(), not moved to the
    // edge.
    axes.horizontal(in.settings.compThresholdDb, kCompColor, "compressor threshold");
    axes.horizontal(in.settings.gateThresholdDb, kGateColor, "gate threshold");
    axes.legend({{"input", kInputColor, false}, {"output", kOutputColor, false}}, Axes::LegendPlace::Above);
    note(cr, l.levels.x, l.levels.y + l.levels.h + 34.0, "band: the column's block peaks; line: their power mean");
}

void drawGains(cairo_t* cr, const PlotLayout& l, const PlotInput& in, const PlotTraces& tr) {
    Axes axes(cr, l.gains, l.time, l.gainDb);
    axes.drawFrame(in.settings.keyListen ? "Gain applied (key listen: the output is the filtered key)"
                                         : "Gain applied",
                   "time (s)", "gain (dB)");
    drawTrace(axes, tr.gate, kGateColor, 0.25, 1.0);
    drawTrace(axes, tr.comp, kCompColor, 0.30, 1.0);
    // The total comes last and with the widest line, so that it stays readable over the two gains
    // that go into it.
    drawTrace(axes, tr.total, kAppliedColor, 0.18, 1.6);
    axes.legend({{"gate", kGateColor, false},
                 {"compressor", kCompColor, false},
                 {"total: output / input (gains, make-up, mix)", kAppliedColor, false}},
                Axes::LegendPlace::Above);
    note(cr, l.gains.x, l.gains.y + l.gains.h + 34.0, "band: the column's lowest to highest; line: its mean in dB");
}

void drawTransfer(cairo_t* cr, const PlotLayout& l, const PlotInput& in) {
    const kit::RichSettings& s = in.settings;
    Axes axes(cr, l.transfer, l.transferInDb, l.transferOutDb);
    axes.drawFrame("Transfer curve (steady level)", "input level (dBFS)", "output level (dBFS)");
    const Rect& r = l.transfer;

    // The gate's threshold, and with hysteresis the band below it down to
    // the close level, where the open gate closes.
    const double gateDb = s.gateThresholdDb, closeDb = gateCloseDb(s);
    // px() does not clamp, so a close level below -96 dB would carry the hysteresis band out over
    // the left edge; the clip cuts it off at the panel.
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    if (s.gateHysteresisDb > 0.0) {
        cairo_set_source_rgba(cr, kGateColor.r, kGateColor.g, kGateColor.b, 0.12);
        cairo_rectangle(cr, axes.px(closeDb), r.y, axes.px(gateDb) - axes.px(closeDb), r.h);
        cairo_fill(cr);
    }
    axes.vertical(gateDb, kGateColor, 1.5, false);
    if (s.gateHysteresisDb > 0.0) axes.vertical(closeDb, kGateColor, 1.0, true);
    cairo_restore(cr);

    const std::vector<double> x = transferInputs();
    std::vector<double> y;
    // Each point is the steady output for a constant input level, so the curve shows nothing of
    // attack or release.
    for (const double db : x) y.push_back(steadyOutputDb(*in.setup, s, db));
    // The diagonal where output equals input; the curve's distance from it is the gain at that
    // level.
    axes.polyline(std::vector<double>{kFloorDb, 0.0}, std::vector<double>{kFloorDb, 0.0}, kUnityColor, 1.0, true);
    axes.polyline(x, y, kCurveColor, 2.0);
    axes.horizontal(s.compThresholdDb, kCompColor, "compressor threshold");

    cairo_save(cr);
    setFont(cr, 11.0);
    cairo_set_source_rgb(cr, kGateColor.r, kGateColor.g, kGateColor.b);
    const double labelY = r.y + r.h - 8.0;
    // Axes::vertical() drops a line outside the range, so its label needs the same test or it
    // would stand alone beside the panel.
    if (gateDb >= l.transferInDb.min && gateDb <= l.transferInDb.max) textAt(cr, axes.px(gateDb) + 4.0, labelY, "gate");
    if (s.gateHysteresisDb > 0.0 && closeDb >= l.transferInDb.min) {
        // Set higher and ending left of its line, while "gate" starts right of the other, so the
        // two labels stay apart even when the lines nearly meet.
        textAt(cr, axes.px(closeDb) - 4.0, labelY - 14.0, "close", 1.0);
    }
    cairo_restore(cr);
    if (s.lookaheadMs > 0.0) {
        const kit::Control& c = kit::controlOf(kit::SettingsField::Lookahead);
        note(cr, r.x + 8.0, r.y + 36.0, std::string(c.label) + " " + kit::formatValue(c, s.lookaheadMs) +
                                            ": the detector hears the input this early");
    }
    axes.legend({{"output", kCurveColor, false}, {"unchanged", kUnityColor, true}}, Axes::LegendPlace::BottomRight);
}

// Two columns: the library's settings, each of them (grey where at the
// default), and the richer chain's that are not at their defaults.
void drawSettings(cairo_t* cr, double x, double y, const PlotInput& in) {
    const std::vector<SettingLine> lines = settingLines(in.settings, in.keyName);
    // Relies on settingLines() giving one line per library control first and the richer chain's
    // after them. A change to that order would put settings in the wrong column.
    const std::size_t libraryRows = kit::pluginControls().size();
    constexpr double kColumnW = 225.0, kRowH = 17.0, kGap = 18.0;
    cairo_save(cr);
    cairo_set_source_rgb(cr, kTextColor.r, kTextColor.g, kTextColor.b);
    setFont(cr, 13.0, true);
    textAt(cr, x, y, "Settings");
    note(cr, x + 2.0 * kColumnW + kGap, y, "grey: at the default", 1.0);
    setFont(cr, 11.0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool rich = i >= libraryRows;
        const std::size_t row = rich ? i - libraryRows : i;
        const double colX = rich ? x + kColumnW + kGap : x, rowY = y + 22.0 + kRowH * static_cast<double>(row);
        const Color c = lines[i].changed ? kTextColor : kDimColor;
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        textAt(cr, colX, rowY, lines[i].label);
        textAt(cr, colX + kColumnW, rowY, lines[i].value, 1.0);
    }
    if (lines.size() == libraryRows) {
        note(cr, x + kColumnW + kGap, y + 22.0, "richer chain: at its defaults");
    }
    cairo_restore(cr);
}

// The callback through which cairo hands over the PNG piece by piece. write() may take fewer bytes
// than offered, so the loop goes on with the rest: of 8192 bytes with 5000 taken, 3192 follow. An
// interrupted call is repeated, and a result of 0 counts as an error so that the loop cannot run
// forever.
cairo_status_t writeToFd(void* closure, const unsigned char* data, unsigned int length) {
    const int fd = *static_cast<int*>(closure);
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return CAIRO_STATUS_WRITE_ERROR;
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PlotRange parsePlotRange(const std::string& text) {
    const std::size_t colon = text.find(':');
    // Exactly one colon is allowed. "1:30" therefore means second 1 to second 30, not a minute and
    // a half.
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
        throw UsageError("--plot-range " + text + ": give START:END in seconds (60:90, :30, 540:)");
    }
    const std::string start = text.substr(0, colon), end = text.substr(colon + 1);
    PlotRange range;
    // A side left out keeps its default: ":30" starts at 0, "540:" keeps the end of -1, and ":"
    // alone is the whole file.
    if (!start.empty()) range.start = parseNumber("--plot-range", start);
    if (!end.empty()) range.end = parseNumber("--plot-range", end);
    // An END that is given must lie above START and so above 0, which keeps negative ends free to
    // mean the end of the file.
    if (range.start < 0.0 || (!end.empty() && range.end <= range.start)) {
        throw UsageError("--plot-range " + text + ": START must be 0 or more and END after START");
    }
    return range;
}

void checkPlotName(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    // ".PNG" passes as well. The unsigned char matters because tolower() is undefined for negative
    // values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".png") throw UsageError("--plot " + path + ": the plot is a PNG image; give a name ending in .png");
}

PlotLayout plotLayout(const PlotInput& in, const PlotTraces& tr) {
    PlotLayout l{};
    l.width = kWidth;
    l.height = kHeight;
    const double left = 90.0, top = 100.0, gap = 90.0;
    // (900 - 100 - 60 - 90) / 2 makes each time panel 325 high: the levels run from y = 100 to
    // 425, the gains from 515 to 840. The transfer panel gets the remaining width, 1500 - 1080 -
    // 40 = 380, and is square.
    const double timeW = 880.0, panelH = (kHeight - top - 60.0 - gap) / 2.0;
    l.levels = {left, top, timeW, panelH};
    l.gains = {left, top + panelH + gap, timeW, panelH};
    const double curveX = left + timeW + 110.0, curveW = kWidth - curveX - 40.0;
    l.transfer = {curveX, top, curveW, curveW};

    const LevelHistory& h = *in.history;
    // At least a millisecond wide, since Axes::px() divides by the width of the range.
    l.time = {h.startSeconds(), std::max(h.endSeconds(), h.startSeconds() + 1e-3)};
    // At least 3 dB of room above the highest peak, in steps of 6: a peak of -1 dB gives a top of
    // 6, one of 5 dB gives 12.
    l.levelDb = {kFloorDb, std::max(6.0, roundUp(highest(tr.output, highest(tr.input, kFloorDb)) + 3.0, 6.0))};
    // Starts from the gate floor, so the scale has room for it even if the gate never closed that
    // far in this run.
    const double low = lowest(tr.total, lowest(tr.comp, lowest(tr.gate, std::min(0.0, in.settings.gateFloorDb))));
    const double high = highest(tr.total, highest(tr.comp, std::max(gainAboveUnityDb(in.settings), 0.0)));
    // A lowest gain of -20 dB gives -36 (26 rounded up to 36), but never less than the history's
    // own floor. A highest of 2 dB gives 12.
    l.gainDb = {std::max(LevelHistory::kGainFloorDb, -roundUp(-low + 6.0, 12.0)), roundUp(high + 6.0, 6.0)};
    l.transferInDb = {kFloorDb, 0.0};
    double curveTop = kFloorDb;
    // Uses the same inputs as drawTransfer(), so the drawn curve fits under the top found here.
    for (const double db : transferInputs()) curveTop = std::max(curveTop, steadyOutputDb(*in.setup, in.settings, db));
    l.transferOutDb = {kFloorDb, std::max(6.0, roundUp(curveTop + 3.0, 6.0))};
    return l;
}

void writePlot(const PlotInput& in, PendingFile& file) {
    const PlotTraces traces = tracesOf(*in.history);
    const PlotLayout layout = plotLayout(in, traces);
    // If cairo cannot create the surface it returns an inert one in an error state: drawing on it
    // does nothing, and the PNG call below returns that error. The one check at the end therefore
    // covers this too.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.95);
    cairo_paint(cr);

    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    setFont(cr, 18.0, true);
    textAt(cr, 30.0, 32.0, in.title);
    setFont(cr, 12.5);
    textAt(cr, 30.0, 54.0, in.caption);

    drawLevels(cr, layout, in, traces);
    drawGains(cr, layout, in, traces);
    drawTransfer(cr, layout, in);
    // With the layout above this is x = 1020, y = 550; two columns of 225 and a gap of 18 end at
    // 1488, just inside the width of 1500.
    drawSettings(cr, layout.transfer.x - 60.0, layout.transfer.y + layout.transfer.h + 70.0, in);

    cairo_destroy(cr);
    int fd = file.fd();
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, writeToFd, &fd);
    // Freed before the status is checked, so the throw below does not leak it.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw RunError("cannot write " + file.finalPath() + ": " + cairo_status_to_string(status));
    }
}

}  // namespace gatecomp::cli
