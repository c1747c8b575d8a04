// What the watch tests share: the check that the interposition sees a loaded
// module's calls, and the printing of what a watch counted.
#pragma once

#include <string>

namespace gatecomp::realtime {

// Loads the probe module, calls it inside a watch and reports whether every
// kind of call was counted (printing the kinds that were not).
bool watchSeesModule(const std::string& probePath);

// Prints "what: N calls (malloc 2, ...)" when the watch counted calls, and
// returns whether it counted none.
bool reportClean(const std::string& what);

}  // namespace gatecomp::realtime
