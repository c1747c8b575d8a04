// The plugin's editor, independent of the plugin format and its window
// system: it paints itself through a painter (painter.h: cairo on Linux,
// NanoVG on Windows) into a window of any size and takes
// the pointer and the keyboard as plain events. The format glue forwards
// the host's control values and meters into model(), the window's events
// into the handlers, and passes the changes the user makes to the host
// through the listener.
//
// Pointer: drag a slider (Shift: ten times finer), double-click it for the
// default, click a value to type one (Enter takes it, Escape drops it),
// click a switch (toggles, and key listen and bypass in the header) to flip
// it or one of a choice's parts (enumerations) to take it, click the preset
// bar's arrows or name for the next or previous preset.
#pragma once

#include <cstddef>
#include <string>

#include "editor_layout.h"
#include "editor_model.h"
#include "painter.h"

#ifdef GATECOMP_EDITOR_CAIRO
typedef struct _cairo cairo_t;  // as cairo.h declares it
#endif

namespace gatecomp::editor {

class EditorListener {
public:
    virtual ~EditorListener() = default;
    // The user is setting a control (begin, any number of changes, end).
    virtual void beginEdit(std::size_t index) = 0;
    virtual void changeControl(std::size_t index, double value) = 0;
    virtual void endEdit(std::size_t index) = 0;
};

enum class Key { Character, Enter, Escape, Backspace, Other };

class Editor {
public:
    explicit Editor(EditorListener& listener) : listener_(listener) {}

    EditorModel& model() noexcept { return model_; }
    const EditorModel& model() const noexcept { return model_; }

    // The window's size in pixels. The design is drawn as large as fits.
    void setSize(double width, double height) noexcept;
    double width() const noexcept { return width_; }
    double height() const noexcept { return height_; }
    // The window size for a host scale factor (1 = the design size), and the
    // smallest and largest sizes the editor accepts.
    static void sizeFor(double scale, int& width, int& height) noexcept;
    static void limitsFor(double scale, int& minW, int& minH, int& maxW, int& maxH) noexcept;

    void paint(Painter& p) const;
#ifdef GATECOMP_EDITOR_CAIRO
    // Paints on a cairo context (cairo_painter.cpp).
    void paint(cairo_t* cr) const;
#endif

    // Pointer and keyboard, in window pixels; each returns true when the
    // editor must be repainted. `seconds` is a steady clock.
    bool press(double x, double y, bool shift, double seconds);
    bool motion(double x, double y, bool shift);
    bool release(double x, double y);
    bool key(Key key, char character);
    bool typing() const noexcept { return editing_ < kControlCount; }

    // Sets a control as the user would (through the listener).
    void userSet(std::size_t index, double value);
    void applyPreset(int index);

    const Layout& layout() const noexcept { return layout_; }
    // Window pixels to design units.
    void toDesign(double x, double y, double& dx, double& dy) const noexcept;
    void toWindow(double dx, double dy, double& x, double& y) const noexcept;

private:
    void paintHeader(Painter& p) const;
    void paintPlot(Painter& p) const;
    void paintMeters(Painter& p) const;
    void paintMeterScale(Painter& p) const;
    void paintHistory(Painter& p) const;
    void paintControls(Painter& p) const;
    void commitTyping();

    EditorListener& listener_;
    EditorModel model_;
    Layout layout_;
    double width_ = kDesignWidth;
    double height_ = kDesignHeight;
    double zoom_ = 1.0;
    double originX_ = 0.0;
    double originY_ = 0.0;

    std::size_t dragging_ = kControlCount;  // the control being dragged
    double dragStartX_ = 0.0;
    double dragStartY_ = 0.0;
    double dragStartPosition_ = 0.0;
    bool dragShift_ = false;
    std::size_t lastClicked_ = kControlCount;
    double lastClickSeconds_ = -1.0;

    std::size_t editing_ = kControlCount;  // the control whose value is being typed
    std::string typed_;
};

}  // namespace gatecomp::editor
