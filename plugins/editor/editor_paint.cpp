// Painting the editor: the header with the preset bar, the transfer plot
// with its live operating point, the meters, the history and the controls.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "editor.h"
#include "editor_colours.h"
#include "kit_link.h"

namespace gatecomp::editor {

namespace {

void colour(Painter& p, const Colour& c, double alpha = 1.0) { p.setColour(c, alpha); }

void fillRect(Painter& p, const Rect& r, const Colour& c, double alpha = 1.0) {
    colour(p, c, alpha);
    p.rect(r.x, r.y, r.w, r.h);
    p.fill();
}

// Changes the painter's colour, so callers set their own again before drawing more lines or
// shapes.
void text(Painter& p, double x, double y, const std::string& s, double size, const Colour& c,
          Align align = Align::Left, bool bold = false) {
    colour(p, c);
    p.text(x, y, s, size, align, bold);
}

std::string dbText(double db) {
    char b[32];
    if (db <= -120.0) return "-inf";
    // A level that rounds to 0.0 reads "0.0", not "-0.0".
    if (std::fabs(db) < 0.05) db = 0.0;
    // From 100 dB on, whole dB: short enough for a meter's reading, finer
    // than anything that quiet needs.
    std::snprintf(b, sizeof b, std::fabs(db) >= 99.95 ? "%.0f" : "%.1f", db);
    return b;
}

// A vertical meter's fill, kPlotMinDb at the bottom and 0 dB at the top:
// up from the bottom to `levelY` (the height of the level on the bar), or,
// for a gain, down from the top to it.
void meterFill(Painter& p, const Rect& r, double levelY, const Colour& c, bool fromTop) {
    colour(p, c);
    if (fromTop) {
        p.rect(r.x, r.y, r.w, levelY - r.y);
    } else {
        p.rect(r.x, levelY, r.w, r.y + r.h - levelY);
    }
    p.fill();
}

// The width the plot's "gate" label takes, with room to spare.
constexpr double kGateLabelWidth = 24.0;

// The meters' scale: a level every 12 dB from 0 dB down to kPlotMinDb, as
// the plot's grid has them.
constexpr double kMeterScaleStepDb = 12.0;
constexpr double kMeterTickLength = 4.0;

// A switch: its label on a plain box (`off` its colour), or lit when on.
void switchBox(Painter& p, const Rect& r, const std::string& label, bool on, double size, const Colour& off) {
    fillRect(p, r, on ? kSlider : off);
    text(p, r.x + r.w / 2, r.y + r.h / 2 + size * 0.36, label, size, on ? kBackground : kText, Align::Centre, true);
}

std::string upper(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

void headerSwitch(Painter& p, const Rect& r, const char* label, bool on) { switchBox(p, r, label, on, 10, kBackground); }

}  // namespace

// The background goes on before the transform and the clip, so the margins beside the centred
// design are covered too. The translation is in window pixels and therefore comes before the
// scale, which matches toWindow(); swapped, the margins would be scaled and clicks would miss what
// is drawn.
void Editor::paint(Painter& p) const {
    p.save();
    colour(p, kBackground);
    p.paintAll();
    p.translate(originX_, originY_);
    p.scale(zoom_);
    p.clipRect(0, 0, kDesignWidth, kDesignHeight);
    paintHeader(p);
    paintPlot(p);
    paintMeters(p);
    paintHistory(p);
    paintControls(p);
    p.restore();
}

void Editor::paintHeader(Painter& p) const {
    fillRect(p, layout_.header, kPanel);
    text(p, 12, 20, "gatecomp", 15, kText, Align::Left, true);
    text(p, 108, 20, "guitar gate and compressor", 11, kDimText);
    const double listen = model_.value(controlIndex(kit::SettingsField::KeyListen));
    const double enabled = model_.value(controlIndex(kit::SettingsField::Enabled));
    headerSwitch(p, layout_.listen, "KEY LISTEN", listen >= 0.5);
    headerSwitch(p, layout_.bypass, "BYPASS", enabled < 0.5);
    const Rect& bar = layout_.preset;
    fillRect(p, bar, kBackground);
    const std::string name = model_.preset() < 0 ? "Presets" : presetLabel(static_cast<std::size_t>(model_.preset()));
    text(p, bar.x + 10, bar.y + 15, "<", 12, kText, Align::Left, true);
    text(p, bar.x + bar.w - 10, bar.y + 15, ">", 12, kText, Align::Right, true);
    text(p, bar.x + bar.w / 2, bar.y + 15, name, 11, model_.preset() < 0 ? kDimText : kText, Align::Centre);
}

void Editor::paintPlot(Painter& p) const {
    const Rect& r = layout_.plot;
    fillRect(p, r, kPanel);
    p.setLineWidth(1.0);
    for (double db = kPlotMinDb; db <= kPlotMaxDb; db += 12.0) {
        colour(p, kGrid);
        p.moveTo(layout_.plotX(db), r.y);
        p.lineTo(layout_.plotX(db), r.y + r.h);
        p.moveTo(r.x, layout_.plotY(db));
        p.lineTo(r.x + r.w, layout_.plotY(db));
        p.stroke();
        text(p, r.x - 4, layout_.plotY(db) + 3, std::to_string(static_cast<int>(db)), 8, kDimText, Align::Right);
        if (static_cast<int>(db) % 24 == 0) {
            text(p, layout_.plotX(db), r.y + r.h + 11, std::to_string(static_cast<int>(db)), 8, kDimText, Align::Centre);
        }
    }
    text(p, r.x + r.w / 2, r.y + r.h + 22, "input level (dBFS)", 9, kDimText, Align::Centre);
    // The unity line.
    colour(p, kGrid, 0.9);
    p.setDash(3.0, 3.0);
    p.moveTo(layout_.plotX(kPlotMinDb), layout_.plotY(kPlotMinDb));
    p.lineTo(layout_.plotX(kPlotMaxDb), layout_.plotY(kPlotMaxDb));
    p.stroke();
    p.solidLines();

    p.save();
    p.clipRect(r.x, r.y, r.w, r.h);
    // The gate threshold, a vertical mark, and the compressor's knee, shaded.
    const auto& v = model_.values();
    const double gateDb = v[controlIndex(kit::SettingsField::GateThreshold)];
    const double thresholdDb = v[controlIndex(kit::SettingsField::CompThreshold)];
    const double kneeDb = v[controlIndex(kit::SettingsField::CompKnee)];
    colour(p, kGateMark, 0.18);
    p.rect(r.x, r.y, layout_.plotX(gateDb) - r.x, r.h);
    p.fill();
    colour(p, kGateMark);
    p.setLineWidth(1.5);
    p.moveTo(layout_.plotX(gateDb), r.y);
    p.lineTo(layout_.plotX(gateDb), r.y + r.h);
    p.stroke();
    // The hysteresis band: the open gate closes only at the close level,
    // this far below the threshold.
    const double hysteresisDb = v[controlIndex(kit::SettingsField::GateHysteresis)];
    if (hysteresisDb > 0.0) {
        const double closeX = layout_.plotX(gateDb - hysteresisDb);
        colour(p, kGateMark, 0.12);
        p.rect(closeX, r.y, layout_.plotX(gateDb) - closeX, r.h);
        p.fill();
        colour(p, kGateMark);
        p.setLineWidth(1.0);
        p.setDash(3.0, 3.0);
        p.moveTo(closeX, r.y);
        p.lineTo(closeX, r.y + r.h);
        p.stroke();
        p.solidLines();
    }
    colour(p, kText, 0.07);
    p.rect(layout_.plotX(thresholdDb - kneeDb / 2), r.y,
                    layout_.plotX(thresholdDb + kneeDb / 2) - layout_.plotX(thresholdDb - kneeDb / 2), r.h);
    p.fill();

    // The static curve, one point per design unit across the plot; the gate
    // is a step at its threshold.
    colour(p, kCurve);
    p.setLineWidth(2.5);
    p.roundJoins();
    bool open = false;
    for (double x = r.x; x <= r.x + r.w; x += 0.5) {
        const double in = layout_.plotInputDb(x);
        const double out = staticTransfer(v, in).outputDb;
        const double y = layout_.plotY(std::max(out, kPlotMinDb - 10));
        if (open && (in < gateDb) == (layout_.plotInputDb(x - 0.5) < gateDb)) {
            p.lineTo(x, y);
        } else {
            if (open) p.stroke();
            p.moveTo(x, y);
            open = true;
        }
    }
    p.stroke();

    // The live operating point: the level the gate decides on (the gate
    // detector's, or the envelope with the shared detector), where it lies
    // against the gate's threshold and close level, and the output that
    // level gets through the gain applied now.
    const MeterFrame& m = model_.meters();
    if (m.gateLevelDb > kPlotMinDb) {
        const double outDb = m.gateLevelDb + m.gainDb + model_.outputGainDb();
        colour(p, kText);
        p.circle(layout_.plotX(m.gateLevelDb), layout_.plotY(outDb), 4.5);
        p.fill();
    }
    p.restore();
    text(p, r.x + 6, r.y + 14, "output", 9, kDimText);
    // The gate's label right of its line, or left of it where it would run
    // out of the plot.
    const bool gateLabelLeft = layout_.plotX(gateDb) + 4 + kGateLabelWidth > r.x + r.w;
    text(p, layout_.plotX(gateDb) + (gateLabelLeft ? -4 : 4), r.y + r.h - 6, "gate", 9, kGateMark,
         gateLabelLeft ? Align::Right : Align::Left);
    if (v[controlIndex(kit::SettingsField::GateHysteresis)] > 0.0) {
        const double closeDb = v[controlIndex(kit::SettingsField::GateThreshold)] - v[controlIndex(kit::SettingsField::GateHysteresis)];
        text(p, layout_.plotX(closeDb) - 4, r.y + r.h - 18, "close", 9, kGateMark, Align::Right);
    }
}

void Editor::paintMeters(Painter& p) const {
    const Rect& r = layout_.meters;
    const MeterFrame& m = model_.meters();
    struct Bar {
        const char* label;
        double db;
        Colour c;
        bool fromTop;
    };
    static_assert(Layout::kGateLevelBar == 1, "the gate level's bar is the second");
    const Bar bars[Layout::kMeterBars] = {{"IN", m.inputDb, kInput, false},
                                          {"LVL", m.gateLevelDb, kGateLevel, false},
                                          {"GR", -(m.gainDb - m.gateDb), kReduction, true},
                                          {"GATE", m.gateDb, kGateMark, false},
                                          {"OUT", m.outputDb, kOutput, false}};
    for (std::size_t i = 0; i < Layout::kMeterBars; ++i) fillRect(p, layout_.meterBar(i), kBackground);
    paintMeterScale(p);
    for (std::size_t i = 0; i < Layout::kMeterBars; ++i) {
        const Bar& b = bars[i];
        const Rect bar = layout_.meterBar(i);
        // The gain reduction meter: 0 dB at the top, growing down.
        const double shown = b.fromTop ? kPlotMaxDb - std::clamp(b.db, 0.0, kPlotMaxDb - kPlotMinDb) : b.db;
        meterFill(p, bar, layout_.meterY(shown), b.c, b.fromTop);
        text(p, bar.x + bar.w / 2, r.y + 9, b.label, 8, kDimText, Align::Centre, true);
        text(p, bar.x + bar.w / 2, bar.y + bar.h + 11, dbText(b.fromTop ? -b.db : b.db), 8, kText, Align::Centre);
    }
    // On the gate level's bar, the gate's threshold and, with hysteresis,
    // its close level, both reaching past the bar so that they show beside
    // the fill too: the gate opens when the bar reaches the first and closes
    // when it falls below the second.
    const Rect level = layout_.meterBar(Layout::kGateLevelBar);
    const auto& v = model_.values();
    const double thresholdDb = v[controlIndex(kit::SettingsField::GateThreshold)];
    const double hysteresisDb = v[controlIndex(kit::SettingsField::GateHysteresis)];
    colour(p, kGateMark);
    p.setLineWidth(2.0);
    p.moveTo(level.x - 3, layout_.meterY(thresholdDb));
    p.lineTo(level.x + level.w + 3, layout_.meterY(thresholdDb));
    p.stroke();
    if (hysteresisDb > 0.0) {
        p.setLineWidth(1.5);
        p.moveTo(level.x - 2, layout_.meterY(thresholdDb - hysteresisDb));
        p.lineTo(level.x + level.w + 2, layout_.meterY(thresholdDb - hysteresisDb));
        p.stroke();
    }
    // The gate's state and its own gain (what the GATE bar shows), not the
    // gain of the gate and the compressor together.
    text(p, r.x, r.y + r.h - 20, "gate:", 10, kDimText);
    text(p, r.x + 32, r.y + r.h - 20, gateStateName(model_.gateState()), 10, kText, Align::Left, true);
    text(p, r.x, r.y + r.h - 6, "gate gain " + dbText(m.gateDb) + " dB", 10, kDimText);
}

// The dB scale of the meters: labels and ticks in the column left of the
// bars, and the same levels as faint lines across the bars (under their
// fill), so that a level reads off on every bar. The gain reduction bar
// reads on the same scale: its fill reaches -24 at 24 dB of reduction.
void Editor::paintMeterScale(Painter& p) const {
    const Rect s = layout_.meterScale();
    p.setLineWidth(1.0);
    for (double db = kPlotMaxDb; db >= kPlotMinDb; db -= kMeterScaleStepDb) {
        const double y = layout_.meterY(db);
        colour(p, kGrid);
        for (std::size_t i = 0; i < Layout::kMeterBars; ++i) {
            const Rect bar = layout_.meterBar(i);
            p.moveTo(bar.x, y);
            p.lineTo(bar.x + bar.w, y);
        }
        p.stroke();
        colour(p, kDimText);
        p.moveTo(s.x + s.w - kMeterTickLength, y);
        p.lineTo(s.x + s.w, y);
        p.stroke();
        text(p, s.x + s.w - kMeterTickLength - 2, y + 3, std::to_string(static_cast<int>(db)), 8, kDimText, Align::Right);
    }
}

void Editor::paintHistory(Painter& p) const {
    const Rect& r = layout_.history;
    fillRect(p, r, kPanel);
    const MeterHistory& h = model_.history();
    const double span = static_cast<double>(MeterHistory::kCapacity - 1);
    const auto yOf = [&](double db) {
        return r.y + r.h - (std::clamp(db, kPlotMinDb, kPlotMaxDb) - kPlotMinDb) / (kPlotMaxDb - kPlotMinDb) * r.h;
    };
    colour(p, kGrid);
    p.setLineWidth(1.0);
    for (double db = -24; db > kPlotMinDb; db -= 24) {
        p.moveTo(r.x, yOf(db));
        p.lineTo(r.x + r.w, yOf(db));
    }
    p.stroke();
    struct Trace {
        float MeterFrame::*field;
        Colour c;
        double width;
        double alpha;
    };
    // The gate level as a broad band under the input, which it follows
    // closely with the peak gate detector: it shows around the input's line
    // where the two agree and on its own where they part.
    const Trace traces[] = {{&MeterFrame::gateLevelDb, kGateLevel, 4.0, 0.55},
                            {&MeterFrame::inputDb, kInput, 1.3, 1.0},
                            {&MeterFrame::outputDb, kOutput, 1.3, 1.0},
                            {&MeterFrame::gainDb, kReduction, 1.3, 1.0}};
    p.save();
    p.clipRect(r.x, r.y, r.w, r.h);
    for (const Trace& t : traces) {
        colour(p, t.c, t.alpha);
        p.setLineWidth(t.width);
        for (std::size_t age = 0; age < h.size(); ++age) {
            const double x = r.x + r.w - age / span * r.w;
            const double y = yOf(h.at(age).*t.field);
            if (age == 0) p.moveTo(x, y); else p.lineTo(x, y);
        }
        p.stroke();
    }
    p.restore();
    text(p, r.x + 6, r.y + r.h - 6, "last 6 s:", 9, kDimText);
    text(p, r.x + 56, r.y + r.h - 6, "input", 9, kInput);
    text(p, r.x + 90, r.y + r.h - 6, "output", 9, kOutput);
    text(p, r.x + 130, r.y + r.h - 6, "gain", 9, kReduction);
    text(p, r.x + 160, r.y + r.h - 6, "gate level", 9, kGateLevel);
}

void Editor::paintControls(Painter& p) const {
    for (Group g : kGroups) {
        const Rect hr = layout_.groupHeading(g);
        text(p, hr.x, hr.y + 14, groupName(g), 11, kText, Align::Left, true);
        colour(p, kGrid);
        p.setLineWidth(1.0);
        p.moveTo(hr.x, hr.y + hr.h - 1);
        p.lineTo(hr.x + hr.w, hr.y + hr.h - 1);
        p.stroke();
    }
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const kit::Control& c = model_.control(i);
        const Rect row = layout_.row(i);
        text(p, row.x + 4, row.y + 16, shortLabel(c), 10.5, kDimText);
        const Rect s = layout_.slider(i);
        if (c.kind == kit::ValueKind::Enumeration) {
            // Every choice by name, the one taken lit.
            for (std::size_t k = 0; k < c.choices.size(); ++k) {
                const Rect part = layout_.choice(i, k);
                switchBox(p, Rect{part.x + (k > 0 ? 1 : 0), part.y, part.w - (k > 0 ? 1 : 0), part.h},
                          upper(c.choices[k].label), model_.value(i) == c.choices[k].value, 9, kPanel);
            }
        } else if (isSwitch(c)) {
            // A toggle reads ON or OFF.
            const bool on = model_.value(i) > c.min;
            switchBox(p, s, on ? "ON" : "OFF", on, 9, kPanel);
        } else {
            fillRect(p, s, kBackground);
            const double f = positionOf(c, model_.value(i));
            fillRect(p, Rect{s.x, s.y, s.w * f, s.h}, kSlider, dragging_ == i ? 1.0 : 0.75);
        }
        const Rect b = layout_.valueBox(i);
        const bool typing = editing_ == i;
        fillRect(p, b, typing ? kText : kPanel);
        text(p, b.x + b.w - 5, b.y + 14, typing ? typed_ + "_" : formatValue(c, model_.value(i)), 10.5,
             typing ? kBackground : kText, Align::Right);
    }
}

}  // namespace gatecomp::editor
