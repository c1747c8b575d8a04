// The kit's loading for C hosts (gatecomp/host_kit_c.h): a Deliverable behind
// an opaque pointer, with errors turned into text.
#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>

#include "gatecomp/host_kit.h"
#include "gatecomp/host_kit_c.h"

// Keeps exceptions from crossing into C: a failed load becomes a null handle plus text in the
// caller's buffer. The caller owns a handle from gatecomp_kit_load until gatecomp_kit_unload, and
// the other calls read from it in between.
struct GateCompKitDeliverable {
    gatecomp::kit::Deliverable deliverable;
};

namespace {

void copyError(const char* text, char* error, size_t errorSize) {
    if (!error || errorSize == 0) return;
    // One byte stays reserved for the terminator, so long text is cut: with errorSize 8, "unknown
    // error" becomes "unknown".
    const size_t length = std::min(std::strlen(text), errorSize - 1);
    std::memcpy(error, text, length);
    error[length] = '\0';
}

gatecomp::kit::Deliverable load(const char* where) {
    namespace kit = gatecomp::kit;
    // A shared library suffix means one particular file; anything else is taken as a platform
    // directory, where the build is picked for this processor.
    if (std::string_view(where).ends_with(kit::SharedLibrary::suffix())) return kit::Deliverable::load(where);
    return kit::Deliverable::loadSuited(where);
}

}  // namespace

extern "C" {

GateCompKitDeliverable* gatecomp_kit_load(const char* where, char* error, size_t errorSize) {
    try {
        return new GateCompKitDeliverable{load(where ? where : "")};
    } catch (const std::exception& e) {
        copyError(e.what(), error, errorSize);
    } catch (...) {
        copyError("unknown error", error, errorSize);
    }
    return nullptr;
}

GateCompProcessFn gatecomp_kit_mono(const GateCompKitDeliverable* deliverable) {
    return deliverable->deliverable.mono();
}

GateCompProcessFn gatecomp_kit_stereo(const GateCompKitDeliverable* deliverable) {
    return deliverable->deliverable.stereo();
}

const char* gatecomp_kit_path(const GateCompKitDeliverable* deliverable) {
    return deliverable->deliverable.path().c_str();
}

// Null is accepted, since delete ignores it.
void gatecomp_kit_unload(GateCompKitDeliverable* deliverable) { delete deliverable; }

}  // extern "C"
