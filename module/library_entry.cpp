// The library entry function. On ELF there is no loader notification, so a
// constructor/destructor pair calls it for process attach and detach; this
// unit is linked last, so its constructor runs after the units' probes.
#include <cstdint>

namespace gatecomp {

enum class LoadNotification : std::uint32_t { ProcessDetach = 0, ProcessAttach = 1, ThreadAttach = 2, ThreadDetach = 3 };

// Succeeds for every notification; the library has nothing to set up or release.
bool libraryEntry(LoadNotification) { return true; }

}  // namespace gatecomp

#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    return gatecomp::libraryEntry(static_cast<gatecomp::LoadNotification>(reason)) ? TRUE : FALSE;
}
#else
namespace {
__attribute__((constructor)) void onProcessAttach() { gatecomp::libraryEntry(gatecomp::LoadNotification::ProcessAttach); }
__attribute__((destructor)) void onProcessDetach() { gatecomp::libraryEntry(gatecomp::LoadNotification::ProcessDetach); }
}  // namespace
#endif
