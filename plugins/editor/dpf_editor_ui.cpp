// The CLAP and VST3 editor: the plugin framework's UI class around the
// format-independent editor, drawn by the toolkit's cairo backend (an X11
// window on Linux) or by its NanoVG backend (OpenGL in a Win32 window).
// Control values and the meters (the plugin's output parameters: the kit's
// three after the library's controls, the gate level after every control)
// come from the framework on the editor's thread; the user's changes go
// back as parameter edits with their begin and end. The processing side
// does nothing for the editor.
#include <array>
#include <chrono>

#include "../dpf/bypass_parameter.h"
#include "editor.h"
#ifdef GATECOMP_PLUGIN_EDITOR_NANOVG
#include "nanovg_painter.h"
#endif

#include "DistrhoUI.hpp"

START_NAMESPACE_DISTRHO

namespace {

namespace ed = gatecomp::editor;


double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int designWidth(double scale) {
    int w = 0, h = 0;
    ed::Editor::sizeFor(scale, w, h);
    return w;
}
int designHeight(double scale) {
    int w = 0, h = 0;
    ed::Editor::sizeFor(scale, w, h);
    return h;
}

class GatecompUI final : public UI, public ed::EditorListener {
public:
    GatecompUI() : UI(designWidth(1.0), designHeight(1.0)), editor_(*this) {
        const double scale = getScaleFactor();
        int minW = 0, minH = 0, maxW = 0, maxH = 0;
        ed::Editor::limitsFor(scale, minW, minH, maxW, maxH);
        setGeometryConstraints(static_cast<uint>(minW), static_cast<uint>(minH), true, false);
        if (scale != 1.0) setSize(static_cast<uint>(designWidth(scale)), static_cast<uint>(designHeight(scale)));
        editor_.setSize(getWidth(), getHeight());
    }

protected:
    void parameterChanged(uint32_t index, float value) override {
        if (const std::size_t control = ed::controlOfParameter(index); control < ed::kControlCount) {
            if (editor_.model().setValue(control, gatecomp::plugins::controlValue(control, value))) repaint();
            return;
        }
        if (const std::size_t meter = ed::meterOfParameter(index); meter < ed::kMeterCount) {
            meters_[meter] = value;
            editor_.model().setMeters(meters_);
            repaint();
        }
    }

    void stateChanged(const char*, const char*) override {}  // the plugin has no state keys

    void programLoaded(uint32_t index) override { editor_.model().setPreset(static_cast<int>(index) - 1); }

    void uiIdle() override {
        if (editor_.model().tick(steadySeconds())) repaint();
    }

#ifdef GATECOMP_PLUGIN_EDITOR_NANOVG
    void onNanoDisplay() override {
        ed::NanoVgPainter painter(*this, getWidth(), getHeight());
        editor_.paint(painter);
    }
#else
    void onCairoDisplay(const CairoGraphicsContext& context) override { editor_.paint(context.handle); }
#endif

    void onResize(const ResizeEvent& ev) override {
        editor_.setSize(ev.size.getWidth(), ev.size.getHeight());
        UI::onResize(ev);
    }

    bool onMouse(const MouseEvent& ev) override {
        if (ev.button != 1) return false;
        const bool shift = (ev.mod & kModifierShift) != 0;
        const bool changed = ev.press ? editor_.press(ev.pos.getX(), ev.pos.getY(), shift, ev.time / 1000.0)
                                      : editor_.release(ev.pos.getX(), ev.pos.getY());
        if (changed) repaint();
        return changed;
    }

    bool onMotion(const MotionEvent& ev) override {
        const bool changed = editor_.motion(ev.pos.getX(), ev.pos.getY(), (ev.mod & kModifierShift) != 0);
        if (changed) repaint();
        return changed;
    }

    bool onKeyboard(const KeyboardEvent& ev) override {
        if (!ev.press || !editor_.typing()) return false;
        ed::Key key = ed::Key::Other;
        if (ev.key == '\r' || ev.key == '\n') key = ed::Key::Enter;
        else if (ev.key == kKeyEscape) key = ed::Key::Escape;
        else if (ev.key == kKeyBackspace) key = ed::Key::Backspace;
        else if (ev.key >= ' ' && ev.key <= '~') key = ed::Key::Character;
        const bool changed = editor_.key(key, static_cast<char>(ev.key));
        if (changed) repaint();
        return changed;
    }

    // EditorListener: the user's changes go to the host as parameter edits.
    void beginEdit(std::size_t index) override { editParameter(parameter(index), true); }
    void changeControl(std::size_t index, double value) override {
        setParameterValue(parameter(index), static_cast<float>(gatecomp::plugins::parameterValue(index, value)));
        repaint();
    }
    void endEdit(std::size_t index) override { editParameter(parameter(index), false); }

private:
    static uint32_t parameter(std::size_t control) { return static_cast<uint32_t>(ed::parameterOf(control)); }

    ed::Editor editor_;
    std::array<float, ed::kMeterCount> meters_ = ed::meterRests();

    DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GatecompUI)
};

}  // namespace

UI* createUI() { return new GatecompUI(); }

END_NAMESPACE_DISTRHO
