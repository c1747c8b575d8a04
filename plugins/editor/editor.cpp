/*
 * Turns pointer and key events into control edits, and maps between window pixels and the fixed
 * design. A press is converted to design units and hit-tested; it then sets a control at once,
 * opens a value box for typing, or starts a drag that motion() continues and release() ends. Edits
 * pass through the model first, so the listener hears the value the model kept. The value
 * kControlCount in dragging_, editing_ or lastClicked_ stands for no control.
 */
#include "editor.h"

#include <algorithm>
#include <cmath>

#include "kit_link.h"

namespace gatecomp::editor {

namespace {
constexpr double kDoubleClickSeconds = 0.4;
}

void Editor::sizeFor(double scale, int& width, int& height) noexcept {
    // Written as a negated test so that NaN falls back to 1 as well as zero and negative factors.
    if (!(scale > 0.0)) scale = 1.0;
    width = static_cast<int>(std::lround(kDesignWidth * scale));
    height = static_cast<int>(std::lround(kDesignHeight * scale));
}

void Editor::limitsFor(double scale, int& minW, int& minH, int& maxW, int& maxH) noexcept {
    if (!(scale > 0.0)) scale = 1.0;
    minW = static_cast<int>(std::lround(kDesignWidth * kMinZoom * scale));
    minH = static_cast<int>(std::lround(kDesignHeight * kMinZoom * scale));
    maxW = static_cast<int>(std::lround(kDesignWidth * kMaxZoom * scale));
    maxH = static_cast<int>(std::lround(kDesignHeight * kMaxZoom * scale));
}

void Editor::setSize(double width, double height) noexcept {
    // The floor of one pixel keeps zoom_ above zero, since toDesign() divides by it.
    width_ = std::max(width, 1.0);
    height_ = std::max(height, 1.0);
    // The smaller ratio wins so the whole design fits, and the spare space is split evenly. A 2080
    // x 1000 window gives ratios 2 and about 2.17, so zoom_ is 2, originX_ 0 and originY_ 40.
    zoom_ = std::min(width_ / kDesignWidth, height_ / kDesignHeight);
    originX_ = (width_ - kDesignWidth * zoom_) / 2.0;
    originY_ = (height_ - kDesignHeight * zoom_) / 2.0;
}

void Editor::toDesign(double x, double y, double& dx, double& dy) const noexcept {
    dx = (x - originX_) / zoom_;
    dy = (y - originY_) / zoom_;
}

void Editor::toWindow(double dx, double dy, double& x, double& y) const noexcept {
    x = originX_ + dx * zoom_;
    y = originY_ + dy * zoom_;
}

void Editor::userSet(std::size_t index, double value) {
    if (index >= kControlCount) return;
    listener_.beginEdit(index);
    // Sends the limited value read back from the model, not the one asked for. A value that
    // changes nothing still gives a begin and end pair with no change between.
    if (model_.setValue(index, value)) listener_.changeControl(index, model_.value(index));
    listener_.endEdit(index);
}

void Editor::applyPreset(int index) {
    const int count = static_cast<int>(presetCount());
    if (count == 0) return;
    // The remainder of a negative number is negative in C++, hence the added count: with 5
    // presets, -1 becomes 4, the last one, and 5 becomes 0.
    index = ((index % count) + count) % count;
    std::array<double, kControlCount> values{};
    presetValues(static_cast<std::size_t>(index), values);
    for (std::size_t i = 0; i < kControlCount; ++i) userSet(i, values[i]);
    // The values now equal the chosen preset: it is the one named, even
    // where another preset has the same values.
    model_.setPreset(index);
}

bool Editor::press(double x, double y, bool shift, double seconds) {
    double dx = 0, dy = 0;
    toDesign(x, y, dx, dy);
    // Has to run before the hit tests, because opening another value box overwrites editing_ and
    // clears typed_.
    if (typing()) commitTyping();
    if (layout_.preset.contains(dx, dy)) {
        const bool back = dx < layout_.preset.x + 24;
        // With no preset named, back asks for -1, which applyPreset() wraps to the last, and
        // forward asks for the first.
        applyPreset(model_.preset() < 0 ? (back ? -1 : 0) : model_.preset() + (back ? -1 : 1));
        return true;
    }
    const auto toggle = [&](kit::SettingsField field) {
        const std::size_t i = controlIndex(field);
        userSet(i, nextSwitchValue(model_.control(i), model_.value(i)));
        return true;
    };
    if (layout_.listen.contains(dx, dy)) return toggle(kit::SettingsField::KeyListen);
    if (layout_.bypass.contains(dx, dy)) return toggle(kit::SettingsField::Enabled);
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (layout_.valueBox(i).contains(dx, dy)) {
            editing_ = i;
            typed_.clear();
            return true;
        }
        if (!layout_.slider(i).contains(dx, dy)) continue;
        if (const kit::Control& c = model_.control(i); c.kind == kit::ValueKind::Enumeration) {
            for (std::size_t k = 0; k < c.choices.size(); ++k) {
                if (layout_.choice(i, k).contains(dx, dy)) userSet(i, c.choices[k].value);
            }
            return true;
        }
        if (isSwitch(model_.control(i))) {
            userSet(i, nextSwitchValue(model_.control(i), model_.value(i)));
            return true;
        }
        // The second press resets the control without starting a drag, so no edit is left open for
        // release() to end. Clearing lastClicked_ makes a third quick press count as a first click
        // again.
        if (lastClicked_ == i && seconds - lastClickSeconds_ < kDoubleClickSeconds) {
            userSet(i, model_.control(i).defaultValue);
            lastClicked_ = kControlCount;
            return true;
        }
        lastClicked_ = i;
        lastClickSeconds_ = seconds;
        dragging_ = i;
        dragStartX_ = dx;
        dragStartY_ = dy;
        dragShift_ = shift;
        dragStartPosition_ = positionOf(model_.control(i), model_.value(i));
        // Stays open until release() calls endEdit, so the whole drag is one edit to the listener.
        listener_.beginEdit(i);
        return true;
    }
    return false;
}

bool Editor::motion(double x, double y, bool shift) {
    if (dragging_ >= kControlCount) return false;
    double dx = 0, dy = 0;
    toDesign(x, y, dx, dy);
    if (shift != dragShift_) {
        // Changing the fine mode mid-drag goes on from where the slider is.
        dragStartPosition_ = positionOf(model_.control(dragging_), model_.value(dragging_));
        // The start point moves along with the start position. With the old point kept, the whole
        // travel so far would be rescaled by ten and the slider would jump.
        dragStartX_ = dx;
        dragStartY_ = dy;
        dragShift_ = shift;
    }
    // Right and up both raise the value; dy grows downwards, so it is subtracted. On a slider 120
    // units wide, 30 right and 6 up is 36 / 120 = 0.3 of the range, or 0.03 with Shift. Travel
    // counts from the drag's start, not the last event, so small moves that leave the value
    // unchanged still add up.
    const double travel = ((dx - dragStartX_) - (dy - dragStartY_)) / layout_.slider(dragging_).w;
    const double position = dragStartPosition_ + travel * (shift ? 0.1 : 1.0);
    if (model_.setValue(dragging_, valueAt(model_.control(dragging_), position))) {
        lastClicked_ = kControlCount;  // a click that dragged is no half of a double-click
        listener_.changeControl(dragging_, model_.value(dragging_));
        return true;
    }
    return false;
}

bool Editor::release(double, double) {
    if (dragging_ >= kControlCount) return false;
    listener_.endEdit(dragging_);
    dragging_ = kControlCount;
    return true;
}

// Call only while typing(), as editing_ is used as an index unchecked. Text that parseValue()
// gives no value for leaves the control as it was.
void Editor::commitTyping() {
    const std::size_t index = editing_;
    editing_ = kControlCount;
    if (const auto v = parseValue(model_.control(index), typed_)) userSet(index, *v);
    typed_.clear();
}

bool Editor::key(Key key, char character) {
    if (!typing()) return false;
    switch (key) {
        case Key::Enter: commitTyping(); break;
        case Key::Escape:
            editing_ = kControlCount;
            typed_.clear();
            break;
        case Key::Backspace:
            if (!typed_.empty()) typed_.pop_back();
            break;
        case Key::Character:
            // Takes printable ASCII up to 24 characters; anything else is dropped, yet the key
            // still counts as handled.
            if (typed_.size() < 24 && character >= ' ' && character <= '~') typed_ += character;
            break;
        case Key::Other: return false;
    }
    return true;
}

}  // namespace gatecomp::editor
