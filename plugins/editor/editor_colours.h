// The editor's colours (red, green, blue in 0..1). The transfer curve's
// colour is used by nothing else, so a screenshot shows where it lies.
#pragma once

namespace gatecomp::editor {

struct Colour {
    double r, g, b;
};

inline constexpr Colour kBackground{0.11, 0.12, 0.14};
inline constexpr Colour kPanel{0.16, 0.17, 0.20};
inline constexpr Colour kGrid{0.26, 0.28, 0.32};
inline constexpr Colour kText{0.86, 0.88, 0.90};
inline constexpr Colour kDimText{0.58, 0.61, 0.66};
inline constexpr Colour kCurve{1.0, 0.6, 0.0};  // #ff9900
inline constexpr Colour kInput{0.35, 0.65, 1.0};
inline constexpr Colour kOutput{0.45, 0.85, 0.45};
inline constexpr Colour kReduction{0.95, 0.30, 0.30};
inline constexpr Colour kGateMark{0.75, 0.45, 0.95};
inline constexpr Colour kGateLevel{0.87, 0.77, 1.0};  // the level the gate decides on
inline constexpr Colour kSlider{0.40, 0.62, 0.85};

}  // namespace gatecomp::editor
