// Look-ups in the control table, limiting a value to a control's range, and
// the one way numbers of the table are written out.
#include <charconv>
#include <cmath>

#include "gatecomp/controls.h"

namespace gatecomp::kit {

const Control* findControlBySymbol(std::string_view symbol) noexcept {
    for (const Control& c : kControls) {
        if (c.symbol && symbol == c.symbol) return &c;
    }
    return nullptr;
}

const Control* findControlByOption(std::string_view option) noexcept {
    for (const Control& c : kControls) {
        if (c.option.name && option == c.option.name) return &c;
    }
    return nullptr;
}

std::size_t indexOf(SettingsField field) noexcept {
    const Control* c = findControl(field);
    return c ? static_cast<std::size_t>(c - kControls) : kControlCount;
}

double clampToRange(const Control& control, double value) noexcept {
    const double limited = std::fmin(std::fmax(value, control.min), control.max);
    return control.kind == ValueKind::Real ? limited : std::round(limited);
}

std::string formatNumber(double value) {
    char text[400];  // room for any double in fixed notation
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, result.ptr);
}

}  // namespace gatecomp::kit
