// The gate and compressor options as people write them: values with their
// units, read as the plugins' editor reads typed values but never limited to
// the range; the name meant where an option or preset name is mistyped;
// presets by name without regard to case; the presets listing given back;
// the help's lines for flags.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "arguments.h"
#include "cli_error.h"
#include "gatecomp/presets.h"
#include "gatecomp/rich_chain.h"
#include "name_suggestions.h"
#include "settings_options.h"
#include "support/audio_files.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

using namespace hosttest;
namespace cli = gatecomp::cli;
namespace kit = gatecomp::kit;
using kit::SettingsField;

namespace {

// The settings that options give, as process, curve and demo read them.
kit::RichSettings settingsOf(const std::vector<std::string>& args) {
    // A refusal is not caught here: the UsageError goes through to the caller. A test that reads
    // settings from good options therefore either catches it or asks refusalOf first.
    const cli::Arguments parsed(args, cli::settingsOptions());
    return cli::settingsFromArguments(parsed);
}

// The message of the usage error options give; "" where they give none.
std::string refusalOf(const std::vector<std::string>& args) {
    // Only UsageError turns into text. Another kind of exception leaves this function and fails
    // the test, so a failure inside the parsing cannot pass for a refusal with a message.
    try {
        settingsOf(args);
    } catch (const cli::UsageError& e) {
        return e.what();
    }
    // The empty string stands for accepted options, which is why tests of good input compare the
    // result with "".
    return "";
}

TEST(OptionValues, UnitsAreReadInTheOptionsOwnTerms) {
    struct Case {
        std::vector<std::string> args;
        SettingsField field;
        double value;
    };
    // Values are scaled to the field's own unit: "0.2s" is 0.2 x 1000 = 200 ms, "250us" is 250 /
    // 1000 = 0.25 ms, "2kHz" is 2000 Hz. A filter option sets two fields, the corner and the
    // switch, so the "2kHz" row stands twice. For the output gain, 12 / 6 = 2 steps; 12.04 dB,
    // which is two doublings (20 log10 4), also gives 2 although it is not an exact multiple of 6.
    const Case cases[] = {
        {{"--threshold", "-20"}, SettingsField::CompThreshold, -20.0},
        {{"--threshold", "-20dB"}, SettingsField::CompThreshold, -20.0},
        {{"--threshold", "-20 dB"}, SettingsField::CompThreshold, -20.0},
        {{"--threshold=-20DB"}, SettingsField::CompThreshold, -20.0},
        {{"--make-up", "+3dB"}, SettingsField::MakeUp, 3.0},
        {{"--attack", "5"}, SettingsField::CompAttack, 5.0},  // a plain number is ms
        {{"--attack", "5ms"}, SettingsField::CompAttack, 5.0},
        {{"--attack", "0.2s"}, SettingsField::CompAttack, 200.0},
        {{"--gate-close", "1.5 s"}, SettingsField::GateClose, 1500.0},
        {{"--detector-attack", "250us"}, SettingsField::DetectorAttack, 0.25},
        {{"--gate-hold", "off"}, SettingsField::GateHold, kit::kShortestMs},
        {{"--ratio", "4:1"}, SettingsField::CompRatio, 4.0},
        {{"--ratio", "8"}, SettingsField::CompRatio, 8.0},
        {{"--mix", "50%"}, SettingsField::Mix, 50.0},
        {{"--key-low-pass", "2kHz"}, SettingsField::KeyLowPass, 2000.0},
        {{"--key-low-pass", "2kHz"}, SettingsField::KeyLowPassOn, 1.0},
        {{"--key-high-pass", "120 Hz"}, SettingsField::KeyHighPass, 120.0},
        {{"--preset", "rhythm-gate", "--key-high-pass", "Off"}, SettingsField::KeyHighPassOn, 0.0},
        // The output gain counts 6 dB steps; its option takes dB, plain or with the unit.
        {{"--output-gain", "12"}, SettingsField::OutputGainSteps, 2.0},
        {{"--output-gain", "12dB"}, SettingsField::OutputGainSteps, 2.0},
        {{"--output-gain", "12.04 dB"}, SettingsField::OutputGainSteps, 2.0},
        {{"--gate-detector", "Shared"}, SettingsField::GateDetector, 0.0},
        {{"--gate-detector", "1"}, SettingsField::GateDetector, 1.0},
        {{"--curve-size", "2048"}, SettingsField::CurveSize, 2048.0},
    };
    for (const Case& c : cases) {
        // The last argument names the row in a failure; where name and value are joined by "=", it
        // is the whole option.
        const std::string what = c.args.back();
        try {
            // The comparison is exact, so a unit's scaling has to land on the very double in the
            // table, not merely near it.
            EXPECT_EQ(kit::valueOf(settingsOf(c.args), c.field), c.value) << what;
        } catch (const cli::UsageError& e) {
            // Catching inside the loop reports a refused row by name and lets the rows after it
            // run.
            ADD_FAILURE() << what << ": " << e.what();
        }
    }
}

TEST(OptionValues, RefusedValuesSayWhatTheOptionTakes) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each message starts with the option and value as typed, then gives the reason. A wrong unit
    // is answered with the units this option takes, so rows differ by kind of option: time, dB,
    // ratio, frequency, plain number. A name near a valid one, such as "paek", gets a suggestion,
    // while "fast" gets the list alone.
    const Case cases[] = {
        {{"--attack", "5dB"}, "--attack 5dB: --attack takes a number in ms, s, us or \xc2\xb5s, not dB"},
        {{"--threshold", "-20 ms"}, "--threshold -20 ms: --threshold takes a number in dB, not ms"},
        {{"--ratio", "4dB"}, "--ratio 4dB: --ratio takes a plain number or N:1, not dB"},
        {{"--output-gain", "12ms"}, "--output-gain 12ms: --output-gain takes a number in dB, not ms"},
        {{"--key-high-pass", "2ms"}, "--key-high-pass 2ms: --key-high-pass takes a number in Hz or kHz, or off, not ms"},
        {{"--curve-size", "5dB"}, "--curve-size 5dB: --curve-size takes a plain number, not dB"},
        {{"--mix", "loud"}, "--mix loud: not a number"},
        {{"--curve-size", "1.5"}, "--curve-size 1.5: not a whole number"},
        // A plain output gain is dB, not steps.
        {{"--output-gain", "2"}, "--output-gain 2: must be a multiple of 6 dB"},
        // Out of range is refused, never limited as the editor limits it.
        {{"--threshold", "-200dB"}, "--threshold -200dB: the compressor threshold must be between -120 and 0 dB"},
        {{"--attack", "20s"}, "--attack 20s: the compressor attack"},
        {{"--gate-detector", "paek"}, "--gate-detector paek: must be one of shared, peak; did you mean peak?"},
        {{"--gate-detector", "fast"}, "--gate-detector fast: must be one of shared, peak"},
        {{"--gate-detector", "2"}, "--gate-detector 2: must be one of shared, peak"},
    };
    for (const Case& c : cases) {
        const std::string message = refusalOf(c.args);
        // Comparing only the start lets a row leave out the end of a message, as the "20s" row
        // does by stopping before the range. An accepted value gives "", which starts with none of
        // these texts and so fails.
        EXPECT_TRUE(message.starts_with(c.message)) << c.args.back() << ": '" << message << "'";
    }
    // The "fast" row above would also pass with a suggestion added at the end, so its absence is
    // checked separately.
    EXPECT_EQ(refusalOf({"--gate-detector", "fast"}).find("did you mean"), std::string::npos);
}

TEST(NameSuggestions, EditDistance) {
    struct Case {
        const char* a;
        const char* b;
        std::size_t distance;
    };
    // Swapping two neighbouring letters costs one edit ("thresohld"), and case costs nothing
    // ("TIGHT-GATE"). The last row fixes which variant is meant: "abc" to "ca" is 3 because a
    // swapped pair may not be edited again; a distance that allowed an insertion between the
    // swapped letters would give 2.
    const Case cases[] = {
        {"treshold", "threshold", 1},  {"thresohld", "threshold", 1}, {"TIGHT-GATE", "tight-gate", 0},
        {"kitten", "sitting", 3},      {"", "abc", 3},                {"tightgate", "tight-gate", 1},
        {"abc", "ca", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cli::editDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
        // The distance must not depend on which of the two names was typed, so each pair is also
        // measured the other way round.
        EXPECT_EQ(cli::editDistance(c.b, c.a), c.distance) << c.b << " " << c.a;
    }
}

TEST(NameSuggestions, MistypedOptionsAndPresets) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // A suggestion comes from a small edit distance or from being the beginning of exactly one
    // name: "thresh" is three letters short of "threshold" yet is still recognised. Option names
    // keep their case, so "--Ratio" is refused with a hint. For an option joined to its value by
    // "=", the message names only the part before the sign.
    const Case cases[] = {
        {{"--treshold", "-20"}, "unknown option --treshold; did you mean --threshold?"},
        {{"--gate-thresold=-50"}, "unknown option --gate-thresold; did you mean --gate-threshold?"},
        {{"--Ratio", "4"}, "unknown option --Ratio; did you mean --ratio?"},
        {{"--thresh", "-20"}, "unknown option --thresh; did you mean --threshold?"},  // the one name it begins
        {{"--tone", "5"}, "unknown option --tone (see --help)"},                       // nothing near
        {{"--gate", "5"}, "unknown option --gate (see --help)"},                       // begins several
        {{"--preset", "tightgate"}, "--preset tightgate: no such preset; did you mean tight-gate?"},
        {{"--preset", "levler"}, "--preset levler: no such preset; did you mean leveller?"},
        {{"--preset", "djent"},
         "--preset djent: no such preset (presets: tight-gate, clean-compressor, bass, leveller, rhythm-gate, library)"},
    };
    // Whole messages are compared here, so an unexpected suggestion or a missing "(see --help)"
    // fails the row.
    for (const Case& c : cases) EXPECT_EQ(refusalOf(c.args), c.message) << c.args[0];

    for (const char* name : {"Tight-Gate", "TIGHT-GATE", "tight-gate"}) {
        // Asking for the refusal first shows its text on failure; settingsOf on the next line
        // would end the test with an exception instead.
        ASSERT_EQ(refusalOf({"--preset", name}), "") << name;
        EXPECT_EQ(settingsOf({"--preset", name}).gateOpenMs, kit::findPreset("tight-gate")->settings.gateOpenMs);
    }
    // The lookup itself forgives case only: one letter too many finds nothing, and guessing is
    // left to the refusal's message.
    EXPECT_EQ(kit::findPreset("Tight-Gates"), nullptr);
}

// The listed options give each preset's processing bit for bit at 24 kHz
// too, where the shortest text of tight-gate's gate open time as a float
// (0.5546701) gives another coefficient than the preset's own value.
TEST(PresetsListing, ReproducesEachPresetAt24Kilohertz) {
    ScratchDir dir;
    const ToolResult listing = runTool({"presets"}, dir.path());
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    // One second of mono float samples. A float file keeps small differences in the result that
    // rounding to 16 bits could hide.
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 24000, makeTake(24000, 1, 24000));
    std::vector<std::string> lines;
    std::istringstream text(listing.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    for (const kit::Preset& preset : kit::allPresets()) {
        // The search takes the name followed by " (", so a preset whose name merely begins with
        // this one's is not taken for it. The options are read from the second line below that
        // heading.
        std::size_t heading = 0;
        while (heading < lines.size() && !lines[heading].starts_with(std::string(preset.name) + " (")) ++heading;
        // This covers both a heading that was not found, where the index equals the number of
        // lines, and a listing that ends before the options line.
        ASSERT_LT(heading + 2, lines.size()) << preset.name;
        std::vector<std::string> listed{"process", "in.wav", "listed.wav", "--quiet"};
        std::istringstream words(lines[heading + 2]);
        // The line is split at white space with no regard for quotes, so the listing has to print
        // options whose values contain no spaces.
        for (std::string w; words >> w;) listed.push_back(w);
        // Both output files are reused for every preset. Without the exit code checks, a failed
        // run could leave the previous preset's files to be compared with each other.
        ASSERT_EQ(runTool(listed, dir.path()).exitCode, 0) << preset.name;
        ASSERT_EQ(runTool({"process", "in.wav", "named.wav", "--quiet", "--preset", std::string(preset.name)}, dir.path())
                      .exitCode,
                  0);
        EXPECT_EQ(readFloat(dir / "listed.wav"), readFloat(dir / "named.wav")) << preset.name << ": " << lines[heading + 2];
    }
}

// Flags say what they do; an enumeration's values are named, not numbered.
TEST(SettingsHelp, FlagsReadAsFlags) {
    const std::string help = cli::settingsHelp();
    // The leading line break ties each text to the start of a line. Texts that also end in one fix
    // the entire line, the others only its beginning.
    for (const char* line : {"\n  --bypass               pass the input through unprocessed\n",
                             "\n  --key-listen           output the filtered key",
                             "\n  --wrap-16-bit          let 16-bit samples past full scale wrap around",
                             "\n  --gate-detector NAME   gate detector, shared or peak [peak]\n",
                             "\n  --gate-hold MS|off     gate hold, 0.00001 to 2000 ms [off]\n"}) {
        EXPECT_NE(help.find(line), std::string::npos) << line << " missing in\n" << help;
    }
    // These are wordings that describe a flag by its number or as a label with a value; none may
    // appear anywhere in the help.
    for (const char* stale : {"0 = bypassed", "= clip at full scale", "enabled: ", "key listen: ", "16-bit overs: "}) {
        EXPECT_EQ(help.find(stale), std::string::npos) << stale << " in\n" << help;
    }
}

}  // namespace
