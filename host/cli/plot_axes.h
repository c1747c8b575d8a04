// A plot panel drawn with cairo: a rectangle of the image mapped onto data
// ranges, with a frame, grid lines at round values, tick labels, axis titles,
// polylines, bands (a low and a high value per column), reference lines and
// a legend.
#pragma once

#include <cairo.h>

#include <span>
#include <string>
#include <vector>

namespace gatecomp::cli {

struct Color {
    double r, g, b;
};

struct Rect {
    double x, y, w, h;
};

struct Range {
    double min, max;
};

struct LegendEntry {
    std::string label;
    Color color;
    bool dashed;
};

class Axes {
public:
    Axes(cairo_t* cr, Rect area, Range x, Range y);

    double px(double x) const;
    double py(double y) const;

    // Background, grid, ticks, tick labels and titles.
    void drawFrame(const std::string& title, const std::string& xTitle, const std::string& yTitle) const;
    // Values outside the y range are drawn at its edge.
    void polyline(std::span<const double> xs, std::span<const double> ys, Color color, double width,
                  bool dashed = false) const;
    // The area between `lows` and `highs` filled, at `alpha` opacity.
    void band(std::span<const double> xs, std::span<const double> lows, std::span<const double> highs, Color color,
              double alpha) const;
    void horizontal(double y, Color color, const std::string& label) const;
    // A line across the panel at x, unlabelled; nothing outside the x range.
    void vertical(double x, Color color, double width, bool dashed) const;
    enum class LegendPlace { TopRight, BottomRight, Above };
    // Inside a corner, or in one row above the panel at its right (where it
    // covers no trace).
    void legend(const std::vector<LegendEntry>& entries, LegendPlace place = LegendPlace::TopRight) const;

private:
    cairo_t* cr_;
    Rect area_;
    Range x_, y_;
};

// A round step for about `count` ticks over `span`.
double tickStep(double span, int count);

void setFont(cairo_t* cr, double size, bool bold = false);
void textAt(cairo_t* cr, double x, double y, const std::string& text, double alignX = 0.0);

}  // namespace gatecomp::cli
