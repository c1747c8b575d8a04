/*
 * Draws the editor through cairo by passing each painter operation on to the same context. Path
 * calls collect a shape that fill or stroke then paints and clears, using the colour, line width
 * and dash set before. Those settings stay in the context until changed or until restore brings
 * back what save kept.
 */
#include "cairo_painter.h"

#include <cmath>

#include "editor.h"

namespace gatecomp::editor {

void CairoPainter::save() { cairo_save(cr_); }
void CairoPainter::restore() { cairo_restore(cr_); }
void CairoPainter::translate(double x, double y) { cairo_translate(cr_, x, y); }
void CairoPainter::scale(double factor) { cairo_scale(cr_, factor, factor); }

// cairo_clip intersects with the clip already in force and uses up the path, so the area can only
// grow again through restore.
void CairoPainter::clipRect(double x, double y, double w, double h) {
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
}

void CairoPainter::setColour(const Colour& c, double alpha) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha); }
void CairoPainter::setLineWidth(double width) { cairo_set_line_width(cr_, width); }

void CairoPainter::setDash(double on, double off) {
    const double dashes[] = {on, off};
    cairo_set_dash(cr_, dashes, 2, 0);
}

void CairoPainter::solidLines() { cairo_set_dash(cr_, nullptr, 0, 0); }
void CairoPainter::roundJoins() { cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND); }
void CairoPainter::paintAll() { cairo_paint(cr_); }
void CairoPainter::moveTo(double x, double y) { cairo_move_to(cr_, x, y); }
void CairoPainter::lineTo(double x, double y) { cairo_line_to(cr_, x, y); }
void CairoPainter::rect(double x, double y, double w, double h) { cairo_rectangle(cr_, x, y, w, h); }
// If there is a current point, cairo_arc first draws a line from it to the arc's start at angle 0.
void CairoPainter::circle(double x, double y, double radius) { cairo_arc(cr_, x, y, radius, 0, 2 * M_PI); }
void CairoPainter::fill() { cairo_fill(cr_); }
void CairoPainter::stroke() { cairo_stroke(cr_); }

void CairoPainter::text(double x, double y, const std::string& s, double size, Align align, bool bold) {
    cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr_, s.c_str(), &e);
    // y is the baseline. Alignment uses the advance width: for a text 40 units wide, centring
    // shifts the start by -20 and right alignment by -40.
    const double dx = align == Align::Left ? 0.0 : align == Align::Centre ? -e.x_advance / 2 : -e.x_advance;
    cairo_move_to(cr_, x + dx, y);
    cairo_show_text(cr_, s.c_str());
}

void Editor::paint(cairo_t* cr) const {
    CairoPainter painter(cr);
    paint(painter);
}

}  // namespace gatecomp::editor
