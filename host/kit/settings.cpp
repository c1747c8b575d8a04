// Validation of the settings against the ranges of the control table, and
// reading and writing a setting by its field.
#include <cmath>
#include <limits>

#include "gatecomp/host_kit.h"
#include "settings_members.h"

namespace gatecomp::kit {

namespace {

// Also false for NaN.
bool within(double value, const Control& c) noexcept { return value >= c.min && value <= c.max; }

}  // namespace

FieldRange rangeOf(SettingsField field) noexcept {
    const Control* c = findControl(field);
    return c ? FieldRange{c->min, c->max} : FieldRange{0.0, 0.0};
}

std::string nameOf(SettingsField field) {
    if (field == SettingsField::CurveStorage) return "curve storage";
    const Control* c = findControl(field);
    if (!c) return "";
    // Labels start with a capital; in a sentence the name does not.
    std::string name = c->label;
    if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z') name[0] = static_cast<char>(name[0] - 'A' + 'a');
    return name;
}

const char* unitOf(SettingsField field) noexcept {
    const Control* c = findControl(field);
    return c ? c->unit : "";
}

double valueOf(const Settings& s, SettingsField field) noexcept {
    if (field == SettingsField::CurveStorage) return s.curveSize;
    return detail::read(s, field);
}

void setValue(Settings& s, SettingsField field, double value) noexcept {
    const detail::SettingsMember m = detail::memberOf(field);
    if (m.real) {
        s.*m.real = value;
    } else if (m.whole) {
        // Out of the int range (or NaN): a value that validation refuses.
        const double rounded = std::round(value);
        const bool fits = rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max();
        s.*m.whole = fits ? static_cast<int>(rounded) : std::numeric_limits<int>::min();
    }
}

SettingsCheck validate(const Settings& settings) noexcept {
    for (const Control& c : kControls) {
        if (isRichField(c.field)) continue;  // RichSettings checks its own
        if (!within(valueOf(settings, c.field), c)) return SettingsCheck{c.field, ""};
    }
    return SettingsCheck{};
}

std::string SettingsCheck::requirement() const {
    if (*rule) return rule;
    const Control* c = findControl(field);
    if (!c) return "";
    std::string text = c->kind == ValueKind::Real ? "must be between " : "must be a whole number from ";
    text += formatNumber(c->min) + (c->kind == ValueKind::Real ? " and " : " to ") + formatNumber(c->max);
    if (*c->unit) text += std::string(" ") + c->unit;
    return text;
}

std::string SettingsCheck::message(const Settings& settings) const {
    if (ok()) return "";
    if (field == SettingsField::CurveStorage) return nameOf(field) + ": " + requirement();
    std::string text = nameOf(field) + " " + formatNumber(valueOf(settings, field));
    if (*unitOf(field)) text += std::string(" ") + unitOf(field);
    return text + ": " + requirement();
}

}  // namespace gatecomp::kit
