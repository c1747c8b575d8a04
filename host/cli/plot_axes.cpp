/*
 * Maps data values to a rectangle of a cairo picture and draws a panel there: frame and grid,
 * lines, bands, markers and legend. An Axes keeps only the context, the rectangle and the two
 * ranges, and its drawing methods place data through px() and py(). The order of calls is the
 * stacking order, so drawFrame(), which paints the white ground, has to come first. The drawing
 * methods restore the cairo state they change, whereas setFont() and textAt() leave theirs
 * changed. Both ranges need a maximum above their minimum, as the mapping divides by the
 * difference.
 */
#include "plot_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gatecomp::cli {

namespace {

const Color kFrameColor{0.25, 0.25, 0.25};
const Color kGridColor{0.88, 0.88, 0.88};

void setColor(cairo_t* cr, Color c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The dash pattern stays in the cairo state, so solid lines set it too: a count of 0 switches
// dashing off.
void setDash(cairo_t* cr, bool dashed) {
    static const double dash[] = {6.0, 4.0};
    cairo_set_dash(cr, dashed ? dash : nullptr, dashed ? 2 : 0, 0.0);
}

std::string tickText(double value, double step) {
    char text[32];
    // Just enough decimals to tell neighbouring ticks apart: a step of 0.5 gives 1, one of 0.02
    // gives 2, and steps from 1 up give none.
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
    // Adding up steps can leave a tiny remainder where 0 is meant, which could print as "-0"; it
    // is taken as 0.
    std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value) < step / 1e6 ? 0.0 : value);
    return text;
}

}  // namespace

// Gives the smallest of 1, 2 or 5 times a power of ten that divides the span into no more than
// `count` steps. A span of 102 in 6 asks for 17: the power is 10, and 20 is the first that reaches
// it. If 5 is too small as well, as for 60, the next power (100) is taken. The span must be above
// 0 for the logarithm.
double tickStep(double span, int count) {
    const double raw = span / std::max(count, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10.0 * power;
}

void setFont(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

void textAt(cairo_t* cr, double x, double y, const std::string& text, double alignX) {
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // `alignX` is the share of the text's width left of x: 0 starts there, 0.5 centres, 1 ends
    // there. y is the baseline.
    cairo_move_to(cr, x - alignX * ext.x_advance, y);
    cairo_show_text(cr, text.c_str());
}

Axes::Axes(cairo_t* cr, Rect area, Range x, Range y) : cr_(cr), area_(area), x_(x), y_(y) {}

// Not clamped: points outside the range land outside the panel, and polyline() and band() clip
// them, so a line crosses the edge at its true slope.
double Axes::px(double x) const { return area_.x + (x - x_.min) / (x_.max - x_.min) * area_.w; }

double Axes::py(double y) const {
    // Values outside the range, even minus infinity for silence, land on the edge. cairo's y grows
    // downwards, hence the subtraction from the bottom: with -96 to 6 on a panel from 100 to 425,
    // 6 maps to 100 and -96 to 425.
    const double clamped = std::clamp(y, y_.min, y_.max);
    return area_.y + area_.h - (clamped - y_.min) / (y_.max - y_.min) * area_.h;
}

void Axes::drawFrame(const std::string& title, const std::string& xTitle, const std::string& yTitle) const {
    cairo_save(cr_);
    cairo_set_source_rgb(cr_, 1.0, 1.0, 1.0);
    cairo_rectangle(cr_, area_.x, area_.y, area_.w, area_.h);
    cairo_fill(cr_);

    setFont(cr_, 12.0);
    cairo_set_line_width(cr_, 1.0);
    const double xStep = tickStep(x_.max - x_.min, 8), yStep = tickStep(y_.max - y_.min, 6);
    // Starts at the first multiple of the step inside the range: from -96 in steps of 20 that is
    // -80. The small allowance keeps a last tick that rounding has pushed just past the maximum.
    for (double v = std::ceil(x_.min / xStep) * xStep; v <= x_.max + xStep * 1e-9; v += xStep) {
        setColor(cr_, kGridColor);
        cairo_move_to(cr_, px(v), area_.y);
        cairo_line_to(cr_, px(v), area_.y + area_.h);
        cairo_stroke(cr_);
        setColor(cr_, kFrameColor);
        textAt(cr_, px(v), area_.y + area_.h + 16.0, tickText(v, xStep), 0.5);
    }
    for (double v = std::ceil(y_.min / yStep) * yStep; v <= y_.max + yStep * 1e-9; v += yStep) {
        setColor(cr_, kGridColor);
        cairo_move_to(cr_, area_.x, py(v));
        cairo_line_to(cr_, area_.x + area_.w, py(v));
        cairo_stroke(cr_);
        setColor(cr_, kFrameColor);
        textAt(cr_, area_.x - 6.0, py(v) + 4.0, tickText(v, yStep), 1.0);
    }

    // Drawn after the grid so that the frame covers the ends of the grid lines.
    setColor(cr_, kFrameColor);
    cairo_rectangle(cr_, area_.x, area_.y, area_.w, area_.h);
    cairo_stroke(cr_);
    textAt(cr_, area_.x + area_.w / 2.0, area_.y + area_.h + 34.0, xTitle, 0.5);
    cairo_save(cr_);
    // The origin moves to the title's place before the quarter turn, so the text turns about its
    // own centre and reads upwards. The inner save keeps the turn from the panel title below.
    cairo_translate(cr_, area_.x - 44.0, area_.y + area_.h / 2.0);
    cairo_rotate(cr_, -M_PI / 2.0);
    textAt(cr_, 0.0, 0.0, yTitle, 0.5);
    cairo_restore(cr_);
    setFont(cr_, 14.0, true);
    textAt(cr_, area_.x, area_.y - 8.0, title);
    cairo_restore(cr_);
}

void Axes::polyline(std::span<const double> xs, std::span<const double> ys, Color color, double width,
                    bool dashed) const {
    if (xs.empty()) return;
    cairo_save(cr_);
    cairo_rectangle(cr_, area_.x, area_.y, area_.w, area_.h);
    cairo_clip(cr_);
    setColor(cr_, color);
    setDash(cr_, dashed);
    cairo_set_line_width(cr_, width);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr_, px(xs[0]), py(ys[0]));
    // Stops at the shorter of the two spans.
    for (std::size_t i = 1; i < xs.size() && i < ys.size(); ++i) cairo_line_to(cr_, px(xs[i]), py(ys[i]));
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Axes::band(std::span<const double> xs, std::span<const double> lows, std::span<const double> highs,
                Color color, double alpha) const {
    const std::size_t n = std::min({xs.size(), lows.size(), highs.size()});
    if (n == 0) return;
    cairo_save(cr_);
    cairo_rectangle(cr_, area_.x, area_.y, area_.w, area_.h);
    cairo_clip(cr_);
    cairo_set_source_rgba(cr_, color.r, color.g, color.b, alpha);
    // Each column at least a pixel high, so a steady level still shows.
    cairo_move_to(cr_, px(xs[0]), std::min(py(highs[0]), py(lows[0]) - 1.0));
    // The outline runs along the highs from left to right and back along the lows. The smaller y
    // is the higher one on the picture, so min() picks the top edge.
    for (std::size_t i = 1; i < n; ++i) cairo_line_to(cr_, px(xs[i]), std::min(py(highs[i]), py(lows[i]) - 1.0));
    for (std::size_t i = n; i-- > 0;) cairo_line_to(cr_, px(xs[i]), py(lows[i]));
    cairo_close_path(cr_);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Axes::horizontal(double y, Color color, const std::string& label) const {
    // Left out rather than drawn, because py() would clamp it to the edge and show a level that is
    // not the real one.
    if (y < y_.min || y > y_.max) return;
    cairo_save(cr_);
    setColor(cr_, color);
    setDash(cr_, true);
    cairo_set_line_width(cr_, 1.2);
    cairo_move_to(cr_, area_.x, py(y));
    cairo_line_to(cr_, area_.x + area_.w, py(y));
    cairo_stroke(cr_);
    setFont(cr_, 11.0);
    textAt(cr_, area_.x + 6.0, py(y) - 4.0, label);
    cairo_restore(cr_);
}

void Axes::vertical(double x, Color color, double width, bool dashed) const {
    if (x < x_.min || x > x_.max) return;
    cairo_save(cr_);
    setColor(cr_, color);
    setDash(cr_, dashed);
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, px(x), area_.y);
    cairo_line_to(cr_, px(x), area_.y + area_.h);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Axes::legend(const std::vector<LegendEntry>& entries, LegendPlace place) const {
    cairo_save(cr_);
    setFont(cr_, 12.0);
    double width = 0.0;
    std::vector<double> widths;
    for (const LegendEntry& e : entries) {
        cairo_text_extents_t ext;
        cairo_text_extents(cr_, e.label.c_str(), &ext);
        width = std::max(width, ext.x_advance);
        // Room for one entry in the row: 38 for the sample line and its margins, the text, and 14
        // before the next entry.
        widths.push_back(ext.x_advance + 52.0);
    }
    if (place == LegendPlace::Above) {
        // One row, right-aligned over the panel, on the line of its title.
        double x = area_.x + area_.w;
        // Placed from the last to the first, since x moves left from the panel's right edge; the
        // entries still read in the order given.
        for (std::size_t i = entries.size(); i-- > 0;) {
            x -= widths[i];
            const double rowY = area_.y - 8.0;
            setColor(cr_, entries[i].color);
            setDash(cr_, entries[i].dashed);
            cairo_set_line_width(cr_, 2.5);
            cairo_move_to(cr_, x + 8.0, rowY - 4.0);
            cairo_line_to(cr_, x + 32.0, rowY - 4.0);
            cairo_stroke(cr_);
            setColor(cr_, kFrameColor);
            textAt(cr_, x + 38.0, rowY, entries[i].label);
        }
        cairo_restore(cr_);
        return;
    }
    const bool bottom = place == LegendPlace::BottomRight;
    // The widest label plus 38 before and 8 after it; two entries make a box 2 * 18 + 8 = 44 high.
    const double boxW = width + 46.0, boxH = 18.0 * static_cast<double>(entries.size()) + 8.0;
    const double x = area_.x + area_.w - boxW - 8.0;
    const double y = bottom ? area_.y + area_.h - boxH - 8.0 : area_.y + 8.0;
    cairo_set_source_rgba(cr_, 1.0, 1.0, 1.0, 0.85);
    cairo_rectangle(cr_, x, y, boxW, boxH);
    // Keeps the path, so that the stroke below outlines the same box.
    cairo_fill_preserve(cr_);
    setColor(cr_, kGridColor);
    cairo_set_line_width(cr_, 1.0);
    cairo_stroke(cr_);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double rowY = y + 16.0 + 18.0 * static_cast<double>(i);
        setColor(cr_, entries[i].color);
        setDash(cr_, entries[i].dashed);
        cairo_set_line_width(cr_, 2.0);
        cairo_move_to(cr_, x + 8.0, rowY - 4.0);
        cairo_line_to(cr_, x + 32.0, rowY - 4.0);
        cairo_stroke(cr_);
        setColor(cr_, kFrameColor);
        textAt(cr_, x + 38.0, rowY, entries[i].label);
    }
    cairo_restore(cr_);
}

}  // namespace gatecomp::cli
