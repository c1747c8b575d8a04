// The editor's painter on a cairo context (the Linux editors).
#pragma once

#include <cairo.h>

#include "painter.h"

namespace gatecomp::editor {

// Adapts the Painter interface to cairo, so drawing code written against Painter needs no cairo
// calls. It holds no drawing state of its own: colour, path, clip and transform live in the
// context, and two painters on one context would share them.
class CairoPainter final : public Painter {
public:
    explicit CairoPainter(cairo_t* cr) noexcept : cr_(cr) {}

    void save() override;
    void restore() override;
    void translate(double x, double y) override;
    void scale(double factor) override;
    void clipRect(double x, double y, double w, double h) override;
    void setColour(const Colour& c, double alpha) override;
    void setLineWidth(double width) override;
    void setDash(double on, double off) override;
    void solidLines() override;
    void roundJoins() override;
    void paintAll() override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void rect(double x, double y, double w, double h) override;
    void circle(double x, double y, double radius) override;
    void fill() override;
    void stroke() override;
    void text(double x, double y, const std::string& s, double size, Align align, bool bold) override;

private:
    // Borrowed, not owned: there is no destructor to release it, so the context must outlive the
    // painter.
    cairo_t* cr_;
};

}  // namespace gatecomp::editor
