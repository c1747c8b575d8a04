/*
 * Gives the test host an X11 window over a connection of its own, which the constructor opens and
 * the destructor closes. In between, open() creates and maps a window and hands out its id as the
 * CLAP parent, and pump() reads and discards the events waiting on this connection. The window
 * must go before the connection does, so the destructor calls close() first.
 */
#include "host_window.h"

#include <X11/Xlib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace gatecomp::testhost {

const char* const kWindowApi = CLAP_WINDOW_API_X11;

struct HostWindow::State {
    Display* display = nullptr;
    Window window = 0;
};

HostWindow::HostWindow() : state_(new State) {
    // A display server busy with other tests' clients may refuse a
    // connection for a moment: a few tries, a tenth of a second apart.
    for (int attempt = 0; attempt < 20 && !state_->display; ++attempt) {
        // No wait before the first try, so 20 failures take about 1.9 s of sleeping.
        if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state_->display = XOpenDisplay(nullptr);
    }
    if (!state_->display) {
        delete state_;
        throw std::runtime_error("no display");
    }
}

HostWindow::~HostWindow() {
    close();
    XCloseDisplay(state_->display);
    delete state_;
}

clap_window_t HostWindow::open(std::uint32_t width, std::uint32_t height) {
    Display* d = state_->display;
    state_->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, width, height, 0, 0, 0);
    XStoreName(d, state_->window, "gatecomp clap host");
    XMapRaised(d, state_->window);
    // Waits until the server has handled the requests, so the window exists before its id is used
    // over another connection.
    XSync(d, False);
    clap_window_t parent{};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = state_->window;
    return parent;
}

void HostWindow::close() {
    if (!state_->window) return;
    XDestroyWindow(state_->display, state_->window);
    XSync(state_->display, False);
    state_->window = 0;
}

void HostWindow::pump() {
    while (XPending(state_->display)) {
        XEvent e;
        XNextEvent(state_->display, &e);
    }
}

}  // namespace gatecomp::testhost
