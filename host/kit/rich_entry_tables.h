// The richer chain's entry points of the two builds that have one
// (rich_entries.cpp, compiled for SSE2 alone).
#pragma once

#include "gatecomp/rich_records.h"

namespace gatecomp::kit {

extern const RichEntryPoints kRichGenericMultiCore;  // release line 3 GENERIC_MULTI_CORE
extern const RichEntryPoints kRichPentium4;          // release line 3 PENTIUM4

}  // namespace gatecomp::kit
