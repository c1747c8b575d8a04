/*
 * Maps control values to slider positions and back, steps switches and shortens labels, working
 * only from the control row passed in and keeping no state.
 */
#include "control_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace gatecomp::editor {

namespace {

using kit::SettingsField;

bool lowerEquals(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal would otherwise read past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

double nextSwitchValue(const kit::Control& control, double value) noexcept {
    // Takes the choices to lie 1 apart: a 0..1 toggle at 1 gives 2, past max, so it wraps to 0.
    const double next = limit(control, value) + 1.0;
    return next > control.max ? control.min : next;
}

std::string shortLabel(const kit::Control& control) {
    std::string label = control.label;
    const std::string group = groupName(groupOf(control));
    if (label.size() > group.size() && lowerEquals(std::string_view(label).substr(0, group.size()), group)) {
        // The extra 1 drops the separator too: "Gate threshold" loses 5 characters.
        label.erase(0, group.size() + 1);
        label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    }
    if (control.field == SettingsField::OutputGainSteps) return "Gain";
    if (const auto p = label.find(" time"); p != std::string::npos) label.erase(p);
    return label;
}

double positionOf(const kit::Control& c, double value) noexcept {
    value = limit(c, value);
    // An empty range would make either divisor below zero.
    if (c.max <= c.min) return 0.0;
    // Needs min above 0; in 10..1000, 100 sits at log 10 / log 100 = 0.5.
    if (c.scale == kit::Scale::Logarithmic) return std::log(value / c.min) / std::log(c.max / c.min);
    return (value - c.min) / (c.max - c.min);
}

double valueAt(const kit::Control& c, double position) noexcept {
    position = std::clamp(position, 0.0, 1.0);
    const double v = c.scale == kit::Scale::Logarithmic ? c.min * std::pow(c.max / c.min, position)
                                                        : c.min + position * (c.max - c.min);
    // Rounds integer controls and catches pow's error at the ends.
    return limit(c, v);
}

}  // namespace gatecomp::editor
