/*
 * Passes drawing calls on to NanoVG in single precision and keeps beside it what NanoVG does not:
 * the dash pattern, the current point and whether a path is open. The first shape after a fill or
 * stroke opens a path, later ones add to it, and fill() or stroke() draws it and closes it. Dashes
 * are cut while lines are added, so the pattern has to be set before lineTo(), not just before
 * stroke().
 */
#include "nanovg_painter.h"

#include <algorithm>
#include <cmath>

namespace gatecomp::editor {

namespace {
// The toolkit's text size is the face's height from descender to ascender;
// the editor gives sizes in ems, as cairo takes them. For the sans-serif
// face of the toolkit (DejaVu Sans) that height is 1.164 em.
constexpr double kEmsPerFaceHeight = 1.164;
}  // namespace

NanoVgPainter::NanoVgPainter(DGL_NAMESPACE::NanoVG& vg, double width, double height)
    : vg_(vg), width_(width), height_(height) {
    // If the resources do not load, font_ stays -1 and text() draws nothing.
    if (vg_.loadSharedResources()) font_ = vg_.findFont(NANOVG_DEJAVU_SANS_TTF);
}

void NanoVgPainter::save() {
    vg_.save();
    // NanoVG's own state stack knows nothing of dashes, so saved_ has to grow and shrink in step
    // with it.
    saved_.push_back(dash_);
}

void NanoVgPainter::restore() {
    vg_.restore();
    if (!saved_.empty()) {
        dash_ = saved_.back();
        saved_.pop_back();
    }
}

void NanoVgPainter::translate(double x, double y) { vg_.translate(static_cast<float>(x), static_cast<float>(y)); }
void NanoVgPainter::scale(double factor) { vg_.scale(static_cast<float>(factor), static_cast<float>(factor)); }

void NanoVgPainter::clipRect(double x, double y, double w, double h) {
    vg_.intersectScissor(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

void NanoVgPainter::setColour(const Colour& c, double alpha) {
    const DGL_NAMESPACE::Color colour(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                                      static_cast<float>(alpha));
    vg_.fillColor(colour);
    // Both colours are set because either fill() or stroke() may come next.
    vg_.strokeColor(colour);
}

void NanoVgPainter::setLineWidth(double width) { vg_.strokeWidth(static_cast<float>(width)); }
void NanoVgPainter::setDash(double on, double off) { dash_ = Dash{on, off}; }
void NanoVgPainter::solidLines() { dash_ = Dash{}; }
void NanoVgPainter::roundJoins() { vg_.lineJoin(DGL_NAMESPACE::NanoVG::ROUND); }

void NanoVgPainter::paintAll() {
    vg_.save();
    // With the caller's transformation and clip put aside, the rectangle covers width_ by height_
    // pixels; the restore below brings them back.
    vg_.resetTransform();
    vg_.resetScissor();
    vg_.beginPath();
    vg_.rect(0, 0, static_cast<float>(width_), static_cast<float>(height_));
    vg_.fill();
    vg_.restore();
    // beginPath() above dropped any path being built. Were the flag left set, the next shape would
    // join the full-surface rectangle and be painted along with it.
    building_ = false;
}

void NanoVgPainter::path() {
    if (building_) return;
    vg_.beginPath();
    building_ = true;
}

void NanoVgPainter::moveTo(double x, double y) {
    path();
    vg_.moveTo(static_cast<float>(x), static_cast<float>(y));
    x_ = x;
    y_ = y;
    along_ = 0;  // every line starts with a dash
}

void NanoVgPainter::lineTo(double x, double y) {
    path();
    if (dash_.on <= 0) {
        vg_.lineTo(static_cast<float>(x), static_cast<float>(y));
    } else {
        // Walks the segment a dash or gap at a time, drawing the dashes.
        const double length = std::hypot(x - x_, y - y_);
        const double period = dash_.on + dash_.off;
        double done = 0;
        while (done < length) {
            // along_ carries over from one lineTo() to the next, so the pattern runs on round
            // corners. With 4 on and 2 off, a first segment of 9 gives a dash of 4, a gap of 2 and
            // a dash of 3; the next segment starts at phase 3 and draws the last 1 of that dash.
            const double phase = std::fmod(along_, period);
            const bool inDash = phase < dash_.on;
            // Goes to the end of the current dash or gap, or to the end of the segment if that
            // comes first.
            const double step = std::min(length - done, inDash ? dash_.on - phase : period - phase);
            const double t0 = done / length, t1 = (done + step) / length;
            if (inDash) {
                vg_.moveTo(static_cast<float>(x_ + (x - x_) * t0), static_cast<float>(y_ + (y - y_) * t0));
                vg_.lineTo(static_cast<float>(x_ + (x - x_) * t1), static_cast<float>(y_ + (y - y_) * t1));
            }
            done += step;
            along_ += step;
        }
        // Leaves NanoVG's point at the segment's end even after a gap, so a solid line added next
        // starts there.
        vg_.moveTo(static_cast<float>(x), static_cast<float>(y));
    }
    x_ = x;
    y_ = y;
}

void NanoVgPainter::rect(double x, double y, double w, double h) {
    path();
    vg_.rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

void NanoVgPainter::circle(double x, double y, double radius) {
    path();
    vg_.circle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(radius));
}

void NanoVgPainter::fill() {
    // NanoVG keeps its path after drawing it; clearing building_ is what makes the next shape
    // start afresh. Without a path there is nothing to draw.
    if (building_) vg_.fill();
    building_ = false;
}

void NanoVgPainter::stroke() {
    if (building_) vg_.stroke();
    building_ = false;
}

void NanoVgPainter::text(double x, double y, const std::string& s, double size, Align align, bool bold) {
    if (font_ < 0) return;
    vg_.fontFaceId(font_);
    // Converts ems to face height: a size of 10 becomes 11.64.
    vg_.fontSize(static_cast<float>(size * kEmsPerFaceHeight));
    using VG = DGL_NAMESPACE::NanoVG;
    const int horizontal = align == Align::Left ? VG::ALIGN_LEFT : align == Align::Centre ? VG::ALIGN_CENTER : VG::ALIGN_RIGHT;
    vg_.textAlign(horizontal | VG::ALIGN_BASELINE);
    vg_.text(static_cast<float>(x), static_cast<float>(y), s.c_str(), nullptr);
    // The second copy lies 0.05 em to the right, half a unit at size 10, which thickens the
    // upright strokes.
    if (bold) vg_.text(static_cast<float>(x + size * 0.05), static_cast<float>(y), s.c_str(), nullptr);
}

}  // namespace gatecomp::editor
