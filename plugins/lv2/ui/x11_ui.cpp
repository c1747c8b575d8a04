// The LV2 editor of both plugins: an X11 child window of the host's parent
// window, painted with cairo by the format-independent editor. Control
// values come from the host as port events and go back through the host's
// write function; the meters are the plugin's output control ports, which
// the host passes on after each block (the audio thread does nothing for the
// editor). Where each control and meter has its port is the plugin's port
// layout (../ports.h). The host calls idle() on its own thread: it takes the
// window's events, moves the history and repaints.
// The editor first: X11's headers define None, a name the control table uses.
#include "../../editor/editor.h"
#include "../ports.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

namespace ed = gatecomp::editor;
namespace lv2 = gatecomp::lv2;

constexpr const char* kUiUri = "urn:gatecomp:lv2:ui";

// A clock that never jumps back, as the editor's model is moved on by it; only differences between
// its values mean anything.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Port events and X events only change the editor and set dirty_; idle() does the painting, once
// for however much has changed. The user's edits take the other way, from the editor through
// changeControl() to the host. open() must have succeeded before idle() is called.
class X11Ui final : public ed::EditorListener {
public:
    X11Ui(const lv2::PluginInfo& plugin, LV2UI_Write_Function write, LV2UI_Controller controller)
        : plugin_(plugin), write_(write), controller_(controller), editor_(*this) {}

    // Closing our connection destroys our window with it, also when the
    // host has already destroyed the parent (and so our window): destroying
    // it by hand would then be an X error, fatal to the host.
    ~X11Ui() override {
        if (display_) XCloseDisplay(display_);
    }

    // Uses its own connection to the X server, so its events never mix with the host's. False
    // means no display could be opened; no window exists then, and the object is fit only for
    // deletion.
    bool open(Window parent, double scale, const LV2UI_Resize* resize) {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return false;
        int w = 0, h = 0, minW = 0, minH = 0, maxW = 0, maxH = 0;
        ed::Editor::sizeFor(scale, w, h);
        ed::Editor::limitsFor(scale, minW, minH, maxW, maxH);
        window_ = XCreateSimpleWindow(display_, parent, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, 0,
                                      BlackPixel(display_, DefaultScreen(display_)));
        XStoreName(display_, window_, "gatecomp editor");
        XSizeHints hints{};
        hints.flags = PMinSize | PMaxSize | PBaseSize;
        hints.min_width = minW;
        hints.min_height = minH;
        hints.max_width = maxW;
        hints.max_height = maxH;
        hints.base_width = w;
        hints.base_height = h;
        XSetWMNormalHints(display_, window_, &hints);
        XSelectInput(display_, window_,
                     ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                         StructureNotifyMask);
        XMapRaised(display_, window_);
        // Sends the buffered requests now; otherwise the window might not exist on the server
        // until the first idle().
        XFlush(display_);
        editor_.setSize(w, h);
        if (resize) resize->ui_resize(resize->handle, w, h);
        return true;
    }

    Window window() const { return window_; }

    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) {
        // Format 0 is LV2's plain float for a control port; anything else is ignored unread.
        if (format != 0 || size != sizeof(float)) return;
        const float v = *static_cast<const float*>(buffer);
        if (const std::size_t control = lv2::controlOfPort(plugin_, port); control < ed::kControlCount) {
            if (editor_.model().setValue(control, v)) dirty_ = true;
            return;
        }
        // The kit's meters in their order, then the gate level.
        std::size_t meter = ed::kMeterCount;
        if (const std::uint32_t m = lv2::meterOfPort(plugin_, port); m < lv2::kMeterPorts) {
            meter = m;
        } else if (port == lv2::gateLevelPort(plugin_)) {
            meter = ed::kGateLevelMeter;
        }
        // A port that is neither kind leaves the index at kMeterCount and is dropped here.
        if (meter < ed::kMeterCount) {
            // The model takes all levels at once, while the host sends one port at a time, so the
            // others are kept here.
            meters_[meter] = v;
            editor_.model().setMeters(meters_);
            dirty_ = true;
        }
    }

    int idle() {
        // The queue is emptied before painting, so a run of pointer motions costs one repaint.
        while (XPending(display_) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
            handle(e);
        }
        if (editor_.model().tick(steadySeconds())) dirty_ = true;
        if (dirty_) paint();
        return 0;
    }

    // EditorListener: the user's changes go to the host.
    void beginEdit(std::size_t) override {}
    void changeControl(std::size_t index, double value) override {
        const float v = static_cast<float>(value);
        write_(controller_, lv2::controlPort(plugin_, index), sizeof v, 0, &v);
        dirty_ = true;
    }
    // Where an edit starts and ends is not passed on; only the changed values are.
    void endEdit(std::size_t) override {}

private:
    void handle(const XEvent& e) {
        switch (e.type) {
            case Expose: dirty_ = true; break;
            case ConfigureNotify:
                editor_.setSize(e.xconfigure.width, e.xconfigure.height);
                dirty_ = true;
                break;
            case ButtonPress:
                // Only the first button edits; X reports the wheel as further buttons, which are
                // ignored too. The server's time is in milliseconds, so 2500 reaches the editor as
                // 2.5 seconds.
                if (e.xbutton.button == Button1) {
                    dirty_ |= editor_.press(e.xbutton.x, e.xbutton.y, (e.xbutton.state & ShiftMask) != 0,
                                            static_cast<double>(e.xbutton.time) / 1000.0);
                    // As a child of the host's window this one is not given the keyboard by the
                    // window manager; without this call, typed keys could go elsewhere.
                    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
                }
                break;
            case ButtonRelease:
                if (e.xbutton.button == Button1) dirty_ |= editor_.release(e.xbutton.x, e.xbutton.y);
                break;
            case MotionNotify:
                dirty_ |= editor_.motion(e.xmotion.x, e.xmotion.y, (e.xmotion.state & ShiftMask) != 0);
                break;
            case KeyPress: {
                char text[8] = {};
                KeySym sym = 0;
                XKeyEvent key = e.xkey;
                const int n = XLookupString(&key, text, sizeof text, &sym, nullptr);
                ed::Key k = ed::Key::Other;
                // The named keys come first because Return, Escape and Backspace also yield one
                // character and would otherwise count as text. A key with no text, such as an
                // arrow, stays Other with text[0] at zero.
                if (sym == XK_Return || sym == XK_KP_Enter) k = ed::Key::Enter;
                else if (sym == XK_Escape) k = ed::Key::Escape;
                else if (sym == XK_BackSpace) k = ed::Key::Backspace;
                else if (n == 1) k = ed::Key::Character;
                dirty_ |= editor_.key(k, text[0]);
                break;
            }
            default: break;
        }
    }

    void paint() {
        dirty_ = false;
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, window_, &a)) return;
        cairo_surface_t* surface = cairo_xlib_surface_create(display_, window_, a.visual, a.width, a.height);
        cairo_t* cr = cairo_create(surface);
        // Everything is drawn into an off-screen group and copied over in one go, so half-drawn
        // frames do not flicker on the window.
        cairo_push_group(cr);
        editor_.paint(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        XFlush(display_);
    }

    const lv2::PluginInfo& plugin_;
    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    ed::Editor editor_;
    Display* display_ = nullptr;
    Window window_ = 0;
    std::array<float, ed::kMeterCount> meters_ = ed::meterRests();
    // Starts true so that the first idle() paints even before an event arrives.
    bool dirty_ = true;
};

// Finds the host's scale among its options. Without the map feature, the options or a matching
// entry the scale is 1.0. An entry of 2.0 is returned as it is; 8.0 or NaN fails the range check
// and the search goes on.
double scaleFactor(const LV2_Feature* const* features) {
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (int i = 0; features && features[i]; ++i) {
        if (!std::strcmp(features[i]->URI, LV2_URID__map)) map = static_cast<const LV2_URID_Map*>(features[i]->data);
        if (!std::strcmp(features[i]->URI, LV2_OPTIONS__options)) options = static_cast<const LV2_Options_Option*>(features[i]->data);
    }
    if (!map || !options) return 1.0;
    const LV2_URID key = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, "http://lv2plug.in/ns/ext/atom#Float");
    for (const LV2_Options_Option* o = options; o->key; ++o) {
        // Type and size are checked before the value is read as a float.
        if (o->key == key && o->type == floatType && o->size == sizeof(float)) {
            const float s = *static_cast<const float*>(o->value);
            if (s >= 0.5f && s <= 4.0f) return s;
        }
    }
    return 1.0;
}

// Returns null, with nothing left allocated, if the host gives no parent window, the plugin URI is
// unknown or no display opens; the resize feature is optional. Otherwise the host owns the result
// until it calls cleanup().
LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
    for (int i = 0; features && features[i]; ++i) {
        if (!std::strcmp(features[i]->URI, LV2_UI__parent)) parent = features[i]->data;
        if (!std::strcmp(features[i]->URI, LV2_UI__resize)) resize = static_cast<const LV2UI_Resize*>(features[i]->data);
    }
    if (!parent) return nullptr;
    const lv2::PluginInfo* plugin = nullptr;
    for (const auto& p : lv2::kPlugins) {
        if (std::string_view(pluginUri) == p.uri) plugin = &p;
    }
    if (!plugin) return nullptr;
    auto* ui = new X11Ui(*plugin, write, controller);
    // The parent feature's data pointer is not an address but the X window's number, and the
    // widget goes back the same way.
    if (!ui->open(static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent)), scaleFactor(features), resize)) {
        delete ui;
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<std::uintptr_t>(ui->window()));
    return ui;
}

void cleanup(LV2UI_Handle handle) { delete static_cast<X11Ui*>(handle); }

void portEvent(LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) {
    static_cast<X11Ui*>(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) { return static_cast<X11Ui*>(handle)->idle(); }

const void* extensionData(const char* uri) {
    // Static, because the host keeps using the pointer after this call returns.
    static const LV2UI_Idle_Interface kIdle = {idle};
    if (!std::strcmp(uri, LV2_UI__idleInterface)) return &kIdle;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

// (LV2_SYMBOL_EXPORT declares it extern "C".)
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index) {
    // Hosts count up from 0 until they get null, so this announces one editor.
    return index == 0 ? &kDescriptor : nullptr;
}
