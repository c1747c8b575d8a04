// Painting the editor: the header with the preset bar, the transfer plot
// with its live operating point, the meters, the history and the controls.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "editor.h"
#include "editor_colours.h"
#include "kit_link.h"

namespace gatecomp::editor {

namespace {

void colour(cairo_t* cr, const Colour& c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void fillRect(cairo_t* cr, const Rect& r, const Colour& c, double alpha = 1.0) {
    colour(cr, c, alpha);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_fill(cr);
}

enum class Align { Left, Centre, Right };

void text(cairo_t* cr, double x, double y, const std::string& s, double size, const Colour& c,
          Align align = Align::Left, bool bold = false) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    const double dx = align == Align::Left ? 0.0 : align == Align::Centre ? -e.x_advance / 2 : -e.x_advance;
    colour(cr, c);
    cairo_move_to(cr, x + dx, y);
    cairo_show_text(cr, s.c_str());
}

std::string dbText(double db) {
    char b[32];
    if (db <= -120.0) return "-inf";
    std::snprintf(b, sizeof b, "%.1f", db);
    return b;
}

// A vertical meter from kPlotMinDb (bottom) to 0 dB (top), or, for a gain,
// filled from the top down to the gain.
void meterBar(cairo_t* cr, const Rect& r, double db, const Colour& c, bool fromTop) {
    fillRect(cr, r, kBackground);
    const double f = std::clamp((db - kPlotMinDb) / (kPlotMaxDb - kPlotMinDb), 0.0, 1.0);
    colour(cr, c);
    if (fromTop) {
        cairo_rectangle(cr, r.x, r.y, r.w, r.h * (1.0 - f));
    } else {
        cairo_rectangle(cr, r.x, r.y + r.h * (1.0 - f), r.w, r.h * f);
    }
    cairo_fill(cr);
}

}  // namespace

void Editor::paint(cairo_t* cr) const {
    cairo_save(cr);
    colour(cr, kBackground);
    cairo_paint(cr);
    cairo_translate(cr, originX_, originY_);
    cairo_scale(cr, zoom_, zoom_);
    cairo_rectangle(cr, 0, 0, kDesignWidth, kDesignHeight);
    cairo_clip(cr);
    paintHeader(cr);
    paintPlot(cr);
    paintMeters(cr);
    paintHistory(cr);
    paintControls(cr);
    cairo_restore(cr);
}

void Editor::paintHeader(cairo_t* cr) const {
    fillRect(cr, layout_.header, kPanel);
    text(cr, 12, 20, "gatecomp", 15, kText, Align::Left, true);
    text(cr, 108, 20, "guitar gate and compressor", 11, kDimText);
    const Rect& p = layout_.preset;
    fillRect(cr, p, kBackground);
    const std::string name = model_.preset() < 0 ? "Presets" : presetLabel(static_cast<std::size_t>(model_.preset()));
    text(cr, p.x + 10, p.y + 15, "<", 12, kText, Align::Left, true);
    text(cr, p.x + p.w - 10, p.y + 15, ">", 12, kText, Align::Right, true);
    text(cr, p.x + p.w / 2, p.y + 15, name, 11, model_.preset() < 0 ? kDimText : kText, Align::Centre);
}

void Editor::paintPlot(cairo_t* cr) const {
    const Rect& r = layout_.plot;
    fillRect(cr, r, kPanel);
    cairo_set_line_width(cr, 1.0);
    for (double db = kPlotMinDb; db <= kPlotMaxDb; db += 12.0) {
        colour(cr, kGrid);
        cairo_move_to(cr, layout_.plotX(db), r.y);
        cairo_line_to(cr, layout_.plotX(db), r.y + r.h);
        cairo_move_to(cr, r.x, layout_.plotY(db));
        cairo_line_to(cr, r.x + r.w, layout_.plotY(db));
        cairo_stroke(cr);
        text(cr, r.x - 4, layout_.plotY(db) + 3, std::to_string(static_cast<int>(db)), 8, kDimText, Align::Right);
        if (static_cast<int>(db) % 24 == 0) {
            text(cr, layout_.plotX(db), r.y + r.h + 11, std::to_string(static_cast<int>(db)), 8, kDimText, Align::Centre);
        }
    }
    text(cr, r.x + r.w / 2, r.y + r.h + 22, "input level (dBFS)", 9, kDimText, Align::Centre);
    // The unity line.
    colour(cr, kGrid, 0.9);
    cairo_set_dash(cr, (const double[]){3.0, 3.0}, 2, 0);
    cairo_move_to(cr, layout_.plotX(kPlotMinDb), layout_.plotY(kPlotMinDb));
    cairo_line_to(cr, layout_.plotX(kPlotMaxDb), layout_.plotY(kPlotMaxDb));
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);

    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    // The gate threshold, a vertical mark, and the compressor's knee, shaded.
    const auto& v = model_.values();
    const double gateDb = v[controlIndex(kit::SettingsField::GateThreshold)];
    const double thresholdDb = v[controlIndex(kit::SettingsField::CompThreshold)];
    const double kneeDb = v[controlIndex(kit::SettingsField::CompKnee)];
    colour(cr, kGateMark, 0.18);
    cairo_rectangle(cr, r.x, r.y, layout_.plotX(gateDb) - r.x, r.h);
    cairo_fill(cr);
    colour(cr, kGateMark);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, layout_.plotX(gateDb), r.y);
    cairo_line_to(cr, layout_.plotX(gateDb), r.y + r.h);
    cairo_stroke(cr);
    colour(cr, kText, 0.07);
    cairo_rectangle(cr, layout_.plotX(thresholdDb - kneeDb / 2), r.y,
                    layout_.plotX(thresholdDb + kneeDb / 2) - layout_.plotX(thresholdDb - kneeDb / 2), r.h);
    cairo_fill(cr);

    // The static curve, one point per design unit across the plot; the gate
    // is a step at its threshold.
    colour(cr, kCurve);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    bool open = false;
    for (double x = r.x; x <= r.x + r.w; x += 0.5) {
        const double in = layout_.plotInputDb(x);
        const double out = staticTransfer(v, in).outputDb;
        const double y = layout_.plotY(std::max(out, kPlotMinDb - 10));
        if (open && (in < gateDb) == (layout_.plotInputDb(x - 0.5) < gateDb)) {
            cairo_line_to(cr, x, y);
        } else {
            if (open) cairo_stroke(cr);
            cairo_move_to(cr, x, y);
            open = true;
        }
    }
    cairo_stroke(cr);

    // The live operating point: the envelope and the output it gets.
    const MeterFrame& m = model_.meters();
    if (m.envelopeDb > kPlotMinDb) {
        const double outDb = m.envelopeDb + m.gainDb + v[controlIndex(kit::SettingsField::OutputGainSteps)] * kDbPerOutputStep;
        colour(cr, kText);
        cairo_arc(cr, layout_.plotX(m.envelopeDb), layout_.plotY(outDb), 4.5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    text(cr, r.x + 6, r.y + 14, "output", 9, kDimText);
    text(cr, layout_.plotX(gateDb) + 4, r.y + r.h - 6, "gate", 9, kGateMark);
}

void Editor::paintMeters(cairo_t* cr) const {
    const Rect& r = layout_.meters;
    const MeterFrame& m = model_.meters();
    const double barW = 18, gap = 9, top = r.y + 14, h = r.h - 60;
    struct Bar {
        const char* label;
        double db;
        Colour c;
        bool fromTop;
    };
    const Bar bars[] = {{"IN", m.inputDb, kInput, false},
                        {"GR", -(m.gainDb - m.gateDb), kReduction, true},
                        {"GATE", m.gateDb, kGateMark, false},
                        {"OUT", m.outputDb, kOutput, false}};
    double x = r.x;
    for (const Bar& b : bars) {
        const Rect bar{x, top, barW, h};
        // The gain reduction meter: 0 dB at the top, growing down.
        const double shown = b.fromTop ? kPlotMaxDb - std::clamp(b.db, 0.0, 96.0) : b.db;
        meterBar(cr, bar, shown, b.c, b.fromTop);
        text(cr, x + barW / 2, r.y + 9, b.label, 8, kDimText, Align::Centre, true);
        text(cr, x + barW / 2, top + h + 11, dbText(b.fromTop ? -b.db : b.db), 8, kText, Align::Centre);
        x += barW + gap;
    }
    text(cr, r.x, r.y + r.h - 20, "gate:", 10, kDimText);
    text(cr, r.x + 32, r.y + r.h - 20, gateStateName(model_.gateState()), 10, kText, Align::Left, true);
    text(cr, r.x, r.y + r.h - 6, "gain " + dbText(m.gainDb) + " dB", 10, kDimText);
}

void Editor::paintHistory(cairo_t* cr) const {
    const Rect& r = layout_.history;
    fillRect(cr, r, kPanel);
    const MeterHistory& h = model_.history();
    const double span = static_cast<double>(MeterHistory::kCapacity - 1);
    const auto yOf = [&](double db) {
        return r.y + r.h - (std::clamp(db, kPlotMinDb, kPlotMaxDb) - kPlotMinDb) / (kPlotMaxDb - kPlotMinDb) * r.h;
    };
    colour(cr, kGrid);
    cairo_set_line_width(cr, 1.0);
    for (double db = -24; db > kPlotMinDb; db -= 24) {
        cairo_move_to(cr, r.x, yOf(db));
        cairo_line_to(cr, r.x + r.w, yOf(db));
    }
    cairo_stroke(cr);
    struct Trace {
        float MeterFrame::*field;
        Colour c;
    };
    const Trace traces[] = {{&MeterFrame::inputDb, kInput}, {&MeterFrame::outputDb, kOutput}, {&MeterFrame::gainDb, kReduction}};
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    for (const Trace& t : traces) {
        colour(cr, t.c);
        cairo_set_line_width(cr, 1.3);
        for (std::size_t age = 0; age < h.size(); ++age) {
            const double x = r.x + r.w - age / span * r.w;
            const double y = yOf(h.at(age).*t.field);
            if (age == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    text(cr, r.x + 6, r.y + r.h - 6, "last 6 s:", 9, kDimText);
    text(cr, r.x + 56, r.y + r.h - 6, "input", 9, kInput);
    text(cr, r.x + 90, r.y + r.h - 6, "output", 9, kOutput);
    text(cr, r.x + 130, r.y + r.h - 6, "gain", 9, kReduction);
}

void Editor::paintControls(cairo_t* cr) const {
    for (Group g : kGroups) {
        const Rect hr = layout_.groupHeading(g);
        text(cr, hr.x, hr.y + 14, groupName(g), 11, kText, Align::Left, true);
        colour(cr, kGrid);
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, hr.x, hr.y + hr.h - 1);
        cairo_line_to(cr, hr.x + hr.w, hr.y + hr.h - 1);
        cairo_stroke(cr);
    }
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const kit::Control& c = model_.control(i);
        const Rect row = layout_.row(i);
        text(cr, row.x + 4, row.y + 16, shortLabel(c), 10.5, kDimText);
        const Rect s = layout_.slider(i);
        fillRect(cr, s, kBackground);
        const double f = positionOf(c, model_.value(i));
        fillRect(cr, Rect{s.x, s.y, s.w * f, s.h}, kSlider, dragging_ == i ? 1.0 : 0.75);
        const Rect b = layout_.valueBox(i);
        const bool typing = editing_ == i;
        fillRect(cr, b, typing ? kText : kPanel);
        text(cr, b.x + b.w - 5, b.y + 14, typing ? typed_ + "_" : formatValue(c, model_.value(i)), 10.5,
             typing ? kBackground : kText, Align::Right);
    }
}

}  // namespace gatecomp::editor
