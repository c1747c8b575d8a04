#include "editor_layout.h"

#include <algorithm>

#include "editor_model.h"

namespace gatecomp::editor {

namespace {

constexpr double kRowHeight = 24.0;
constexpr double kHeadingHeight = 20.0;
constexpr double kGroupGap = 6.0;
constexpr double kColumnGap = 14.0;
constexpr int kColumns = 2;

// The meters: the labels above the bars, the readings and the gate's state
// below them, the scale's column wide enough for "-96" at the label size.
constexpr double kMeterTop = 14.0;
constexpr double kMeterBelow = 46.0;
constexpr double kMeterScaleWidth = 21.0;
constexpr double kMeterBarWidth = 16.0;
constexpr double kMeterBarGap = 8.0;

// Where a row lies: its column, and its top from the top of the controls.
struct Slot {
    int column;
    double top;
};

std::size_t rowsIn(Group g) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < kControlCount; ++i) n += groupOf(kit::allPluginControls()[i]) == g;
    return n;
}

// The rows in group order, a group's rows in table order; a group that
// would run past the bottom starts the next column (the last column takes
// what is left).
Slot slotOf(std::size_t index, double height) {
    const Group own = groupOf(kit::allPluginControls()[index]);
    int column = 0;
    double top = 0.0;
    for (Group g : kGroups) {
        const std::size_t rows = rowsIn(g);
        if (rows == 0) continue;
        const double groupHeight = kHeadingHeight + static_cast<double>(rows) * kRowHeight;
        if (top > 0.0 && top + groupHeight > height && column + 1 < kColumns) {
            ++column;
            top = 0.0;
        }
        top += kHeadingHeight;
        for (std::size_t i = 0; i < kControlCount; ++i) {
            if (groupOf(kit::allPluginControls()[i]) != g) continue;
            if (g == own && i == index) return Slot{column, top};
            top += kRowHeight;
        }
        top += kGroupGap;
    }
    return Slot{column, top};
}

}  // namespace

double Layout::plotX(double inputDb) const noexcept {
    return plot.x + (std::clamp(inputDb, kPlotMinDb, kPlotMaxDb) - kPlotMinDb) / (kPlotMaxDb - kPlotMinDb) * plot.w;
}

double Layout::plotY(double outputDb) const noexcept {
    return plot.y + plot.h - (std::clamp(outputDb, kPlotMinDb, kPlotMaxDb) - kPlotMinDb) / (kPlotMaxDb - kPlotMinDb) * plot.h;
}

double Layout::plotInputDb(double x) const noexcept {
    return kPlotMinDb + (x - plot.x) / plot.w * (kPlotMaxDb - kPlotMinDb);
}

Rect Layout::meterScale() const noexcept {
    return Rect{meters.x, meters.y + kMeterTop, kMeterScaleWidth, meters.h - kMeterTop - kMeterBelow};
}

Rect Layout::meterBar(std::size_t bar) const noexcept {
    const Rect scale = meterScale();
    return Rect{scale.x + scale.w + static_cast<double>(bar) * (kMeterBarWidth + kMeterBarGap), scale.y, kMeterBarWidth,
                scale.h};
}

double Layout::meterY(double db) const noexcept {
    const Rect scale = meterScale();
    return scale.y + scale.h - (std::clamp(db, kPlotMinDb, kPlotMaxDb) - kPlotMinDb) / (kPlotMaxDb - kPlotMinDb) * scale.h;
}

Rect Layout::row(std::size_t index) const noexcept {
    const Slot s = slotOf(index, controls.h);
    const double w = (controls.w - (kColumns - 1) * kColumnGap) / kColumns;
    return Rect{controls.x + s.column * (w + kColumnGap), controls.y + s.top, w, kRowHeight};
}

Rect Layout::slider(std::size_t index) const noexcept {
    const Rect r = row(index);
    const kit::Control& c = kit::allPluginControls()[index];
    if (c.kind == kit::ValueKind::Toggle) return Rect{r.x + 96, r.y + 3, 44, r.h - 6};
    if (c.kind == kit::ValueKind::Enumeration) return Rect{r.x + 96, r.y + 3, 120, r.h - 6};
    // 120 units wide: a dB control's slider moves 1 dB a unit.
    return Rect{r.x + 96, r.y + 4, 120, r.h - 8};
}

Rect Layout::choice(std::size_t index, std::size_t choice) const noexcept {
    const Rect s = slider(index);
    const std::size_t n = std::max<std::size_t>(kit::allPluginControls()[index].choices.size(), 1);
    const double w = s.w / static_cast<double>(n);
    return Rect{s.x + static_cast<double>(choice) * w, s.y, w, s.h};
}

Rect Layout::valueBox(std::size_t index) const noexcept {
    const Rect r = row(index);
    return Rect{r.x + 222, r.y + 2, r.w - 222, r.h - 4};
}

Rect Layout::groupHeading(Group group) const noexcept {
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (groupOf(kit::allPluginControls()[i]) != group) continue;
        const Rect r = row(i);
        return Rect{r.x, r.y - kHeadingHeight, r.w, kHeadingHeight};
    }
    return Rect{0, 0, 0, 0};
}

}  // namespace gatecomp::editor
