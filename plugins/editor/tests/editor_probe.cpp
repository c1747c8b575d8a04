// Where the editor draws things in a window of a given size, for the tests
// that drive it on a display server:
//   editor_probe W H plot IN_DB OUT_DB    pixel of a level pair on the transfer plot
//   editor_probe W H slider SYMBOL VALUE  pixel of a value on a control's slider
//   editor_probe W H value SYMBOL         centre of a control's value box
//   editor_probe W H preset               centre of the preset bar's name
//   editor_probe W H switch SYMBOL        centre of a toggle's switch
//   editor_probe W H gate-level DB        pixel of a level on the gate level's meter bar
//   editor_probe colour                   the transfer curve's colour, "R G B" (0..255)
//   editor_probe colour gate-level        the gate level bar's colour
//   editor_probe size                     the design size, "W H" (the window at scale 1)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "../editor.h"
#include "../editor_colours.h"

namespace ed = gatecomp::editor;

namespace {

class NoHost final : public ed::EditorListener {
    void beginEdit(std::size_t) override {}
    void changeControl(std::size_t, double) override {}
    void endEdit(std::size_t) override {}
};

std::size_t controlNamed(std::string_view symbol) {
    for (std::size_t i = 0; i < ed::kControlCount; ++i) {
        if (symbol == gatecomp::kit::allPluginControls()[i].symbol) return i;
    }
    std::fprintf(stderr, "editor_probe: no control %.*s\n", static_cast<int>(symbol.size()), symbol.data());
    std::exit(2);
}

int print(const ed::Editor& editor, double dx, double dy) {
    double x = 0, y = 0;
    editor.toWindow(dx, dy, x, y);
    std::printf("%ld %ld\n", std::lround(x - 0.5), std::lround(y - 0.5));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && argc <= 3 && std::string_view(argv[1]) == "colour") {
        const ed::Colour* c = argc == 2 ? &ed::kCurve : std::string_view(argv[2]) == "gate-level" ? &ed::kGateLevel : nullptr;
        if (!c) {
            std::fprintf(stderr, "editor_probe: no colour %s\n", argv[2]);
            return 2;
        }
        std::printf("%ld %ld %ld\n", std::lround(c->r * 255), std::lround(c->g * 255), std::lround(c->b * 255));
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "size") {
        int w = 0, h = 0;
        ed::Editor::sizeFor(1.0, w, h);
        std::printf("%d %d\n", w, h);
        return 0;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: editor_probe W H plot IN OUT | slider SYMBOL VALUE | value SYMBOL | preset | "
                             "switch SYMBOL | gate-level DB\n");
        return 2;
    }
    NoHost host;
    ed::Editor editor(host);
    editor.setSize(std::atof(argv[1]), std::atof(argv[2]));
    const ed::Layout& l = editor.layout();
    const std::string_view what = argv[3];
    if (what == "plot" && argc == 6) return print(editor, l.plotX(std::atof(argv[4])), l.plotY(std::atof(argv[5])));
    if (what == "slider" && argc == 6) {
        const std::size_t i = controlNamed(argv[4]);
        const ed::Rect s = l.slider(i);
        return print(editor, s.x + s.w * ed::positionOf(editor.model().control(i), std::atof(argv[5])), s.y + s.h / 2);
    }
    if (what == "switch" && argc == 5) {
        const ed::Rect s = l.slider(controlNamed(argv[4]));
        return print(editor, s.x + s.w / 2, s.y + s.h / 2);
    }
    if (what == "value" && argc == 5) {
        const ed::Rect b = l.valueBox(controlNamed(argv[4]));
        return print(editor, b.x + b.w / 2, b.y + b.h / 2);
    }
    if (what == "gate-level" && argc == 5) {
        // A little left of the bar's middle.
        const ed::Rect bar = l.meterBar(ed::Layout::kGateLevelBar);
        return print(editor, bar.x + bar.w / 2 - 3, l.meterY(std::atof(argv[4])));
    }
    if (what == "preset") return print(editor, l.preset.x + l.preset.w / 2, l.preset.y + l.preset.h / 2);
    std::fprintf(stderr, "editor_probe: bad arguments\n");
    return 2;
}
