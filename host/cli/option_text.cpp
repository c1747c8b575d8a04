/*
 * Writes a setting's number as decimal text that is short yet gives the same result when read
 * back. The float's shortest text is tried first; if it misses the value, a time may use a few
 * more decimals, provided its coefficients come out identical at the file rates tried, and
 * otherwise the full text from the host kit is used.
 */
#include "option_text.h"

#include <charconv>
#include <optional>

#include "gatecomp/gate_times.h"
#include "gatecomp/host_kit.h"

namespace gatecomp::cli {

namespace {

using kit::SettingsField;

// The coefficient a time of the library's chain gives at a sample rate;
// nothing for the other settings.
std::optional<float> coefficientAt(SettingsField field, const kit::RichSettings& s, double ms, double rate) {
    switch (field) {
        case SettingsField::CompAttack:
        case SettingsField::CompRelease:
        case SettingsField::DetectorAttack:
        case SettingsField::DetectorRelease: return kit::retentionCoefficient(ms, rate);
        // The gate's times also depend on the floor in the settings, so the same milliseconds can
        // give another coefficient under another floor.
        case SettingsField::GateOpen: return kit::gateOpenCoefficient(ms, s.gateFloorDb, rate);
        case SettingsField::GateClose: return kit::gateCloseCoefficient(ms, s.gateFloorDb, rate);
        default: return std::nullopt;
    }
}

// Tries every whole rate in the range and demands identical floats, since a rounding that is
// harmless at one rate may tip the coefficient at another.
bool sameAtEveryRate(SettingsField field, const kit::RichSettings& s, double exact, double near) {
    for (int rate = kLowestFileRate; rate <= kHighestFileRate; ++rate) {
        if (coefficientAt(field, s, exact, rate) != coefficientAt(field, s, near, rate)) return false;
    }
    return true;
}

// Gives 0 for text that doesn't parse; from_chars ignores the locale, so the point is always the
// decimal separator.
double readBack(const std::string& text) {
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string fixed(double value, int decimals) {
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    std::string s(text, end);
    // "0.5000" -> "0.5", "20.000" -> "20"
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace

std::string exactOptionNumber(const kit::Control& c, const kit::RichSettings& settings, double v) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(v), std::chars_format::fixed).ptr;
    const std::string asFloat(text, end);
    // The text is shortest for a float but compared as a double: 0.1 passes as "0.1", while one
    // third yields "0.33333334" and goes on.
    if (readBack(asFloat) == v) return asFloat;
    const std::string exact = kit::formatNumber(v);
    // A value the float's text misses: as many more decimals as the tool
    // needs to give the same coefficients, where the value is a time.
    if (c.option.perUnit == 1.0 && coefficientAt(c.field, settings, v, kLowestFileRate)) {
        const std::size_t point = asFloat.find('.');
        const int decimals = point == std::string::npos ? 0 : static_cast<int>(asFloat.size() - point - 1);
        // Starts at the float text's own number of decimals, 8 for "0.33333334", and adds one at a
        // time.
        for (int d = decimals; d < 17; ++d) {
            const std::string candidate = fixed(v, d);
            // From here on a candidate saves nothing over the full text.
            if (candidate.size() >= exact.size()) break;
            const double back = readBack(candidate);
            // The cheap float comparison comes first and spares the scan over the rates for
            // candidates that already fail it.
            if (static_cast<float>(back) == static_cast<float>(v) && sameAtEveryRate(c.field, settings, v, back)) {
                return candidate;
            }
        }
    }
    return exact;
}

}  // namespace gatecomp::cli
