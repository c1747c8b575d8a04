// The editor without a display: values as a musician reads and types them,
// slider positions, the pointer and keyboard handling, the gate state, and
// a paint into an image that must show the transfer curve.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "../control_format.h"
#include "../editor.h"
#include "../editor_colours.h"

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

// The window point of a control's slider at a value.
void sliderPoint(const ed::Editor& e, std::size_t i, double value, double& x, double& y) {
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
    EXPECT_EQ(host.open, 0);
}

TEST(EditorModel, ParametersAreTheLibraryControlsTheMetersThenTheRichControls) {
    for (std::size_t i = 0; i < ed::kControlCount; ++i) {
        const std::size_t p = ed::parameterOf(i);
        EXPECT_EQ(ed::controlOfParameter(p), i);
        EXPECT_EQ(ed::meterOfParameter(p), ed::kMeterCount);
        EXPECT_EQ(p, i < kit::kPluginControlCount ? i : i + ed::kMeterCount);
    }
    for (std::size_t m = 0; m < ed::kMeterCount; ++m) {
        EXPECT_EQ(ed::meterOfParameter(kit::kPluginControlCount + m), m);
        EXPECT_EQ(ed::controlOfParameter(kit::kPluginControlCount + m), ed::kControlCount);
    }
    EXPECT_EQ(ed::controlOfParameter(ed::kControlCount + ed::kMeterCount), ed::kControlCount);
}

TEST(EditorInput, PresetsSetEveryControl) {
    Recorder host;
    ed::Editor e(host);
    double x = 0, y = 0;
    const ed::Rect p = e.layout().preset;
    e.toWindow(p.x + p.w - 5, p.y + p.h / 2, x, y);
    ASSERT_TRUE(e.press(x, y, false, 1.0));
    EXPECT_EQ(e.model().preset(), 0);
    EXPECT_FALSE(host.changes.empty());
    e.press(x, y, false, 2.0);
    EXPECT_EQ(e.model().preset(), 1);
}

TEST(EditorModel, MetersAndGateState) {
    ed::EditorModel m;
    m.setMeters(NAN, INFINITY, NAN);
    EXPECT_TRUE(std::isfinite(m.meters().inputDb));
    EXPECT_TRUE(std::isfinite(m.meters().envelopeDb));
    EXPECT_TRUE(std::isfinite(m.meters().gainDb));
    m.setMeters(-80, -80, -70);  // below the gate threshold, at the floor
    EXPECT_EQ(m.gateState(), ed::GateState::Closed);
    m.setMeters(-60, -60, -30);
    EXPECT_EQ(m.gateState(), ed::GateState::Opening);
    m.setMeters(-10, -10, -6);  // the compressor's part only
    EXPECT_EQ(m.gateState(), ed::GateState::Open);
    EXPECT_NEAR(m.meters().outputDb, -16, 1e-4);
    m.setMeters(-60, -60, -40);
    EXPECT_EQ(m.gateState(), ed::GateState::Closing);
    // The history takes a frame per 20 ms and fills missed frames.
    EXPECT_TRUE(m.tick(100.0));
    EXPECT_FALSE(m.tick(100.01));
    EXPECT_TRUE(m.tick(100.1));
    EXPECT_EQ(m.history().size(), 6u);
}

TEST(EditorPaint, TheCurveAtEverySize) {
    Recorder host;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{780, 345}, {1040, 460}, {1400, 700}}) {
        ed::Editor e(host);
        e.setSize(w, h);
        e.model().setMeters(-12, -12, -4);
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
