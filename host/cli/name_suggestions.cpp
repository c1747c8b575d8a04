/*
 * Finds the known name closest to a mistyped one, first by edit distance and then by prefix.
 * nearestName measures the typed text against the names with editDistance, and falls back on
 * beginsWith when no single nearest name is found.
 */
#include "name_suggestions.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace gatecomp::cli {

namespace {

// std::tolower is undefined for negative values other than EOF, hence the cast for chars beyond
// ASCII.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// How many edits a typed name of this length may be from the one meant.
std::size_t slipsAllowed(std::size_t length) { return length <= 4 ? 1 : length <= 8 ? 2 : 3; }

bool beginsWith(std::string_view name, std::string_view start) {
    // The size test must come first, as std::equal reads as many characters of the name as `start`
    // has.
    return name.size() >= start.size() &&
           std::equal(start.begin(), start.end(), name.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// The optimal string alignment distance, by rows of the usual table.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = lower(a[i - 1]) == lower(b[j - 1]);
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
            // Swapped neighbours cost one edit on top of the row two back: "gaet" against "gate"
            // gives 1, where replacements alone would give 2.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
        }
        // Rotates the three rows without copying; `row` ends up with the oldest one, which the
        // next pass overwrites. The finished row is therefore in `previous`.
        before.swap(previous);
        previous.swap(row);
    }
    return previous[b.size()];
}

std::optional<std::string_view> nearestName(std::string_view typed, std::span<const std::string_view> names) {
    std::optional<std::string_view> best;
    // One past the limit, so the strict comparison below admits only names within it.
    std::size_t bestDistance = slipsAllowed(typed.size()) + 1;
    bool tied = false;
    for (const std::string_view name : names) {
        const std::size_t d = editDistance(typed, name);
        if (d < bestDistance) {
            best = name;
            bestDistance = d;
            tied = false;
        } else if (d == bestDistance && best) {
            tied = true;
        }
    }
    // A tie doesn't end the search: the prefix test may still single out one name.
    if (best && !tied) return best;
    if (typed.size() < 3) return std::nullopt;
    std::optional<std::string_view> only;
    for (const std::string_view name : names) {
        if (!beginsWith(name, typed)) continue;
        // A second name with the same beginning makes the text ambiguous.
        if (only) return std::nullopt;
        only = name;
    }
    return only;
}

}  // namespace gatecomp::cli
