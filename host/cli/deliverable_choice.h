// Which deliverable a command uses: the one suited to this processor from the
// deliverable directory (by default), a build named by release line and
// target (--build 3/PENTIUM4), or a file (--library PATH). The directory is
// --dist DIR, else the installed one beside this program
// (<prefix>/<libdir>/gatecomp), else the build tree's dist directory.
#pragma once

#include <span>
#include <string>

#include "arguments.h"
#include "gatecomp/host_kit.h"

namespace gatecomp::cli {

std::span<const OptionDef> deliverableOptions();
std::string deliverableHelp();

// The directory of the running program; empty when it cannot be told.
std::string programDirectory();

// The deliverable directory of this platform (…/x86_64-linux). Throws
// RunError when none is found.
std::string platformDirectory(const Arguments& args);

// Throws UsageError for a malformed --build or both --build and --library,
// RunError when the deliverable cannot be loaded or this processor cannot run
// it.
kit::Deliverable chooseDeliverable(const Arguments& args);

}  // namespace gatecomp::cli
