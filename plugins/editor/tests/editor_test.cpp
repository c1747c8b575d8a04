// The editor without a display: values as a musician reads and types them,
// slider positions, where the parts and their texts lie, the pointer and
// keyboard handling, the gate state, the preset the values name, and paints
// that must show the transfer curve, the live point and the bar of the gate
// level, the meters' scale and the gate's own gain.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../control_format.h"
#include "../editor.h"
#include "../editor_colours.h"
#include "../kit_link.h"

namespace ed = gatecomp::editor;
namespace kit = gatecomp::kit;

namespace {

std::size_t indexOf(const char* symbol) {
    for (std::size_t i = 0; i < ed::kControlCount; ++i) {
        if (std::string(kit::allPluginControls()[i].symbol) == symbol) return i;
    }
    ADD_FAILURE() << "no control " << symbol;
    return 0;
}
const kit::Control& control(const char* symbol) { return kit::allPluginControls()[indexOf(symbol)]; }

// Stands in for the host: it keeps the reported changes in order and counts edits begun minus
// edits ended, so open is back at 0 once each begun edit has been ended.
struct Recorder final : ed::EditorListener {
    struct Change {
        std::size_t index;
        double value;
    };
    std::vector<Change> changes;
    int open = 0;
    void beginEdit(std::size_t) override { ++open; }
    void changeControl(std::size_t index, double value) override { changes.push_back({index, value}); }
    void endEdit(std::size_t) override { --open; }
};

// The texts a paint draws and where (window pixels, through the editor's
// translation and scale); the other drawing is dropped.
class TextRecorder final : public ed::Painter {
public:
    struct Text {
        double x, y;
        std::string s;
        double size;  // in window pixels
        ed::Align align;
        bool bold;
    };
    std::vector<Text> texts;

    // The first text drawn at a point within a rectangle of design units,
    // and the first that starts so.
    std::optional<Text> textIn(const ed::Editor& e, const ed::Rect& r) const {
        for (const Text& t : texts) {
            double dx = 0, dy = 0;
            e.toDesign(t.x, t.y, dx, dy);
            if (r.contains(dx, dy)) return t;
        }
        return std::nullopt;
    }
    std::optional<Text> textStartingWith(const std::string& prefix) const {
        for (const Text& t : texts) {
            if (t.s.starts_with(prefix)) return t;
        }
        return std::nullopt;
    }

    void save() override { saved_.push_back(now_); }
    void restore() override {
        if (!saved_.empty()) {
            now_ = saved_.back();
            saved_.pop_back();
        }
    }
    void translate(double x, double y) override {
        now_.x += x * now_.k;
        now_.y += y * now_.k;
    }
    void scale(double factor) override { now_.k *= factor; }
    void clipRect(double, double, double, double) override {}
    void setColour(const ed::Colour&, double) override {}
    void setLineWidth(double) override {}
    void setDash(double, double) override {}
    void solidLines() override {}
    void roundJoins() override {}
    void paintAll() override {}
    void moveTo(double, double) override {}
    void lineTo(double, double) override {}
    void rect(double, double, double, double) override {}
    void circle(double, double, double) override {}
    void fill() override {}
    void stroke() override {}
    void text(double x, double y, const std::string& s, double size, ed::Align align, bool bold) override {
        texts.push_back({now_.x + x * now_.k, now_.y + y * now_.k, s, size * now_.k, align, bold});
    }

private:
    struct Transform {
        double x = 0, y = 0, k = 1;
    };
    Transform now_;
    std::vector<Transform> saved_;
};

TextRecorder textsOf(const ed::Editor& e) {
    TextRecorder r;
    e.paint(r);
    return r;
}

// Where a text's ink lies in design units, measured as the cairo painter
// draws it (its face, size and alignment).
ed::Rect inkOf(const ed::Editor& e, const TextRecorder::Text& t) {
    static cairo_surface_t* const surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, t.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, t.size);
    cairo_text_extents_t x;
    cairo_text_extents(cr, t.s.c_str(), &x);
    cairo_destroy(cr);
    const double shift = t.align == ed::Align::Left ? 0.0 : t.align == ed::Align::Centre ? -x.x_advance / 2 : -x.x_advance;
    double left = 0, top = 0, right = 0, bottom = 0;
    e.toDesign(t.x + shift + x.x_bearing, t.y + x.y_bearing, left, top);
    e.toDesign(t.x + shift + x.x_bearing + x.width, t.y + x.y_bearing + x.height, right, bottom);
    return ed::Rect{left, top, right - left, bottom - top};
}

bool inside(const ed::Rect& inner, const ed::Rect& outer) {
    constexpr double kSlack = 1e-9;
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.x + inner.w <= outer.x + outer.w + kSlack &&
           inner.y + inner.h <= outer.y + outer.h + kSlack;
}
bool apart(const ed::Rect& a, const ed::Rect& b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}
std::string describe(const ed::Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + " x " + std::to_string(r.h) + ")";
}

// The editor painted into an RGB image of its window's size.
class Image {
public:
    explicit Image(const ed::Editor& e)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(e.width()), static_cast<int>(e.height()))) {
        cairo_t* cr = cairo_create(surface_);
        e.paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
    }
    ~Image() { cairo_surface_destroy(surface_); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // The pixel at a window point, 0xRRGGBB.
    std::uint32_t at(double x, double y) const {
        const unsigned char* row = cairo_image_surface_get_data(surface_) +
                                   static_cast<int>(y) * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const std::uint32_t*>(row)[static_cast<int>(x)] & 0xffffff;
    }
    // The largest difference of a channel from a colour.
    int distance(double x, double y, const ed::Colour& c) const {
        const std::uint32_t px = at(x, y);
        const int rgb[] = {static_cast<int>(px >> 16) & 0xff, static_cast<int>(px >> 8) & 0xff, static_cast<int>(px) & 0xff};
        const double want[] = {c.r, c.g, c.b};
        int d = 0;
        for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(rgb[i] - static_cast<int>(std::lround(want[i] * 255))));
        return d;
    }

private:
    cairo_surface_t* surface_;
};

// The window point of a control's slider at a value.
void sliderPoint(const ed::Editor& e, std::size_t i, double value, double& x, double& y) {
    // The layout works in design units, so the point goes through toWindow before it can serve as
    // a pointer position. Half the height puts it on the slider's middle line.
    const ed::Rect s = e.layout().slider(i);
    e.toWindow(s.x + s.w * ed::positionOf(e.model().control(i), value), s.y + s.h / 2, x, y);
}

}  // namespace

TEST(EditorFormat, ValuesReadAsAMusicianReadsThem) {
    struct Case {
        const char* symbol;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"comp_threshold", -18, "-18.0 dB"}, {"comp_ratio", 4, "4.0:1"},      {"comp_ratio", 20, "20:1"},
        {"comp_release", 120, "120 ms"},     {"comp_attack", 5, "5.00 ms"},   {"detector_attack", 0.5, "500 \xc2\xb5s"},
        {"gate_close", 2500, "2.50 s"},      {"output_gain", 2, "+12.0 dB"},  {"gate_floor", -70, "-70.0 dB"},
        {"key_high_pass", 120, "120 Hz"},    {"key_low_pass", 5000, "5.00 kHz"}, {"mix", 100, "100 %"},
        {"key_listen", 1, "on"},             {"enabled", 0, "off"},           {"make_up", -3, "-3.0 dB"},
        {"gate_detector", 0, "shared"},      {"gate_detector", 1, "peak"},    {"lookahead", 2.5, "2.50 ms"},
        {"lookahead", 10, "10.0 ms"},        {"lookahead", 0.5, "500 \xc2\xb5s"},
    };
    for (const Case& c : cases) EXPECT_EQ(ed::formatValue(control(c.symbol), c.value), c.text) << c.symbol;
}

TEST(EditorFormat, TypedValues) {
    struct Case {
        const char* symbol;
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"comp_threshold", "-24", -24.0},     {"comp_threshold", " -24 dB ", -24.0},
        {"comp_threshold", "-500", -120.0},   {"comp_ratio", "4:1", 4.0},
        {"comp_ratio", "8", 8.0},             {"comp_attack", "0.2 s", 200.0},
        {"detector_attack", "50 us", 0.05},   {"output_gain", "12 dB", 2.0},
        {"output_gain", "3", 3.0},            {"output_gain", "2.4", 2.0},
        {"comp_threshold", "loud", std::nullopt}, {"comp_threshold", "-20 ms", std::nullopt},
        {"comp_threshold", "", std::nullopt}, {"comp_threshold", "nan", std::nullopt},
        {"key_low_pass", "2.5 kHz", 2500.0},  {"key_high_pass", "80 Hz", 80.0},
        {"key_listen", "on", 1.0},            {"enabled", "Off", 0.0},
        {"key_listen", "maybe", std::nullopt},
        {"gate_detector", "shared", 0.0},     {"gate_detector", " Peak ", 1.0},
        {"gate_detector", "fast", std::nullopt}, {"lookahead", "2 ms", 2.0},
        {"lookahead", "800 us", 0.8},         {"lookahead", "25", 10.0},
        {"lookahead", "-1", 0.0},
    };
    for (const Case& c : cases) {
        const auto v = ed::parseValue(control(c.symbol), c.text);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.symbol << " '" << c.text << "'";
        if (v) {
            EXPECT_NEAR(*v, *c.value, 1e-9) << c.symbol << " '" << c.text << "'";
        }
    }
}

TEST(EditorFormat, SliderPositions) {
    for (const kit::Control& c : kit::allPluginControls()) {
        EXPECT_DOUBLE_EQ(ed::positionOf(c, c.min), 0.0) << c.symbol;
        EXPECT_NEAR(ed::positionOf(c, c.max), 1.0, 1e-12) << c.symbol;
        EXPECT_EQ(ed::valueAt(c, -1.0), c.min) << c.symbol;
        if (c.kind == kit::ValueKind::Real) {
            EXPECT_NEAR(ed::positionOf(c, ed::valueAt(c, 0.37)), 0.37, 1e-9) << c.symbol;
        }
    }
    // A logarithmic time: 1 ms lies where equal ratios put it, not near the start.
    const kit::Control& attack = control("comp_attack");
    EXPECT_NEAR(ed::positionOf(attack, 1.0), std::log(1.0 / attack.min) / std::log(attack.max / attack.min), 1e-12);
    EXPECT_GT(ed::positionOf(attack, 1.0), 0.5);
}

TEST(EditorInput, DragFineDragDoubleClickAndTyping) {
    Recorder host;
    ed::Editor e(host);
    e.setSize(ed::kDesignWidth * 1.5, ed::kDesignHeight * 1.5);
    const std::size_t t = indexOf("comp_threshold");
    const ed::Rect s = e.layout().slider(t);
    double x = 0, y = 0;
    sliderPoint(e, t, -18, x, y);

    // A drag across half the slider's width moves the value by half the range.
    ASSERT_TRUE(e.press(x, y, false, 10.0));
    e.motion(x - s.w * 1.5 * 0.5, y, false);
    e.release(x, y);
    EXPECT_NEAR(e.model().value(t), -18 - 60, 0.5);
    ASSERT_FALSE(host.changes.empty());
    EXPECT_EQ(host.changes.back().index, t);
    EXPECT_EQ(host.changes.back().value, e.model().value(t));
    EXPECT_EQ(host.open, 0);

    // With Shift the same drag goes ten times less far.
    const double before = e.model().value(t);
    e.press(x, y, true, 20.0);
    e.motion(x + s.w * 1.5 * 0.5, y, true);
    e.release(x, y);
    EXPECT_NEAR(e.model().value(t), before + 6, 0.5);

    // A drag begun just after another is no double-click.
    e.press(x, y, false, 25.0);
    e.motion(x + 30, y, false);
    e.release(x + 30, y);
    const double dragged = e.model().value(t);
    e.press(x + 30, y, false, 25.1);
    e.release(x + 30, y);
    EXPECT_EQ(e.model().value(t), dragged);

    // A double-click gives the default.
    e.press(x, y, false, 30.0);
    e.release(x, y);
    e.press(x, y, false, 30.2);
    e.release(x, y);
    EXPECT_EQ(e.model().value(t), control("comp_threshold").defaultValue);

    // A click on the value, typing, Enter.
    const ed::Rect b = e.layout().valueBox(t);
    e.toWindow(b.x + 4, b.y + 4, x, y);
    e.press(x, y, false, 40.0);
    ASSERT_TRUE(e.typing());
    for (char c : std::string("-33x")) e.key(ed::Key::Character, c);
    e.key(ed::Key::Backspace, 0);
    e.key(ed::Key::Enter, 0);
    EXPECT_FALSE(e.typing());
    EXPECT_EQ(e.model().value(t), -33.0);
    // Escape drops what was typed; text that is no value changes nothing.
    e.press(x, y, false, 50.0);
    e.key(ed::Key::Character, '0');
    e.key(ed::Key::Escape, 0);
    e.press(x, y, false, 60.0);
    e.key(ed::Key::Character, 'q');
    e.key(ed::Key::Enter, 0);
    EXPECT_EQ(e.model().value(t), -33.0);
    EXPECT_EQ(host.open, 0);
}

// Pointer timing on two sliders: only a second press on the same slider
// within a double-click's time gives the default; slow clicks, clicks on
// different sliders and drags keep the value (a drag moves it).
TEST(EditorInput, DoubleClickTiming) {
    enum class Act { Click, Drag, PressMoveRelease };
    struct Step {
        Act act;
        int slider;  // 0: the compressor threshold, 1: the gate threshold
        double seconds;
    };
    enum class Ends { Kept, Default, Moved };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Ends first, second;
    };
    const Case cases[] = {
        {"one click", {{Act::Click, 0, 1.0}}, Ends::Kept, Ends::Kept},
        {"two slow clicks, 0.6 s apart", {{Act::Click, 0, 1.0}, {Act::Click, 0, 1.6}}, Ends::Kept, Ends::Kept},
        {"two slow clicks, 3 s apart", {{Act::Click, 0, 1.0}, {Act::Click, 0, 4.0}}, Ends::Kept, Ends::Kept},
        {"three slow clicks", {{Act::Click, 0, 1.0}, {Act::Click, 0, 1.7}, {Act::Click, 0, 2.4}}, Ends::Kept,
         Ends::Kept},
        {"a fast double-click", {{Act::Click, 0, 1.0}, {Act::Click, 0, 1.15}}, Ends::Default, Ends::Kept},
        {"a double-click 0.3 s apart", {{Act::Click, 0, 1.0}, {Act::Click, 0, 1.3}}, Ends::Default, Ends::Kept},
        {"a slow click, then a fast double-click",
         {{Act::Click, 0, 1.0}, {Act::Click, 0, 2.0}, {Act::Click, 0, 2.15}},
         Ends::Default,
         Ends::Kept},
        {"a fast double-click whose second press moves",
         {{Act::Click, 0, 1.0}, {Act::PressMoveRelease, 0, 1.15}},
         Ends::Default,
         Ends::Kept},
        {"a drag, then a click at once", {{Act::Drag, 0, 1.0}, {Act::Click, 0, 1.15}}, Ends::Moved, Ends::Kept},
        {"a click, then a slow drag", {{Act::Click, 0, 1.0}, {Act::Drag, 0, 2.0}}, Ends::Moved, Ends::Kept},
        {"a drag, then a fast double-click",
         {{Act::Drag, 0, 1.0}, {Act::Click, 0, 1.1}, {Act::Click, 0, 1.2}},
         Ends::Default,
         Ends::Kept},
        {"fast clicks on two sliders", {{Act::Click, 0, 1.0}, {Act::Click, 1, 1.15}}, Ends::Kept, Ends::Kept},
        {"fast clicks on one slider, another, the first",
         {{Act::Click, 0, 1.0}, {Act::Click, 1, 1.1}, {Act::Click, 0, 1.2}},
         Ends::Kept,
         Ends::Kept},
        {"a click on one slider, then a fast double-click on another",
         {{Act::Click, 0, 1.0}, {Act::Click, 1, 1.1}, {Act::Click, 1, 1.2}},
         Ends::Kept,
         Ends::Default},
    };
    const std::size_t sliders[] = {indexOf("comp_threshold"), indexOf("gate_threshold")};
    const double start[] = {-40.0, -80.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder host;
        ed::Editor e(host);
        e.setSize(ed::kDesignWidth * 1.25, ed::kDesignHeight * 1.25);
        for (int k = 0; k < 2; ++k) {
            e.model().setValue(sliders[k], start[k]);
            ASSERT_NE(start[k], e.model().control(sliders[k]).defaultValue);
        }
        for (const Step& s : c.steps) {
            const std::size_t i = sliders[s.slider];
            double x = 0, y = 0;
            sliderPoint(e, i, e.model().value(i), x, y);
            ASSERT_TRUE(e.press(x, y, false, s.seconds));
            const double dx = s.act == Act::Click ? 0.0 : 40.0;
            if (s.act != Act::Click) e.motion(x + dx, y, false);
            e.release(x + dx, y);
        }
        const Ends ends[] = {c.first, c.second};
        for (int k = 0; k < 2; ++k) {
            const std::size_t i = sliders[k];
            const double value = e.model().value(i), fallback = e.model().control(i).defaultValue;
            switch (ends[k]) {
                case Ends::Kept: EXPECT_EQ(value, start[k]) << "slider " << k; break;
                case Ends::Default: EXPECT_EQ(value, fallback) << "slider " << k; break;
                case Ends::Moved:
                    EXPECT_GT(value, start[k]) << "slider " << k;
                    EXPECT_NE(value, fallback) << "slider " << k;
                    break;
            }
            // The host hears of every change, and of none where nothing changed.
            const auto last = std::find_if(host.changes.rbegin(), host.changes.rend(),
                                           [&](const Recorder::Change& ch) { return ch.index == i; });
            if (ends[k] == Ends::Kept) {
                EXPECT_TRUE(last == host.changes.rend()) << "slider " << k << " told the host of a change";
            } else if (last == host.changes.rend()) {
                ADD_FAILURE() << "slider " << k << " did not tell the host";
            } else {
                EXPECT_EQ(last->value, value) << "slider " << k;
            }
        }
        EXPECT_EQ(host.open, 0);
    }
}

TEST(EditorLayout, EveryControlHasARowInItsGroupInsideTheDesign) {
    const ed::Layout l;
    for (std::size_t i = 0; i < ed::kControlCount; ++i) {
        const kit::Control& c = kit::allPluginControls()[i];
        const ed::Rect r = l.row(i);
        EXPECT_NE(c.group, kit::ControlGroup::None) << c.symbol;
        EXPECT_TRUE(r.x >= l.controls.x && r.x + r.w <= l.controls.x + l.controls.w + 1e-9) << c.symbol;
        EXPECT_TRUE(r.y >= l.controls.y && r.y + r.h <= l.controls.y + l.controls.h + 1e-9) << c.symbol;
        // Slider (or switch) and value box inside the row, apart.
        const ed::Rect s = l.slider(i), b = l.valueBox(i);
        EXPECT_LE(s.x + s.w, b.x) << c.symbol;
        EXPECT_LE(b.x + b.w, r.x + r.w + 1e-9) << c.symbol;
        // An enumeration's choices, one part each, tile its switch in order.
        if (c.kind == kit::ValueKind::Enumeration) {
            double x = s.x;
            for (std::size_t k = 0; k < c.choices.size(); ++k) {
                const ed::Rect part = l.choice(i, k);
                EXPECT_DOUBLE_EQ(part.x, x) << c.symbol << " choice " << k;
                EXPECT_EQ(part.y, s.y) << c.symbol;
                EXPECT_EQ(part.h, s.h) << c.symbol;
                EXPECT_GT(part.w, 0.0) << c.symbol;
                x += part.w;
            }
            EXPECT_NEAR(x, s.x + s.w, 1e-9) << c.symbol;
        }
        // The group's heading lies above the row, in its column.
        const ed::Rect h = l.groupHeading(c.group);
        EXPECT_EQ(h.x, r.x) << c.symbol;
        EXPECT_LE(h.y + h.h, r.y + 1e-9) << c.symbol;
        for (std::size_t j = 0; j < i; ++j) {
            const ed::Rect o = l.row(j);
            const bool apart = o.x + o.w <= r.x || r.x + r.w <= o.x || o.y + o.h <= r.y || r.y + r.h <= o.y;
            EXPECT_TRUE(apart) << c.symbol << " overlaps " << kit::allPluginControls()[j].symbol;
        }
    }
}

// The parts of the editor inside the design and apart from each other; the
// meter bars inside the meters, apart.
TEST(EditorLayout, ThePartsLieInsideTheDesignApart) {
    const ed::Layout l;
    const ed::Rect design{0, 0, ed::kDesignWidth, ed::kDesignHeight};
    struct Part {
        std::string name;
        ed::Rect r;
        const ed::Rect* within;
    };
    std::vector<Part> parts = {{"header", l.header, &design}, {"plot", l.plot, &design},
                               {"meters", l.meters, &design}, {"history", l.history, &design},
                               {"controls", l.controls, &design}, {"key listen", l.listen, &l.header},
                               {"bypass", l.bypass, &l.header}, {"preset bar", l.preset, &l.header},
                               {"meter scale", l.meterScale(), &l.meters}};
    for (std::size_t b = 0; b < ed::Layout::kMeterBars; ++b) {
        parts.push_back({"meter bar " + std::to_string(b), l.meterBar(b), &l.meters});
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(inside(parts[i].r, *parts[i].within)) << parts[i].name << " " << describe(parts[i].r);
        for (std::size_t j = 0; j < i; ++j) {
            // The header holds its switches and the meters their bars.
            if (parts[i].within == &parts[j].r || parts[j].within == &parts[i].r) continue;
            if (parts[i].within == &design && parts[j].within != &design) continue;
            if (parts[j].within == &design && parts[i].within != &design) continue;
            EXPECT_TRUE(apart(parts[i].r, parts[j].r)) << parts[i].name << " overlaps " << parts[j].name;
        }
    }
}

// Every text the editor draws fits its place and touches no other: the
// controls at the values with the longest texts, the meters at readings as
// long as they come, at the design size and the smallest.
TEST(EditorLayout, TextsFitTheirPlacesApart) {
    Recorder host;
    struct Meters {
        float input, envelope, gain, gateLevel;
    };
    const Meters meters[] = {{-119.9f, -119.9f, -119.9f, -119.9f}, {-99.9f, -99.9f, -99.9f, -99.9f},
                             {-99.9f, -10.0f, -88.8f, -99.9f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    // The values of every control whose texts are longest: its ends, its
    // default, its choices and a spread of slider positions.
    std::vector<std::vector<double>> values(ed::kControlCount);
    for (std::size_t i = 0; i < ed::kControlCount; ++i) {
        const kit::Control& c = kit::allPluginControls()[i];
        values[i] = {c.min, c.max, c.defaultValue};
        for (const kit::Choice& choice : c.choices) values[i].push_back(choice.value);
        for (double f = 0.05; f < 1.0; f += 0.1) values[i].push_back(ed::valueAt(c, f));
    }
    std::size_t widest = 0;
    for (const auto& v : values) widest = std::max(widest, v.size());
    for (const double zoom : {1.0, ed::kMinZoom}) {
        for (std::size_t n = 0; n < widest; ++n) {
            ed::Editor e(host);
            e.setSize(ed::kDesignWidth * zoom, ed::kDesignHeight * zoom);
            for (std::size_t i = 0; i < ed::kControlCount; ++i) e.model().setValue(i, values[i][n % values[i].size()]);
            const Meters& m = meters[n % std::size(meters)];
            e.model().setMeters(m.input, m.envelope, m.gain, m.gateLevel);
            const TextRecorder t = textsOf(e);
            std::vector<ed::Rect> ink;
            for (const auto& text : t.texts) ink.push_back(inkOf(e, text));
            const ed::Layout& l = e.layout();
            for (std::size_t a = 0; a < ink.size(); ++a) {
                const std::string where = "'" + t.texts[a].s + "' " + describe(ink[a]) + " at zoom " + std::to_string(zoom);
                EXPECT_TRUE(inside(ink[a], ed::Rect{0, 0, ed::kDesignWidth, ed::kDesignHeight})) << where;
                for (std::size_t b = 0; b < a; ++b) {
                    EXPECT_TRUE(apart(ink[a], ink[b])) << where << " touches '" << t.texts[b].s << "' " << describe(ink[b]);
                }
                // The meters' texts stay in their column.
                if (ink[a].x >= l.meters.x && ink[a].x < l.meters.x + l.meters.w && ink[a].y >= l.meters.y &&
                    ink[a].y < l.meters.y + l.meters.h) {
                    EXPECT_LE(ink[a].x + ink[a].w, l.meters.x + l.meters.w) << where;
                }
            }
            // A control's label lies left of its slider, its value inside its
            // value box, each choice's name inside its part.
            for (std::size_t i = 0; i < ed::kControlCount; ++i) {
                const kit::Control& c = e.model().control(i);
                const ed::Rect row = l.row(i), slider = l.slider(i), box = l.valueBox(i);
                const auto label = t.textIn(e, ed::Rect{row.x, row.y, slider.x - row.x, row.h});
                ASSERT_TRUE(label) << c.symbol;
                EXPECT_LE(inkOf(e, *label).x + inkOf(e, *label).w, slider.x - 2) << c.symbol << " '" << label->s << "'";
                const auto value = t.textIn(e, box);
                ASSERT_TRUE(value) << c.symbol;
                EXPECT_TRUE(inside(inkOf(e, *value), box)) << c.symbol << " '" << value->s << "'";
                for (std::size_t k = 0; k < c.choices.size(); ++k) {
                    const auto name = t.textIn(e, l.choice(i, k));
                    ASSERT_TRUE(name) << c.symbol << " choice " << k;
                    EXPECT_TRUE(inside(inkOf(e, *name), l.choice(i, k))) << c.symbol << " '" << name->s << "'";
                }
            }
        }
    }
}

TEST(EditorInput, SwitchesFlipOnAClick) {
    Recorder host;
    ed::Editor e(host);
    const auto click = [&](const ed::Rect& r, double seconds) {
        double x = 0, y = 0;
        e.toWindow(r.x + r.w / 2, r.y + r.h / 2, x, y);
        EXPECT_TRUE(e.press(x, y, false, seconds));
        e.release(x, y);
    };
    // A toggle row's switch, twice: on, then off again (no double-click reset).
    const std::size_t hp = indexOf("key_high_pass_on");
    click(e.layout().slider(hp), 1.0);
    EXPECT_EQ(e.model().value(hp), 1.0);
    ASSERT_FALSE(host.changes.empty());
    EXPECT_EQ(host.changes.back().index, hp);
    click(e.layout().slider(hp), 1.1);
    EXPECT_EQ(e.model().value(hp), 0.0);
    // The header's key listen and bypass.
    click(e.layout().listen, 2.0);
    EXPECT_EQ(e.model().value(indexOf("key_listen")), 1.0);
    click(e.layout().bypass, 3.0);
    EXPECT_EQ(e.model().value(indexOf("enabled")), 0.0);
    EXPECT_EQ(host.changes.back().index, indexOf("enabled"));
    click(e.layout().bypass, 4.0);
    EXPECT_EQ(e.model().value(indexOf("enabled")), 1.0);
    // A click on one of a choice's parts takes that choice, also when it is
    // taken already; the part taken is lit.
    const std::size_t detector = indexOf("gate_detector");
    const kit::Control& dc = e.model().control(detector);
    e.setSize(ed::kDesignWidth, ed::kDesignHeight);
    const auto lit = [&](std::size_t k) {
        const Image image(e);
        const ed::Rect part = e.layout().choice(detector, k);
        double x = 0, y = 0;
        e.toWindow(part.x + 4, part.y + 3, x, y);
        return image.distance(x, y, ed::kSlider) < 10;
    };
    const double steps[] = {0.0, 0.0, 1.0, 1.0, 0.0};
    double seconds = 5.0;
    for (const double want : steps) {
        std::size_t k = 0;
        while (dc.choices[k].value != want) ++k;
        host.changes.clear();
        const double before = e.model().value(detector);
        click(e.layout().choice(detector, k), seconds += 1.0);
        EXPECT_EQ(e.model().value(detector), want);
        EXPECT_EQ(host.changes.size(), before == want ? 0u : 1u) << "choice " << dc.choices[k].label;
        for (std::size_t other = 0; other < dc.choices.size(); ++other) {
            EXPECT_EQ(lit(other), other == k) << "choice " << dc.choices[other].label << " with " << dc.choices[k].label << " taken";
        }
    }
    EXPECT_EQ(host.open, 0);
}

// Then the gate level, after every control.
TEST(EditorModel, ParametersAreTheLibraryControlsTheMetersThenTheRichControls) {
    for (std::size_t i = 0; i < ed::kControlCount; ++i) {
        const std::size_t p = ed::parameterOf(i);
        EXPECT_EQ(ed::controlOfParameter(p), i);
        EXPECT_EQ(ed::meterOfParameter(p), ed::kMeterCount);
        EXPECT_EQ(p, i < kit::kPluginControlCount ? i : i + kit::kMeterCount);
    }
    for (std::size_t m = 0; m < kit::kMeterCount; ++m) {
        EXPECT_EQ(ed::meterOfParameter(kit::kPluginControlCount + m), m);
        EXPECT_EQ(ed::controlOfParameter(kit::kPluginControlCount + m), ed::kControlCount);
    }
    // The meters as the editor reads them, each from its parameter and back,
    // with the kit's symbol and rest.
    struct Meter {
        std::size_t meter;
        std::size_t parameter;
        const char* symbol;
        float rest;
    };
    const std::size_t afterEveryControl = ed::kControlCount + kit::kMeterCount;
    const Meter meters[] = {{0, kit::kPluginControlCount, "input_peak", -240.0f},
                            {1, kit::kPluginControlCount + 1, "envelope_peak", -240.0f},
                            {2, kit::kPluginControlCount + 2, "gain", 0.0f},
                            {ed::kGateLevelMeter, afterEveryControl, "gate_level", -240.0f}};
    ASSERT_EQ(std::size(meters), ed::kMeterCount);
    for (const Meter& m : meters) {
        EXPECT_EQ(ed::parameterOfMeter(m.meter), m.parameter) << m.symbol;
        EXPECT_EQ(ed::meterOfParameter(m.parameter), m.meter) << m.symbol;
        EXPECT_EQ(ed::controlOfParameter(m.parameter), ed::kControlCount) << m.symbol;
        EXPECT_STREQ(ed::meterInfo(m.meter).symbol, m.symbol);
        EXPECT_EQ(ed::meterRests()[m.meter], m.rest) << m.symbol;
    }
    EXPECT_EQ(ed::kGateLevelParameter, afterEveryControl);
    EXPECT_EQ(ed::controlOfParameter(afterEveryControl + 1), ed::kControlCount);
    EXPECT_EQ(ed::meterOfParameter(afterEveryControl + 1), ed::kMeterCount);
}

TEST(EditorInput, PresetsSetEveryControl) {
    Recorder host;
    ed::Editor e(host);
    double x = 0, y = 0;
    const ed::Rect p = e.layout().preset;
    // Five units in from the right end of the preset box, a press steps forward: the first selects
    // preset 0, the second preset 1.
    e.toWindow(p.x + p.w - 5, p.y + p.h / 2, x, y);
    ASSERT_TRUE(e.press(x, y, false, 1.0));
    EXPECT_EQ(e.model().preset(), 0);
    EXPECT_FALSE(host.changes.empty());
    e.press(x, y, false, 2.0);
    EXPECT_EQ(e.model().preset(), 1);
}

// A preset's control values, and a host setting values as it carries
// them: floats, one control after another.
std::array<double, ed::kControlCount> presetValuesOf(std::size_t preset) {
    std::array<double, ed::kControlCount> v{};
    ed::presetValues(preset, v);
    return v;
}
void sendAsHost(ed::EditorModel& m, const std::array<double, ed::kControlCount>& values) {
    for (std::size_t i = 0; i < ed::kControlCount; ++i) m.setValue(i, static_cast<float>(values[i]));
}

TEST(EditorPresets, HostValuesNameThePresetTheyAllEqual) {
    ASSERT_GE(ed::presetCount(), 2u);
    const ed::EditorModel defaults;
    EXPECT_EQ(defaults.preset(), -1) << "the defaults are no preset";
    for (std::size_t p = 0; p < ed::presetCount(); ++p) {
        const std::string label = ed::presetLabel(p);
        // Loaded over another preset, a control at a time.
        ed::EditorModel m;
        sendAsHost(m, presetValuesOf((p + ed::presetCount() - 1) % ed::presetCount()));
        sendAsHost(m, presetValuesOf(p));
        ASSERT_EQ(m.preset(), static_cast<int>(p)) << label;
        // Any one control away from the preset un-names it; back, it is named again.
        for (std::size_t i = 0; i < ed::kControlCount; ++i) {
            const kit::Control& c = m.control(i);
            const double v = m.value(i);
            m.setValue(i, static_cast<float>(v) == static_cast<float>(c.max) ? c.min : c.max);
            EXPECT_EQ(m.preset(), -1) << label << ", " << c.symbol << " moved away";
            m.setValue(i, static_cast<float>(v));
            EXPECT_EQ(m.preset(), static_cast<int>(p)) << label << ", " << c.symbol << " moved back";
        }
    }
}

// Host values are floats limited to the controls' ranges: a value names the
// preset when it equals the preset's as a float, whatever its double.
TEST(EditorPresets, ValuesCompareAsTheHostCarriesThem) {
    struct Case {
        const char* what;
        const char* symbol;
        double (*value)(double preset);
        bool named;
    };
    const Case cases[] = {
        {"the preset's value", "comp_threshold", [](double v) { return v; }, true},
        {"a double that rounds to the preset's float", "comp_threshold", [](double v) { return v * (1 + 1e-12); }, true},
        {"the next float", "comp_threshold",
         [](double v) { return static_cast<double>(std::nextafter(static_cast<float>(v), 0.0f)); }, false},
        {"a tenth of a dB off", "comp_threshold", [](double v) { return v + 0.1; }, false},
        {"below the range, limited to the preset's minimum", "key_listen", [](double) { return -1.0; }, true},
        {"the other end of the range", "key_listen", [](double) { return 1.0; }, false},
    };
    for (const Case& c : cases) {
        ed::EditorModel m;
        const auto values = presetValuesOf(0);
        sendAsHost(m, values);
        const std::size_t i = indexOf(c.symbol);
        m.setValue(i, c.value(values[i]));
        EXPECT_EQ(m.preset(), c.named ? 0 : -1) << c.what;
    }
}

// The text between the preset bar's arrows.
std::string presetBarName(const ed::Editor& e) {
    const ed::Rect bar = e.layout().preset;
    const auto name = textsOf(e).textIn(e, ed::Rect{bar.x + 30, bar.y, bar.w - 60, bar.h});
    return name ? name->s : std::string("(nothing)");
}

TEST(EditorPresets, TheBarNamesThePresetTheHostLoaded) {
    ASSERT_GE(ed::presetCount(), 5u);
    Recorder host;
    ed::Editor e(host);
    e.setSize(ed::kDesignWidth, ed::kDesignHeight);
    const ed::Rect bar = e.layout().preset;
    const auto barName = [&] { return presetBarName(e); };
    const auto stepForward = [&](double seconds) {
        double x = 0, y = 0;
        e.toWindow(bar.x + bar.w - 5, bar.y + bar.h / 2, x, y);
        e.press(x, y, false, seconds);
        e.release(x, y);
    };
    EXPECT_EQ(barName(), "Presets");
    sendAsHost(e.model(), presetValuesOf(2));
    EXPECT_EQ(barName(), ed::presetLabel(2));
    // The stepper goes on from the preset the host loaded, and names the next.
    stepForward(1.0);
    EXPECT_EQ(barName(), ed::presetLabel(3));
    EXPECT_EQ(e.model().value(indexOf("comp_threshold")), presetValuesOf(3)[indexOf("comp_threshold")]);
    // The host echoing the stepper's values keeps the name; the host moving
    // one control away drops it.
    sendAsHost(e.model(), presetValuesOf(3));
    EXPECT_EQ(barName(), ed::presetLabel(3));
    e.model().setValue(indexOf("gate_threshold"), -33.0f);
    EXPECT_EQ(barName(), "Presets");
    // A host's program names its preset ahead of its values; one that is no
    // preset leaves the name to the values.
    struct Program {
        int index;
        bool valuesOfPreset1;
        std::string name;
    };
    const Program programs[] = {{4, false, ed::presetLabel(4)},
                                {-1, false, "Presets"},
                                {static_cast<int>(ed::presetCount()), false, "Presets"},
                                {-1, true, ed::presetLabel(1)},
                                {-5, true, ed::presetLabel(1)}};
    for (const Program& p : programs) {
        ed::Editor fresh(host);
        fresh.setSize(ed::kDesignWidth, ed::kDesignHeight);
        if (p.valuesOfPreset1) sendAsHost(fresh.model(), presetValuesOf(1));
        fresh.model().setPreset(p.index);
        EXPECT_EQ(presetBarName(fresh), p.name) << "program " << p.index;
    }
}

TEST(EditorModel, MetersAndGateState) {
    ed::EditorModel m;
    m.setMeters(NAN, INFINITY, NAN, NAN);
    EXPECT_TRUE(std::isfinite(m.meters().inputDb));
    EXPECT_TRUE(std::isfinite(m.meters().envelopeDb));
    EXPECT_TRUE(std::isfinite(m.meters().gainDb));
    EXPECT_TRUE(std::isfinite(m.meters().gateLevelDb));
    m.setMeters(-80, -80, -70, -80);  // below the gate threshold, at the floor
    EXPECT_EQ(m.gateState(), ed::GateState::Closed);
    m.setMeters(-60, -60, -30, -45);  // the peak over the threshold, the envelope still low
    EXPECT_EQ(m.gateState(), ed::GateState::Opening);
    m.setMeters(-10, -10, -6, -10);  // the compressor's part only
    EXPECT_EQ(m.gateState(), ed::GateState::Open);
    EXPECT_NEAR(m.meters().outputDb, -16, 1e-4);
    m.setMeters(-60, -60, -40, -60);
    EXPECT_EQ(m.gateState(), ed::GateState::Closing);
    // The history takes a frame per 20 ms and fills missed frames.
    EXPECT_TRUE(m.tick(100.0));
    EXPECT_FALSE(m.tick(100.01));
    EXPECT_TRUE(m.tick(100.1));
    EXPECT_EQ(m.history().size(), 6u);
}

// Between open and closed, the gate level says which way the gate goes: at
// or above the threshold it opens, below the close level it closes; inside
// the hysteresis band the gate keeps its way, which its gain shows. At the
// defaults the threshold is -50 dB and the floor -70 dB; at an envelope of
// -80 dB the whole gain is the gate's.
TEST(EditorModel, TheGateLevelSaysWhichWayTheGateGoes) {
    struct Case {
        const char* what;
        double hysteresisDb;
        float beforeGainDb;  // the reading before
        float gainDb;        // the reading
        float gateLevelDb;
        ed::GateState state;
    };
    using S = ed::GateState;
    const Case cases[] = {
        {"at the threshold, the gain falling", 3, -30, -40, -50.0f, S::Opening},
        {"over the threshold, the gain falling", 3, -30, -40, -45, S::Opening},
        {"below the close level, the gain rising", 3, -40, -30, -60, S::Closing},
        {"just below the close level", 3, -40, -30, -53.01f, S::Closing},
        {"at the close level, the gain rising", 3, -40, -30, -53, S::Opening},
        {"in the band, the gain rising", 3, -40, -30, -51.5f, S::Opening},
        {"in the band, the gain falling", 3, -30, -40, -51.5f, S::Closing},
        {"no band: just below the threshold", 0, -40, -30, -50.01f, S::Closing},
        {"no band: at the threshold", 0, -30, -40, -50, S::Opening},
        {"held open below the close level", 3, 0, 0, -80, S::Open},
        {"at the floor over the threshold", 3, -70, -70, -10, S::Closed},
        {"the peak detector over the threshold, the envelope at the floor", 3, -40, -30, -20, S::Opening},
    };
    for (const Case& c : cases) {
        ed::EditorModel m;
        m.setValue(indexOf("gate_hysteresis"), c.hysteresisDb);
        m.setMeters(-80, -80, c.beforeGainDb, -80);
        m.setMeters(-80, -80, c.gainDb, c.gateLevelDb);
        EXPECT_EQ(m.gateState(), c.state) << c.what << ": " << ed::gateStateName(m.gateState());
        EXPECT_EQ(m.meters().gateLevelDb, c.gateLevelDb) << c.what;
    }
}

// The line under the meters reads the gate's own gain (the GATE bar's),
// not the gain of the compressor and the gate together. At the defaults
// (-18 dB threshold, 4:1, 6 dB knee) the compressor takes 6 dB at an
// envelope of -10 dB and 9 dB at -6 dB.
TEST(EditorPaint, TheGateLineShowsTheGatesGain) {
    struct Case {
        float before;    // the gain (dB) of the reading before, at an envelope of -80 dB
        float envelope;  // the reading: envelope, total gain and gate level (dB)
        float gain;
        float gateLevel;
        const char* state;
        const char* gateLine;
    };
    const Case cases[] = {
        {-70, -10, -20, -10, "opening", "gate gain -14.0 dB"},
        {-70, -6, -30, -6, "opening", "gate gain -21.0 dB"},
        {-70, -10, -6, -10, "open", "gate gain 0.0 dB"},
        // The note has ended: the peak detector has fallen, the envelope not yet.
        {0, -10, -40, -60, "closing", "gate gain -34.0 dB"},
    };
    Recorder host;
    for (const Case& c : cases) {
        ed::Editor e(host);
        e.model().setMeters(-80, -80, c.before, -80);
        e.model().setMeters(c.envelope, c.envelope, c.gain, c.gateLevel);
        const TextRecorder t = textsOf(e);
        const ed::Rect& r = e.layout().meters;
        const auto state = t.textIn(e, ed::Rect{r.x + 20, r.y + r.h - 30, r.w - 20, 12});  // after "gate:"
        ASSERT_TRUE(state);
        EXPECT_EQ(state->s, c.state) << c.gateLine;
        const auto line = t.textStartingWith("gate gain");
        ASSERT_TRUE(line) << "no gate gain under the meters";
        EXPECT_EQ(line->s, c.gateLine) << "total gain " << c.gain << " dB";
    }
}

// The live point on the transfer plot lies at the level the gate decides on
// (with the peak detector not the envelope), lifted or lowered by the gain
// applied now and the output gain.
TEST(EditorPaint, TheLivePointIsAtTheGateLevel) {
    struct Case {
        const char* what;
        float envelopeDb, gainDb, gateLevelDb;
        double outputSteps;
        double pointInDb, pointOutDb;  // where the point lies
    };
    const Case cases[] = {
        {"the shared detector", -40, 0, -40, 0, -40, -40},
        {"the peak over the envelope", -60, 0, -30, 0, -30, -30},
        {"the peak under the envelope", -30, 0, -60, 0, -60, -60},
        {"through the gate's gain", -70, -20, -40, 0, -40, -60},
        {"through the output gain", -60, 0, -48, 2, -48, -48 + 2 * kit::kDbPerOutputStep},
    };
    Recorder host;
    for (const Case& c : cases) {
        ed::Editor e(host);
        e.setSize(ed::kDesignWidth, ed::kDesignHeight);
        e.model().setValue(indexOf("output_gain"), c.outputSteps);
        e.model().setMeters(c.envelopeDb, c.envelopeDb, c.gainDb, c.gateLevelDb);
        const Image image(e);
        const ed::Layout& l = e.layout();
        EXPECT_LT(image.distance(l.plotX(c.pointInDb), l.plotY(c.pointOutDb), ed::kText), 30) << c.what << ": no point";
        if (c.envelopeDb != c.gateLevelDb) {
            const double envelopeOutDb = c.envelopeDb + c.gainDb + c.outputSteps * kit::kDbPerOutputStep;
            EXPECT_GT(image.distance(l.plotX(c.envelopeDb), l.plotY(envelopeOutDb), ed::kText), 60)
                << c.what << ": a point at the envelope";
        }
    }
}

// The gate level's bar, labelled, filled up to the level, with its reading,
// and the gate's threshold across it, reaching past its edges; with
// hysteresis, the close level too.
TEST(EditorPaint, TheGateLevelBar) {
    Recorder host;
    ed::Editor probe(host);
    const ed::Layout& l = probe.layout();
    // The bar under the label "LVL".
    std::size_t bar = ed::Layout::kMeterBars;
    const TextRecorder labels = textsOf(probe);
    for (std::size_t b = 0; b < ed::Layout::kMeterBars; ++b) {
        const ed::Rect r = l.meterBar(b);
        const auto label = labels.textIn(probe, ed::Rect{r.x, l.meters.y, r.w, r.y - l.meters.y});
        if (label && label->s == "LVL") bar = b;
    }
    ASSERT_EQ(bar, ed::Layout::kGateLevelBar) << "the gate level's bar is not labelled LVL";
    const ed::Rect r = l.meterBar(bar);
    struct Case {
        float gateLevelDb;
        double thresholdDb, hysteresisDb;
        const char* reading;
    };
    const Case cases[] = {{-30, -50, 0, "-30.0"}, {-70, -40, 0, "-70.0"}, {-45, -60, 10, "-45.0"},
                          {-240, -50, 3, "-inf"}, {-5, -24, 12, "-5.0"}};
    for (const Case& c : cases) {
        ed::Editor e(host);
        e.setSize(ed::kDesignWidth, ed::kDesignHeight);
        e.model().setValue(indexOf("gate_threshold"), c.thresholdDb);
        e.model().setValue(indexOf("gate_hysteresis"), c.hysteresisDb);
        // The envelope and the input elsewhere, so that only the gate level fills this bar.
        e.model().setMeters(-90, -90, 0, c.gateLevelDb);
        const Image image(e);
        const double centre = r.x + r.w / 2;
        const auto colourAt = [&](double db, const ed::Colour& colour) {
            return image.distance(centre - 4, l.meterY(db), colour) < 12;
        };
        // Filled below the level (between the scale's lines), not above it.
        if (c.gateLevelDb > ed::kPlotMinDb) {
            EXPECT_TRUE(colourAt(c.gateLevelDb - 3, ed::kGateLevel)) << c.gateLevelDb << " dB: not filled below";
        }
        EXPECT_TRUE(colourAt(std::max<double>(c.gateLevelDb, ed::kPlotMinDb) + 3, ed::kBackground))
            << c.gateLevelDb << " dB: filled above";
        // A mark at a level just left of the bar and just right of it: the
        // threshold, the close level with hysteresis, nothing between.
        const auto marked = [&](double db) {
            int left = 255, right = 255;
            for (int dy = -1; dy <= 1; ++dy) {
                left = std::min(left, image.distance(r.x - 1.5, l.meterY(db) + dy, ed::kGateMark));
                right = std::min(right, image.distance(r.x + r.w + 1.5, l.meterY(db) + dy, ed::kGateMark));
            }
            return left < 60 && right < 60;
        };
        EXPECT_TRUE(marked(c.thresholdDb)) << "no threshold at " << c.thresholdDb;
        EXPECT_EQ(marked(c.thresholdDb - c.hysteresisDb / 2), c.hysteresisDb == 0) << "a mark inside the band";
        EXPECT_FALSE(marked(c.thresholdDb - c.hysteresisDb - 5)) << "a mark below the close level";
        if (c.hysteresisDb > 0) {
            EXPECT_TRUE(marked(c.thresholdDb - c.hysteresisDb)) << "no close level at " << c.thresholdDb - c.hysteresisDb;
        }
        const auto reading = textsOf(e).textIn(e, ed::Rect{r.x - 2, r.y + r.h, r.w + 4, 14});
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->s, c.reading);
    }
}

// The meters' scale: a tick and a label every 12 dB from 0 to -96 dB, at the
// height the bars give the level.
TEST(EditorPaint, TheMeterScale) {
    Recorder host;
    ed::Editor e(host);
    e.setSize(ed::kDesignWidth, ed::kDesignHeight);
    const Image image(e);
    const TextRecorder texts = textsOf(e);
    const ed::Layout& l = e.layout();
    const ed::Rect scale = l.meterScale();
    const double tickX = scale.x + scale.w - 2;
    // Ink: the dim text's colour, a one-unit line half on each row.
    const auto inked = [&](double x, double y) { return image.distance(x, y, ed::kBackground) > 25; };
    for (const int db : {0, -12, -24, -36, -48, -60, -72, -84, -96}) {
        const double y = l.meterY(db);
        EXPECT_TRUE(inked(tickX, y)) << "no tick at " << db << " dB";
        if (db > -96) {
            EXPECT_FALSE(inked(tickX, l.meterY(db - 6))) << "a tick between " << db << " and " << db - 12 << " dB";
        }
        const auto label = texts.textIn(e, ed::Rect{scale.x, y - 6, scale.w, 12});
        ASSERT_TRUE(label) << "no label at " << db << " dB";
        EXPECT_EQ(label->s, std::to_string(db));
        // The label's ink lies left of the tick, within a few units of the level.
        bool ink = false;
        for (double x = scale.x; x < tickX - 4; x += 1) {
            for (double dy = -6; dy <= 1; dy += 1) ink = ink || inked(x, y + dy);
        }
        EXPECT_TRUE(ink) << "label " << db << " not drawn";
    }
    // The bars sit right of the scale, the top of a level where the scale has it.
    EXPECT_GE(l.meterBar(0).x, scale.x + scale.w);
    EXPECT_DOUBLE_EQ(l.meterY(ed::kPlotMaxDb), l.meterBar(0).y);
    EXPECT_DOUBLE_EQ(l.meterY(ed::kPlotMinDb), l.meterBar(0).y + l.meterBar(0).h);
}

// A value box shows the kit's text, "µ" and all, and takes typed text
// through the kit.
TEST(EditorPaint, ValueBoxesShowAndTakeTheKitsText) {
    Recorder host;
    ed::Editor e(host);
    e.setSize(ed::kDesignWidth, ed::kDesignHeight);
    struct Case {
        const char* symbol;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"detector_attack", "50 us", "50 \xc2\xb5s"}, {"gate_hold", "off", "off"}, {"comp_ratio", "8:1", "8.0:1"},
                          {"gate_detector", "shared", "shared"}, {"lookahead", "0.5", "500 \xc2\xb5s"},
                          {"gate_detector", "PEAK", "peak"}, {"lookahead", "3 ms", "3.00 ms"}};
    for (const Case& c : cases) {
        const std::size_t i = indexOf(c.symbol);
        const ed::Rect b = e.layout().valueBox(i);
        double x = 0, y = 0;
        e.toWindow(b.x + 4, b.y + 4, x, y);
        e.press(x, y, false, 1.0);
        for (const char ch : std::string(c.typed)) e.key(ed::Key::Character, ch);
        e.key(ed::Key::Enter, 0);
        EXPECT_EQ(ed::formatValue(e.model().control(i), e.model().value(i)), c.shown) << c.symbol;
        const auto shown = textsOf(e).textIn(e, b);
        ASSERT_TRUE(shown) << c.symbol;
        EXPECT_EQ(shown->s, c.shown) << c.symbol;
    }
}

TEST(EditorPaint, TheCurveAtEverySize) {
    Recorder host;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{780, 345}, {1040, 460}, {1400, 700}}) {
        ed::Editor e(host);
        e.setSize(w, h);
        e.model().setMeters(-12, -12, -4, -12);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(surface);
        e.paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Identity below the knee, 1/4 dB per dB above it (default 4:1 at -18 dB).
        for (const auto& [in, out] : std::vector<std::pair<double, double>>{{-40, -40}, {-30, -30}, {-2, -14}}) {
            double x = 0, y = 0;
            e.toWindow(e.layout().plotX(in), e.layout().plotY(out), x, y);
            const auto* px = reinterpret_cast<const std::uint32_t*>(data + static_cast<int>(y) * stride) + static_cast<int>(x);
            const int r = (*px >> 16) & 0xff, g = (*px >> 8) & 0xff, b = *px & 0xff;
            EXPECT_NEAR(r, ed::kCurve.r * 255, 40) << w << "x" << h << " at " << in;
            EXPECT_NEAR(g, ed::kCurve.g * 255, 40) << w << "x" << h << " at " << in;
            EXPECT_NEAR(b, ed::kCurve.b * 255, 40) << w << "x" << h << " at " << in;
        }
        cairo_surface_destroy(surface);
    }
}

// The gate's hysteresis band: shaded from the close level up to the
// threshold, only when there is hysteresis.
TEST(EditorPaint, TheHysteresisBand) {
    Recorder host;
    const auto pixelAt = [&](double hysteresisDb, double inDb) {
        ed::Editor e(host);
        e.setSize(ed::kDesignWidth, ed::kDesignHeight);
        e.model().setValue(indexOf("gate_hysteresis"), hysteresisDb);
        const int w = static_cast<int>(ed::kDesignWidth), h = static_cast<int>(ed::kDesignHeight);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(surface);
        e.paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        // High above the curve, clear of the grid lines.
        double x = 0, y = 0;
        e.toWindow(e.layout().plotX(inDb), e.layout().plotY(-7), x, y);
        const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                                static_cast<int>(y) * cairo_image_surface_get_stride(surface)) +
                         static_cast<int>(x);
        const std::uint32_t v = *px & 0xffffff;
        cairo_surface_destroy(surface);
        return v;
    };
    // The default gate threshold is -50 dB: -55 dB lies in a 10 dB band.
    EXPECT_NE(pixelAt(10.0, -55.0), pixelAt(0.0, -55.0));
    EXPECT_EQ(pixelAt(10.0, -43.0), pixelAt(0.0, -43.0));  // above the threshold: no band
    EXPECT_EQ(pixelAt(3.0, -55.0), pixelAt(0.0, -55.0));   // below a narrow band
}
