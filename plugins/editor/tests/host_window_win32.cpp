/*
 * Gives the test host a Win32 top-level window: the constructor registers a window class, open()
 * creates and shows a window of it and hands out its handle as the CLAP parent, and pump()
 * dispatches waiting messages. The class has to outlast the window, so the destructor closes
 * before it unregisters. Opening, pumping and closing belong on one thread, because Win32 ties a
 * window and its messages to the thread that created it.
 */
#include "host_window.h"

#include <windows.h>

#include <stdexcept>

namespace gatecomp::testhost {

const char* const kWindowApi = CLAP_WINDOW_API_WIN32;

namespace {
constexpr const char* kClass = "gatecomp_clap_host";
}

struct HostWindow::State {
    HWND window = nullptr;
};

HostWindow::HostWindow() : state_(new State) {
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.hInstance = GetModuleHandleA(nullptr);
    c.hCursor = LoadCursor(nullptr, IDC_ARROW);
    c.lpszClassName = kClass;
    if (!RegisterClassA(&c)) {
        // A constructor that throws gets no destructor call, so the state is freed here.
        delete state_;
        throw std::runtime_error("no window class");
    }
}

HostWindow::~HostWindow() {
    close();
    UnregisterClassA(kClass, GetModuleHandleA(nullptr));
    delete state_;
}

clap_window_t HostWindow::open(std::uint32_t width, std::uint32_t height) {
    // A window whose client area is the editor's size, at the top left.
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT r{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    AdjustWindowRect(&r, style, FALSE);
    // The adjusted rectangle includes the frame and its left and top can be negative, hence the
    // differences.
    state_->window = CreateWindowA(kClass, "gatecomp clap host", style, 0, 0, r.right - r.left, r.bottom - r.top,
                                   nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!state_->window) throw std::runtime_error("CreateWindow failed");
    ShowWindow(state_->window, SW_SHOW);
    UpdateWindow(state_->window);
    clap_window_t parent{};
    parent.api = CLAP_WINDOW_API_WIN32;
    parent.win32 = state_->window;
    return parent;
}

void HostWindow::close() {
    if (!state_->window) return;
    DestroyWindow(state_->window);
    state_->window = nullptr;
    pump();
}

void HostWindow::pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

}  // namespace gatecomp::testhost
