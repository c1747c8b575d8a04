/*
 * Draws the plot image and checks the two options that belong to it. writePlot() lays out the
 * canvas, gives each drawing function its rectangle, then encodes the surface through writeToFd()
 * into the pending file, which it leaves for the caller to commit. The level and gain panels read
 * the filled bins of the same LevelHistory over the same time range and width, so a moment sits at
 * the same x in both. The transfer panel needs no history: it evaluates the Setup at a row of
 * input levels. Levels and gains go through dbOr() first, since zero has no value in decibels.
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
#include "plot_axes.h"
#include "settings_options.h"
#include "transfer_curve.h"

namespace gatecomp::cli {

namespace {

constexpr int kWidth = 1500, kHeight = 900;
constexpr double kFloorDb = -96.0;  // bottom of the level scales
constexpr double kLineUpToSecondsPerColumn = 0.05;

const Color kInputColor{0.62, 0.62, 0.62};
const Color kOutputColor{0.10, 0.36, 0.80};
const Color kAppliedColor{0.05, 0.05, 0.05};
const Color kCompColor{0.90, 0.48, 0.05};
const Color kGateColor{0.78, 0.12, 0.40};
const Color kCurveColor{0.10, 0.36, 0.80};
const Color kUnityColor{0.55, 0.55, 0.55};

// Zero, negative and very small values all end at the floor, so no infinity reaches the axes.
double dbOr(double linear, double floorDb) { return linear > 0.0 ? std::max(kit::linearToDb(linear), floorDb) : floorDb; }

// Rounds towards plus infinity: 7 in steps of 6 gives 12. Callers that round a lower bound negate
// the value before and after.
double roundUp(double value, double step) { return std::ceil(value / step) * step; }

// The time axis of the stretch shown, and the middle of each bin on it.
Range timeRange(const LevelHistory& h) { return {h.startSeconds(), std::max(h.endSeconds(), h.startSeconds() + 1e-3)}; }

double binTime(const LevelHistory& h, std::size_t i) {
    return h.startSeconds() + (static_cast<double>(i) + 0.5) * h.secondsPerBin();
}

void drawLevels(cairo_t* cr, Rect area, const PlotInput& in) {
    const auto& bins = in.history->bins();
    double peak = 0.0;
    for (const LevelBin& b : bins) peak = std::max({peak, b.inputPeak, b.outputPeak});
    // At least 3 dB of headroom, then up to a multiple of 6: a peak at 0 dB gives 6, one at 4 dB
    // gives 12. Silence also gives 6.
    const double top = std::max(6.0, roundUp(dbOr(peak, kFloorDb) + 3.0, 6.0));
    Axes axes(cr, area, timeRange(*in.history), {kFloorDb, top});
    axes.drawFrame("Level", "time (s)", "block peak level (dBFS)");

    // Per pixel column, the range of the block peaks in it.
    std::vector<double> t, inLow, inHigh, outLow, outHigh;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        // A skipped bin is left out of all five vectors, which keeps them parallel. The band then
        // runs straight across the gap between its neighbours.
        if (!bins[i].filled) continue;
        t.push_back(binTime(*in.history, i));
        // One below the floor is off the scale; py() brings it back to the bottom edge, where
        // silence shows as a thin strip.
        inLow.push_back(dbOr(bins[i].inputLow, kFloorDb - 1.0));
        inHigh.push_back(dbOr(bins[i].inputPeak, kFloorDb - 1.0));
        outLow.push_back(dbOr(bins[i].outputLow, kFloorDb - 1.0));
        outHigh.push_back(dbOr(bins[i].outputPeak, kFloorDb - 1.0));
    }
    axes.band(t, inLow, inHigh, kInputColor, 0.75);
    axes.band(t, outLow, outHigh, kOutputColor, 0.7);
    axes.horizontal(in.settings.compThresholdDb, kCompColor, "compressor threshold");
    axes.horizontal(in.settings.gateThresholdDb, kGateColor, "gate threshold");
    axes.legend({{"input", kInputColor, false}, {"output", kOutputColor, false}}, Axes::LegendPlace::Above);
}

void drawGains(cairo_t* cr, Rect area, const PlotInput& in) {
    const auto& bins = in.history->bins();
    const double outputDb = kit::linearToDb(kit::outputGain(in.settings.outputGainSteps));
    // Starting from the gate floor keeps that level on the scale even if the gate never closed
    // during the stretch.
    double lowest = std::min(0.0, in.settings.gateFloorDb);
    for (const LevelBin& b : bins) {
        if (b.filled) lowest = std::min(lowest, dbOr(b.appliedGain, -150.0));
    }
    // The sign is turned so that roundUp() moves away from zero: a lowest gain of -40 dB gives 46,
    // rounded to 48, and the axis starts at -48. It never goes below -150.
    const double bottom = std::max(-150.0, -roundUp(-lowest + 6.0, 12.0));
    // With no output gain, or a negative one, the top is 6 dB; with 6 dB of gain it is 12.
    const double top = roundUp(std::max(outputDb, 0.0) + 6.0, 6.0);
    Axes axes(cr, area, timeRange(*in.history), {bottom, top});
    axes.drawFrame("Gain applied", "time (s)", "gain (dB)");

    std::vector<double> t, applied, appliedHigh, comp, compHigh, gate, gateHigh;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        if (!bins[i].filled) continue;
        t.push_back(binTime(*in.history, i));
        applied.push_back(dbOr(bins[i].appliedGain, bottom - 1.0));
        appliedHigh.push_back(dbOr(bins[i].appliedHigh, bottom - 1.0));
        comp.push_back(dbOr(bins[i].compGain, bottom - 1.0));
        compHigh.push_back(dbOr(bins[i].compHigh, bottom - 1.0));
        gate.push_back(dbOr(bins[i].gateGain, bottom - 1.0));
        gateHigh.push_back(dbOr(bins[i].gateHigh, bottom - 1.0));
    }
    // Later bands cover earlier ones, so the total comes last and is the most transparent.
    axes.band(t, gate, gateHigh, kGateColor, 0.55);
    axes.band(t, comp, compHigh, kCompColor, 0.65);
    axes.band(t, applied, appliedHigh, kAppliedColor, 0.35);
    // Where a column holds a few blocks, the lowest total gain as a line too;
    // over long stretches the band alone shows it.
    if (in.history->secondsPerBin() < kLineUpToSecondsPerColumn) axes.polyline(t, applied, kAppliedColor, 1.0, true);
    axes.legend({{"gate", kGateColor, false},
                 {"compressor", kCompColor, false},
                 {"total (with output gain), lowest", kAppliedColor, true}},
                Axes::LegendPlace::Above);
}

void drawTransfer(cairo_t* cr, Rect area, const PlotInput& in) {
    const double outputDb = kit::linearToDb(kit::outputGain(in.settings.outputGainSteps));
    const double top = std::max(6.0, roundUp(outputDb + 3.0, 6.0));
    Axes axes(cr, area, {kFloorDb, 0.0}, {kFloorDb, top});
    axes.drawFrame("Transfer curve (steady level)", "input level (dBFS)", "output level (dBFS)");

    std::vector<double> x, y, ux, uy;
    // Steps of 0.125 are exact in binary, so the sum lands on 0 and the curve has 769 points, both
    // ends included.
    for (double db = kFloorDb; db <= 0.0 + 1e-9; db += 0.125) {
        x.push_back(db);
        y.push_back(std::max(transferAt(*in.setup, db).outputDb, kFloorDb - 1.0));
    }
    // Two points are enough for the straight line on which output equals input.
    ux = {kFloorDb, 0.0};
    uy = {kFloorDb, 0.0};
    axes.polyline(ux, uy, kUnityColor, 1.0, true);
    axes.polyline(x, y, kCurveColor, 2.0);
    axes.horizontal(in.settings.compThresholdDb, kCompColor, "compressor threshold");
    axes.legend({{"output", kCurveColor, false}, {"unchanged", kUnityColor, true}}, Axes::LegendPlace::BottomRight);
}

void drawSettings(cairo_t* cr, double x, double y, const kit::Settings& s) {
    // The labels are padded with spaces to form columns, which only line up in the monospace font
    // chosen below. snprintf() cuts off a line that would not fit.
    char lines[6][160];
    std::snprintf(lines[0], sizeof lines[0], "compressor  threshold %.1f dBFS, ratio %g:1, knee %.1f dB",
                  s.compThresholdDb, s.compRatio, s.compKneeDb);
    std::snprintf(lines[1], sizeof lines[1], "            attack %g ms, release %g ms", s.compAttackMs,
                  s.compReleaseMs);
    std::snprintf(lines[2], sizeof lines[2], "detector    attack %g ms, release %g ms", s.detectorAttackMs,
                  s.detectorReleaseMs);
    std::snprintf(lines[3], sizeof lines[3], "gate        threshold %.1f dBFS, floor %.1f dB", s.gateThresholdDb,
                  s.gateFloorDb);
    std::snprintf(lines[4], sizeof lines[4], "            open %g ms, close %g ms", s.gateOpenMs, s.gateCloseMs);
    std::snprintf(lines[5], sizeof lines[5], "output      %+d dB, curve of %d steps, %g Hz", 6 * s.outputGainSteps,
                  s.curveSize, s.sampleRate);
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12.5);
    for (int i = 0; i < 6; ++i) textAt(cr, x, y + 19.0 * i, lines[i]);
    cairo_restore(cr);
}

// Cairo calls this for each piece of the PNG. write() may take fewer bytes than asked, so the loop
// goes on with the rest; a result of 0 counts as an error, which keeps it from spinning.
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
    // Exactly one colon is required; ":" alone passes and keeps both defaults, the whole file.
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
        throw UsageError("--plot-range " + text + ": give START:END in seconds (60:90, :30, 540:)");
    }
    const std::string start = text.substr(0, colon), end = text.substr(colon + 1);
    PlotRange range;
    if (!start.empty()) range.start = parseNumber("--plot-range", start);
    if (!end.empty()) range.end = parseNumber("--plot-range", end);
    // END is compared only when given, because its default of -1 would fail against any START. A
    // negative end in the result therefore always means that none was given. "60:60" is refused as
    // empty.
    if (range.start < 0.0 || (!end.empty() && range.end <= range.start)) {
        throw UsageError("--plot-range " + text + ": START must be 0 or more and END after START");
    }
    return range;
}

void checkPlotName(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    // Case is ignored, so "take.PNG" passes. The unsigned char matters: tolower() is undefined for
    // negative char values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".png") throw UsageError("--plot " + path + ": the plot is a PNG image; give a name ending in .png");
}

void writePlot(const PlotInput& in, PendingFile& file) {
    // Cairo reports failure through an object in an error state, not a null pointer. Drawing on it
    // does nothing, and the error comes out as the status of the PNG write below.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.95);
    cairo_paint(cr);

    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    setFont(cr, 18.0, true);
    textAt(cr, 30.0, 32.0, in.title);
    setFont(cr, 12.5);
    textAt(cr, 30.0, 54.0, in.caption);

    const double left = 90.0, top = 100.0, gap = 90.0;
    // The panels are (900 - 100 - 60 - 90) / 2 = 325 high, so the second starts at 515 and ends at
    // 840, leaving 60 for its tick labels and axis title.
    const double timeW = 880.0, panelH = (kHeight - top - 60.0 - gap) / 2.0;
    drawLevels(cr, {left, top, timeW, panelH}, in);
    drawGains(cr, {left, top + panelH + gap, timeW, panelH}, in);
    // The curve starts at 1080 and is 380 wide; the same number serves as its height.
    const double curveX = left + timeW + 110.0, curveW = kWidth - curveX - 40.0;
    drawTransfer(cr, {curveX, top, curveW, curveW}, in);
    drawSettings(cr, curveX - 50.0, top + curveW + 80.0, in.settings);

    cairo_destroy(cr);
    int fd = file.fd();
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, writeToFd, &fd);
    // Released before the status is checked, so the throw leaks nothing.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw RunError("cannot write " + file.finalPath() + ": " + cairo_status_to_string(status));
    }
}

}  // namespace gatecomp::cli
