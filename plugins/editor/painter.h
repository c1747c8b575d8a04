// The drawing operations the editor paints with, on a surface of any
// drawing library: a current colour, line width, dash and clip, a path of
// lines, rectangles and circles that fill() or stroke() draws and ends,
// text at a baseline, and a transformation kept with the state by
// save()/restore(). The editor knows nothing else of how it is drawn.
#pragma once

#include <string>

#include "editor_colours.h"

namespace gatecomp::editor {

enum class Align { Left, Centre, Right };

class Painter {
public:
    virtual ~Painter() = default;

    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void translate(double x, double y) = 0;
    virtual void scale(double factor) = 0;
    // Narrows the clip to a rectangle (in the current transformation).
    virtual void clipRect(double x, double y, double w, double h) = 0;

    virtual void setColour(const Colour& c, double alpha) = 0;
    virtual void setLineWidth(double width) = 0;
    // Dashes of `on` units with gaps of `off` for the strokes that follow;
    // solidLines() ends them.
    virtual void setDash(double on, double off) = 0;
    virtual void solidLines() = 0;
    virtual void roundJoins() = 0;

    // Fills the whole surface, clip aside, with the current colour.
    virtual void paintAll() = 0;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void rect(double x, double y, double w, double h) = 0;
    virtual void circle(double x, double y, double radius) = 0;
    virtual void fill() = 0;
    virtual void stroke() = 0;

    // Text in the current colour, its baseline at y, starting at, centred
    // on or ending at x.
    virtual void text(double x, double y, const std::string& s, double size, Align align, bool bold) = 0;
};

}  // namespace gatecomp::editor
