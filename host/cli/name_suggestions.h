// The name someone most likely meant when they typed one that does not
// exist: "--treshold" for --threshold, "tightgate" for the preset
// tight-gate. Letters are compared without regard to case.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace gatecomp::cli {

// Edits (a letter inserted, removed or replaced, or two neighbours swapped)
// that turn one name into the other, without regard to case.
std::size_t editDistance(std::string_view a, std::string_view b);

// The known name nearest to a typed one: the one fewest edits away, when it
// is close enough to be a slip rather than another word (one edit for a name
// of up to four letters, two up to eight, three beyond), or else the only
// name the typed text begins (at least three letters). Nothing when no name
// is near, or two are equally near.
std::optional<std::string_view> nearestName(std::string_view typed, std::span<const std::string_view> names);

}  // namespace gatecomp::cli
