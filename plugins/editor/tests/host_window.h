// The test host's window for a plugin editor, on the platform's window
// system (X11, or Win32 under Windows and Wine), named "gatecomp clap host".
#pragma once

#include <clap/ext/gui.h>

#include <cstdint>

namespace gatecomp::testhost {

// The CLAP window API the host window offers its editor.
extern const char* const kWindowApi;

class HostWindow {
public:
    // Connects to the window system (throws when there is none).
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Opens a window of this size for an editor to sit in, and closes it.
    clap_window_t open(std::uint32_t width, std::uint32_t height);
    void close();
    // Handles the window system's pending events (the editor's too where
    // they come through the host's thread).
    void pump();

private:
    struct State;
    State* state_;
};

}  // namespace gatecomp::testhost
