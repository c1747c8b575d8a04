// Where the editor's parts lie, in design units: the whole editor is laid
// out on a 1040 x 460 design and drawn scaled (uniformly, centred) into the
// window, so every part keeps its proportions at every size.
#pragma once

#include <cstddef>

#include "control_format.h"

namespace gatecomp::editor {

struct Rect {
    double x, y, w, h;
    bool contains(double px, double py) const noexcept { return px >= x && px < x + w && py >= y && py < y + h; }
};

inline constexpr double kDesignWidth = 1040.0;
inline constexpr double kDesignHeight = 460.0;
// Smallest and largest window, as factors of the design size (times the
// host's scale factor): below 0.75 the text would stop being legible.
inline constexpr double kMinZoom = 0.75;
inline constexpr double kMaxZoom = 3.0;

// The transfer plot's axes: level in dBFS from kPlotMinDb to kPlotMaxDb on both.
inline constexpr double kPlotMinDb = -96.0;
inline constexpr double kPlotMaxDb = 0.0;

struct Layout {
    Rect header{0, 0, kDesignWidth, 30};
    Rect listen{560, 4, 84, 22};   // the key listen switch
    Rect bypass{652, 4, 84, 22};   // the bypass switch (the enabled control, inverted)
    Rect preset{750, 4, 280, 22};  // "<  preset name  >"
    Rect plot{34, 40, 260, 260};   // the transfer curve's square
    Rect meters{302, 40, 136, 260};  // a dB scale, the bars, the gate's state
    Rect history{34, 326, 404, 118};
    // The controls, in two columns: a group that does not fit under the
    // ones before it starts the next column.
    Rect controls{448, 36, 586, 418};

    // The plot position of a level pair (dBFS), x from the input, y from the output.
    double plotX(double inputDb) const noexcept;
    double plotY(double outputDb) const noexcept;
    double plotInputDb(double x) const noexcept;

    // The meters' bars side by side (input, gate level, gain reduction,
    // gate, output), each from kPlotMinDb at the bottom to kPlotMaxDb at the
    // top, and the height of a level on them.
    static constexpr std::size_t kMeterBars = 5;
    static constexpr std::size_t kGateLevelBar = 1;  // the bar that carries the gate's thresholds
    Rect meterBar(std::size_t bar) const noexcept;
    double meterY(double db) const noexcept;
    // The column left of the bars that holds their dB scale: the labels,
    // then the ticks, which end at the first bar.
    Rect meterScale() const noexcept;

    // One control row: the label, the slider (a switch for toggles, a
    // choice for enumerations) and the value box.
    Rect row(std::size_t index) const noexcept;
    Rect slider(std::size_t index) const noexcept;
    Rect valueBox(std::size_t index) const noexcept;
    // An enumeration's choice `choice` (in the control's order): the
    // slider's place cut into one part per choice.
    Rect choice(std::size_t index, std::size_t choice) const noexcept;
    // The group heading above a group's first row.
    Rect groupHeading(Group group) const noexcept;
};

}  // namespace gatecomp::editor
