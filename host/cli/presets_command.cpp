// gatecomp presets: the presets, what each is for, and its settings as the
// options that give them.
#include <cstdio>

#include "cli_error.h"
#include "commands.h"
#include "gatecomp/presets.h"
#include "settings_options.h"

namespace gatecomp::cli {

int presetsCommand(std::span<const std::string> argv) {
    const Arguments args(argv, optionsOf({}));
    if (args.flag("help")) {
        std::printf("usage: gatecomp presets\n\n"
                    "Lists the presets that process, curve and demo take with --preset NAME, and their settings.\n"
                    "Options given with --preset change single values of the preset. The LV2 plugins carry the\n"
                    "same presets.\n");
        return 0;
    }
    // Tested after the help flag, so a call with --help prints the help even when a stray argument
    // follows it.
    if (!args.positionals().empty()) throw UsageError("presets takes no argument: " + args.positionals()[0]);
    for (const kit::Preset& preset : kit::allPresets()) {
        // The name, label and description are printed by length and data pointer, so they need no
        // terminating zero. The precision of %.*s must be an int, hence the casts of size(). The
        // string from settingsAsOptions is a temporary that lives until printf returns, which is
        // long enough for its c_str().
        std::printf("%.*s (%.*s)\n  %.*s\n  %s\n\n", static_cast<int>(preset.name.size()), preset.name.data(),
                    static_cast<int>(preset.label.size()), preset.label.data(),
                    static_cast<int>(preset.description.size()), preset.description.data(),
                    settingsAsOptions(preset.settings).c_str());
    }
    return 0;
}

}  // namespace gatecomp::cli
