// Where a plugin gets its processing. On Linux: the deliverable suited to
// this processor, loaded with the host kit from the deliverables that travel
// with the plugin. On 64-bit Windows, where no deliverable can be loaded by a
// 64-bit process, the builds compiled into the plugin (built_in_processing.cpp).
#pragma once

#include <memory>

#include "processor_bridge.h"

namespace gatecomp::plugins {

class ProcessingSource {
public:
    virtual ~ProcessingSource() = default;
    // Null entry points when there is none this processor can run.
    virtual Processing processing() const noexcept = 0;
};

// Never throws; a source without processing when nothing can be loaded.
std::unique_ptr<ProcessingSource> findProcessing();

}  // namespace gatecomp::plugins
