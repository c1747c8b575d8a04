#include "editor_layout.h"

#include <algorithm>

#include "editor_model.h"

namespace gatecomp::editor {

namespace {

constexpr double kRowHeight = 24.0;
constexpr double kHeadingHeight = 20.0;
constexpr double kGroupGap = 6.0;

// The rows in group order: the slot (row number) and the headings before it.
struct Slot {
    int rowsBefore;
    int groupsBefore;  // headings above, counting the row's own group
};

Slot slotOf(std::size_t index) {
    Slot slot{0, 0};
    const Group own = groupOf(kit::pluginControls()[index]);
    for (Group g : kGroups) {
        bool any = false;
        for (std::size_t i = 0; i < kControlCount; ++i) {
            if (groupOf(kit::pluginControls()[i]) != g) continue;
            any = true;
            if (g == own && i == index) return Slot{slot.rowsBefore, slot.groupsBefore + 1};
            ++slot.rowsBefore;
        }
        if (any) ++slot.groupsBefore;
    }
    return slot;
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

Rect Layout::row(std::size_t index) const noexcept {
    const Slot s = slotOf(index);
    const double y = controls.y + s.groupsBefore * (kHeadingHeight + kGroupGap) + s.rowsBefore * kRowHeight;
    return Rect{controls.x, y, controls.w, kRowHeight};
}

Rect Layout::slider(std::size_t index) const noexcept {
    const Rect r = row(index);
    return Rect{r.x + 110, r.y + 4, 120, r.h - 8};
}

Rect Layout::valueBox(std::size_t index) const noexcept {
    const Rect r = row(index);
    return Rect{r.x + 236, r.y + 2, r.w - 236, r.h - 4};
}

Rect Layout::groupHeading(Group group) const noexcept {
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (groupOf(kit::pluginControls()[i]) != group) continue;
        const Rect r = row(i);
        return Rect{r.x, r.y - kHeadingHeight, r.w, kHeadingHeight};
    }
    return Rect{0, 0, 0, 0};
}

}  // namespace gatecomp::editor
