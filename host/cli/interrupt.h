// Ctrl-C and SIGTERM during a run: the handler only records the request, and
// the processing loop stops at the next block, so pending files are removed
// by the ordinary error path.
#pragma once

namespace gatecomp::cli {

void catchInterrupts();
bool interruptRequested();

}  // namespace gatecomp::cli
