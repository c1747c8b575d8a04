// The editor's painter on a NanoVG context of the plugin framework's UI
// toolkit (the Windows editors, drawn with OpenGL). NanoVG has no dashes:
// dashed lines are drawn as their dashes. Text is in the toolkit's own
// sans-serif face (no bold face: bold text is drawn twice, a little apart).
#pragma once

#include <vector>

#include "NanoVG.hpp"
#include "painter.h"

namespace gatecomp::editor {

class NanoVgPainter final : public Painter {
public:
    // The surface is width x height pixels.
    NanoVgPainter(DGL_NAMESPACE::NanoVG& vg, double width, double height);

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
    struct Dash {
        double on = 0, off = 0;  // no dashes when on is 0
    };
    void path();  // begins a path unless one is being built

    DGL_NAMESPACE::NanoVG& vg_;
    double width_, height_;
    bool building_ = false;
    Dash dash_;
    std::vector<Dash> saved_;
    double x_ = 0, y_ = 0;  // the current point
    double along_ = 0;      // how far into the dash pattern the current point is
    int font_ = -1;
};

}  // namespace gatecomp::editor
