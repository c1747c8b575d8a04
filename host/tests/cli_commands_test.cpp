// The other sub-commands and the parts of process a user sees besides the
// audio: curve and builds output, the demo's files, the plot image, the
// progress bar on a terminal, 16-bit overs clipped or wrapped, the summary, help.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "direct_call.h"
#include "gatecomp/host_kit.h"
#include "gatecomp/presets.h"
#include "support/audio_files.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

namespace kit = gatecomp::kit;
using namespace hosttest;

namespace {

// A newline at the end of the text adds no empty last line, but blank lines inside it are kept, so
// fixed offsets from a found line, as in the presets test, have to count them.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The line of the table whose first column is `first`.
std::string row(const std::string& text, const std::string& first) {
    // The first word is compared whole, so "0.0" does not match the row of "-30.0", and leading
    // spaces do not matter. Without a match the result is empty: contains() then fails for the
    // part asked for, and the entries check uses the empty result to show that a row is absent.
    for (const std::string& line : lines(text)) {
        std::istringstream words(line);
        std::string w;
        if (words >> w && w == first) return line;
    }
    return "";
}

// Width, height and the number of distinct colours of a PNG file.
struct Picture {
    int width = 0, height = 0;
    std::size_t colours = 0;
};

// A file that cannot be read leaves the picture at 0 by 0 with no colours, so the callers'
// expectations fail without a check of their own. Cairo hands back an error surface rather than a
// null pointer, which is why the surface can be asked for its status and destroyed either way.
Picture lookAt(const std::string& png) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    Picture p;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        p.width = cairo_image_surface_get_width(s);
        p.height = cairo_image_surface_get_height(s);
        std::set<std::uint32_t> seen;
        const unsigned char* data = cairo_image_surface_get_data(s);
        // The stride is in bytes and may be larger than four times the width, so each row is found
        // by bytes and only then read as 32-bit pixels.
        const int stride = cairo_image_surface_get_stride(s);
        // Every third pixel of every third row is enough to tell a drawing from a blank picture:
        // at 1500 by 900 that is 500 times 300, or 150000 pixels instead of 1350000. The count is
        // therefore a lower bound on the colours in the file.
        for (int y = 0; y < p.height; y += 3) {
            const auto* px = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            // The mask drops the top byte, which holds alpha or nothing, so that pixels differing
            // only there count as one colour.
            for (int x = 0; x < p.width; x += 3) seen.insert(px[x] & 0xFFFFFF);
        }
        p.colours = seen.size();
    }
    cairo_surface_destroy(s);
    return p;
}

// Default settings: threshold -18 dBFS, 4:1, 6 dB knee; gate -50 dBFS, floor -70 dB.
TEST(CurveCommand, PrintsTheTransferOfTheSettings) {
    ScratchDir dir;
    const ToolResult r = runTool({"curve"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 0 dBFS: 18 dB over, 3/4 of it off.
    EXPECT_TRUE(contains(row(r.out, "0.0"), "1024")) << row(r.out, "0.0");
    EXPECT_TRUE(contains(row(r.out, "0.0"), "-13.50")) << row(r.out, "0.0");
    EXPECT_TRUE(contains(row(r.out, "0.0"), "-13.5")) << row(r.out, "0.0");
    // -30 dBFS: below the knee, gate open.
    EXPECT_TRUE(contains(row(r.out, "-30.0"), "0.00      0.0")) << row(r.out, "-30.0");
    // -51 dBFS: the gate takes 70 dB off.
    EXPECT_TRUE(contains(row(r.out, "-51.0"), "-70.0")) << row(r.out, "-51.0");
    // The output level is the input plus the gate's change: -51 - 70 = -121 dB.
    EXPECT_TRUE(contains(row(r.out, "-51.0"), "-121.0")) << row(r.out, "-51.0");

    // The threshold stays at its default of -18 dBFS, so at 2:1 half of the 18 dB over it goes: 0
    // - 9 + 12 = 3 dBFS out. The row shows the 9 dB of reduction by itself, without the output
    // gain added to it.
    const ToolResult hard = runTool({"curve", "--knee", "0", "--ratio", "2", "--output-gain", "12"}, dir.path());
    ASSERT_EQ(hard.exitCode, 0) << hard.err;
    // 0 dBFS: 9 dB off, 12 dB on.
    EXPECT_TRUE(contains(row(hard.out, "0.0"), "-9.00")) << row(hard.out, "0.0");
    EXPECT_TRUE(contains(row(hard.out, "0.0"), "3.0")) << row(hard.out, "0.0");

    // A curve of size 8 has nine entries, 0 to 8. Entry 8 is full scale and shows the same 13.5 dB
    // of reduction as the 0 dBFS row above; entry 0 is digital silence, whose level in dB is minus
    // infinity.
    const ToolResult entries = runTool({"curve", "--entries", "--curve-size", "8"}, dir.path());
    ASSERT_EQ(entries.exitCode, 0) << entries.err;
    EXPECT_TRUE(contains(row(entries.out, "8"), "-13.500")) << entries.out;
    EXPECT_TRUE(contains(row(entries.out, "0"), "-inf")) << entries.out;
    // The last two checks pin the end of the table: entry 7 is listed and there is no entry 9.
    EXPECT_FALSE(row(entries.out, "7").empty());
    EXPECT_TRUE(row(entries.out, "9").empty());
}

TEST(BuildsCommand, ListsEveryBuildAndTheDefault) {
    ScratchDir dir;
    const ToolResult r = runTool({"builds"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int rows = 0, defaults = 0;
    for (const std::string& line : lines(r.out)) {
        // A build's row is known by its state. The three are joined in one condition so that a
        // line counts once, and the total must equal the number of builds the kit knows.
        if (contains(line, "runs") || contains(line, "cannot run") || contains(line, "file missing")) ++rows;
        if (contains(line, "(default)")) {
            ++defaults;
            // The expected default is worked out for the processor the test runs on, by the kit's
            // own choice, so the test holds on machines that pick different builds.
            EXPECT_TRUE(contains(line, std::string(kit::pickBuild(kit::detectCpu()).target))) << line;
        }
    }
    EXPECT_EQ(rows, static_cast<int>(kit::allBuilds().size())) << r.out;
    EXPECT_EQ(defaults, 1) << r.out;
    EXPECT_TRUE(contains(r.out, platformDir()));

    // A directory without the files.
    const ToolResult empty = runTool({"builds", "--dist", dir.path()}, dir.path());
    ASSERT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_TRUE(contains(empty.out, "file missing"));
}

TEST(DemoCommand, WritesTheTakeTheResultAndThePlot) {
    ScratchDir dir;
    const ToolResult r = runTool({"demo", "--preset", "library"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The whole set of names is compared, so a temporary file left behind fails the test as surely
    // as a missing result.
    EXPECT_EQ(dir.entries(),
              (std::set<std::string>{"gatecomp-demo-input.wav", "gatecomp-demo.wav", "gatecomp-demo.png"}));
    EXPECT_TRUE(contains(r.out, "gatecomp-demo.png"));

    // On the library's chain, the result is the take through the suited
    // deliverable.
    kit::Settings s;
    // Only the sample rate is taken from the written take; all other settings stay at the kit's
    // defaults, which the library preset has to match for the exact comparison below to hold.
    s.sampleRate = infoOf(dir / "gatecomp-demo-input.wav").sampleRate;
    EXPECT_EQ(readFloat(dir / "gatecomp-demo.wav"),
              processDirectly(suitedDeliverablePath(), s, 1, readFloat(dir / "gatecomp-demo-input.wav")));

    const Picture p = lookAt(dir / "gatecomp-demo.png");
    EXPECT_EQ(p.width, 1500);
    EXPECT_EQ(p.height, 900);
    EXPECT_GT(p.colours, 20u) << "a blank picture";

    // Another name, and with the default settings the gate closes between
    // the notes: the take's rests come out far below its noise floor.
    const ToolResult named = runTool({"demo", "take.wav", "--quiet"}, dir.path());
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_TRUE(exists(dir / "take-input.wav") && exists(dir / "take.wav") && exists(dir / "take.png"));
    const std::vector<float> in = readFloat(dir / "take-input.wav"), out = readFloat(dir / "take.wav");
    double restIn = 0.0, restOut = 0.0;  // 1.85 to 1.95 s: after the first note, before the second
    // At 48 kHz the bounds are samples 88800 and 93600. Both files must be at least that long, as
    // the indexing is unchecked; a change to the demo's notes or rate means moving this window.
    for (std::size_t i = 48000 * 185 / 100; i < 48000 * 195 / 100; ++i) {
        restIn = std::max(restIn, static_cast<double>(std::fabs(in[i])));
        restOut = std::max(restOut, static_cast<double>(std::fabs(out[i])));
    }
    // The rest must hold some noise first (0.0005 is about -66 dBFS), or there would be nothing
    // for the gate to take down. The factor of 100 below is 40 dB, which leaves room under the
    // default floor of -70 dB.
    EXPECT_GT(restIn, 0.0005);
    EXPECT_LT(restOut, restIn / 100.0) << "the gate stayed open";
}

TEST(ProcessCommand, SummaryAndPlot) {
    ScratchDir dir;
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, toInt16(makeTake(48000, 2, 48000)));
    // The build is named outright so that the deliverable line of the summary reads the same on
    // every machine.
    const ToolResult r =
        runTool({"process", "in.wav", "out.wav", "--plot", "levels.png", "--build", "3/PENTIUM4"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* part : {"in.wav -> out.wav", "2 channels linked", "Int16", "deliverable    line3/PENTIUM4",
                             "peak level", "compressor     reduced the gain by up to", "gate           closed",
                             "levels.png"}) {
        EXPECT_TRUE(contains(r.out, part)) << part << " missing in\n" << r.out;
    }
    EXPECT_FALSE(contains(r.out, "gain meter")) << "the raw meter without --verbose";
    // With both options given, --quiet wins and standard output stays empty.
    const ToolResult verbose = runTool({"process", "in.wav", "out.wav", "--verbose", "--quiet"}, dir.path());
    EXPECT_TRUE(verbose.out.empty());
    const ToolResult meters = runTool({"process", "in.wav", "out.wav", "--verbose"}, dir.path());
    for (const char* part : {"input peak", "envelope peak", "gain meter"}) {
        EXPECT_TRUE(contains(meters.out, part)) << part << " missing in\n" << meters.out;
    }
    // This is the first run again: its summary went to standard output, and without a warning
    // standard error has nothing in it.
    EXPECT_TRUE(r.err.empty()) << r.err;
    const Picture p = lookAt(dir / "levels.png");
    EXPECT_EQ(p.width, 1500);
    EXPECT_GT(p.colours, 20u);

    // A stretch of the file, and one past its end (shown up to the end).
    for (const char* range : {"0.25:0.5", "0.9:"}) {
        const ToolResult part =
            runTool({"process", "in.wav", "out.wav", "--plot", "part.png", "--plot-range", range, "--quiet"}, dir.path());
        ASSERT_EQ(part.exitCode, 0) << range << ": " << part.err;
        EXPECT_GT(lookAt(dir / "part.png").colours, 20u) << range;
    }
}

// 16-bit overs: by default clipped at full scale, never wrapped, and counted
// in a warning; --wrap-16-bit on the library's chain gives the library's
// exact 16-bit output, wrap-around and all.
TEST(ProcessCommand, Clips16BitOversOrWrapsThemOnRequest) {
    ScratchDir dir;
    std::vector<std::int16_t> loud(9600);
    // Half periods of 24 samples make a 1 kHz square wave at 48 kHz, peaking at about -0.8 dBFS.
    for (std::size_t i = 0; i < loud.size(); ++i) loud[i] = i % 48 < 24 ? 30000 : -30000;  // full-scale square
    writeFile(dir / "loud.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, loud);

    // The settled level is about 17.2 dB over the threshold, and 4:1 takes some 12.9 dB off; with
    // 18 dB added the result is near +4.3 dBFS, so it still goes over full scale after
    // compression.
    const ToolResult clips = runTool({"process", "loud.wav", "out.wav", "--output-gain", "18"}, dir.path());
    ASSERT_EQ(clips.exitCode, 0) << clips.err;
    EXPECT_TRUE(contains(clips.err, "were clipped")) << clips.err;
    const std::vector<std::int16_t> clipped = readInt16(dir / "out.wav");
    ASSERT_EQ(clipped.size(), loud.size());
    std::size_t atFullScale = 0;
    for (std::size_t i = 0; i < loud.size(); ++i) {
        // A wrapped sample comes out with the opposite sign to its input, while zero has no sign
        // to compare. The check relies on the output lining up with the input sample for sample: a
        // shift would show as false wraps at each edge of the square.
        ASSERT_FALSE(clipped[i] != 0 && (clipped[i] > 0) != (loud[i] > 0)) << "sample " << i << " wrapped";
        atFullScale += clipped[i] == 32767 || clipped[i] == -32768;
    }
    // More than half, not all, leaves room for samples at which the gain has not settled.
    EXPECT_GT(atFullScale, loud.size() / 2);

    const ToolResult wraps =
        runTool({"process", "loud.wav", "out.wav", "--output-gain", "18", "--wrap-16-bit", "--preset", "library"},
                dir.path());
    ASSERT_EQ(wraps.exitCode, 0) << wraps.err;
    EXPECT_TRUE(contains(wraps.err, "wrapped around")) << wraps.err;
    gatecomp::kit::Settings settings;
    // Three steps are the 18 dB given to the tool, 6 dB each.
    settings.outputGainSteps = 3;
    EXPECT_EQ(readInt16(dir / "out.wav"), processDirectly(suitedDeliverablePath(), settings, 1, loud));
    // With the richer chain's defaults (which run the richer chain) the wrapped samples are counted too.
    const ToolResult wrapsRich =
        runTool({"process", "loud.wav", "out.wav", "--output-gain", "18", "--wrap-16-bit"}, dir.path());
    ASSERT_EQ(wrapsRich.exitCode, 0) << wrapsRich.err;
    EXPECT_TRUE(contains(wrapsRich.err, "wrapped around")) << wrapsRich.err;

    // Without added gain the same loud file only gets quieter, so neither warning may appear.
    const ToolResult clean = runTool({"process", "loud.wav", "out.wav"}, dir.path());
    ASSERT_EQ(clean.exitCode, 0) << clean.err;
    EXPECT_FALSE(contains(clean.err, "wrapped")) << clean.err;
    EXPECT_FALSE(contains(clean.err, "clipped")) << clean.err;
}

TEST(ProcessCommand, ProgressBarOnlyOnATerminalForLongFiles) {
    ScratchDir dir;
    constexpr int kRate = 8000;
    // The low rate keeps a file of 31 seconds down to 248000 samples. The two lengths, 31 and 5
    // seconds, stand on either side of what the tool counts as long.
    writeFile(dir / "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, toInt16(makeTake(kRate * 31, 1, kRate)));
    writeFile(dir / "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, toInt16(makeTake(kRate * 5, 1, kRate)));

    const ToolResult terminal = runToolWithTerminal({"process", "long.wav", "out.wav"}, dir.path());
    ASSERT_EQ(terminal.exitCode, 0) << terminal.err;
    EXPECT_TRUE(contains(terminal.err, "processing [")) << terminal.err;
    EXPECT_TRUE(contains(terminal.err, "100%")) << terminal.err;
    // The length of the file in minutes and seconds.
    EXPECT_TRUE(contains(terminal.err, "0:31")) << terminal.err;

    // Each of the next three runs changes one thing from the run that showed the bar: no terminal,
    // a short file, and the option that turns it off.
    const ToolResult piped = runTool({"process", "long.wav", "out.wav"}, dir.path());
    EXPECT_FALSE(contains(piped.err, "processing")) << piped.err;
    const ToolResult shortFile = runToolWithTerminal({"process", "short.wav", "out.wav"}, dir.path());
    EXPECT_FALSE(contains(shortFile.err, "processing")) << shortFile.err;
    const ToolResult off = runToolWithTerminal({"process", "long.wav", "out.wav", "--no-progress"}, dir.path());
    EXPECT_FALSE(contains(off.err, "processing")) << off.err;
}

// gatecomp presets names every preset and its settings as options; those
// options give the same curve and the same processed take as --preset
// itself. A preset whose curve is the defaults' (the library chain) differs
// from them in the processed take.
TEST(PresetsCommand, ListsEachPresetWithOptionsThatReproduceIt) {
    ScratchDir dir;
    const ToolResult r = runTool({"presets"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, toInt16(makeTake(24000, 1, 48000)));
    // The curve and the take under default settings are the baseline that presets are told apart
    // from below.
    const std::string defaultCurve = runTool({"curve", "--entries"}, dir.path()).out;
    ASSERT_EQ(runTool({"process", "in.wav", "defaults.wav", "--quiet"}, dir.path()).exitCode, 0);
    const std::vector<std::int16_t> defaultTake = readInt16(dir / "defaults.wav");
    const std::vector<std::string> out = lines(r.out);
    for (const kit::Preset& preset : kit::allPresets()) {
        const std::string name(preset.name);
        const auto heading = std::find_if(out.begin(), out.end(), [&](const std::string& line) {
            // The name is matched together with the bracket and label after it, so a preset whose
            // name begins another's cannot find the wrong heading.
            return line.starts_with(name + " (" + std::string(preset.label) + ")");
        });
        // The options stand two lines below the heading. The distance is checked before heading[2]
        // is read, and the assertion ends the test if the output stops short.
        ASSERT_TRUE(heading != out.end() && out.end() - heading > 2) << name << "\n" << r.out;
        std::vector<std::string> options;
        std::istringstream words(heading[2]);
        // Splitting at white space gives the tool's arguments only as long as no listed value
        // contains a space or needs quotes.
        for (std::string w; words >> w;) options.push_back(w);
        // The arguments are taken by value, so each call appends the options to a fresh copy.
        const auto with = [&](std::vector<std::string> args) {
            args.insert(args.end(), options.begin(), options.end());
            return args;
        };

        const ToolResult listed = runTool(with({"curve", "--entries"}), dir.path());
        const ToolResult byName = runTool({"curve", "--entries", "--preset", name}, dir.path());
        ASSERT_EQ(byName.exitCode, 0) << byName.err;
        EXPECT_EQ(listed.out, byName.out) << name << ": " << heading[2];
        if (kit::makeSetup(preset.settings).curve != kit::makeSetup(kit::Settings{}).curve) {
            EXPECT_NE(byName.out, defaultCurve) << name << " is the defaults";
        }

        const ToolResult listedRun = runTool(with({"process", "in.wav", "listed.wav", "--quiet"}), dir.path());
        ASSERT_EQ(listedRun.exitCode, 0) << name << ": " << listedRun.err;
        const ToolResult byNameRun =
            runTool({"process", "in.wav", "named.wav", "--preset", name, "--quiet"}, dir.path());
        ASSERT_EQ(byNameRun.exitCode, 0) << name << ": " << byNameRun.err;
        // The processed takes are compared as well because settings that do not shape the curve
        // would go unnoticed in the comparison above.
        EXPECT_EQ(readInt16(dir / "listed.wav"), readInt16(dir / "named.wav")) << name << ": " << heading[2];
        // Every preset has to change this take, so one added with the same result as the defaults
        // fails here.
        EXPECT_NE(readInt16(dir / "named.wav"), defaultTake) << name << " processes as the defaults";
    }
}

TEST(Help, UsageAndCommandHelp) {
    ScratchDir dir;
    // No command at all is a usage error, with exit code 2 and the text on standard error; help
    // that was asked for is a success and goes to standard output.
    const ToolResult bare = runTool({}, dir.path());
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_TRUE(contains(bare.err, "gatecomp demo"));
    const ToolResult help = runTool({"--help"}, dir.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(contains(help.out, "process IN OUT"));
    // The list is kept by hand: a new sub-command is covered only once it is added here.
    for (const char* command : {"process", "demo", "curve", "builds", "presets"}) {
        const ToolResult h = runTool({command, "--help"}, dir.path());
        EXPECT_EQ(h.exitCode, 0) << command;
        EXPECT_TRUE(contains(h.out, std::string("usage: gatecomp ") + command)) << h.out;
    }
    const ToolResult processHelp = runTool({"help", "process"}, dir.path());
    for (const char* option : {"--gate-threshold DB", "--gate-detector NAME", "shared or peak [peak]", "--lookahead MS"}) {
        EXPECT_TRUE(contains(processHelp.out, option)) << option << " missing in\n" << processHelp.out;
    }
    // None of the calls above may leave a file in the directory, not even the help of commands
    // that write files.
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
