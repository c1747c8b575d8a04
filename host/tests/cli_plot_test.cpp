// The plot tells what the run did: the total gain it draws is the gain the
// output file got (dry share, make-up, mix, bypass, output gain and
// lookahead included), the settings panel names every changed setting in the
// editor's words, and the transfer curve is the chain's steady output with
// the gate's close level marked. The traces are read as numbers where the
// plot computes them, and the picture is checked where they land on it.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio_file.h"
#include "direct_call.h"
#include "file_run.h"
#include "gatecomp/rich_chain.h"
#include "guitar_take.h"
#include "level_history.h"
#include "plot.h"
#include "plot_traces.h"
#include "support/audio_files.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

namespace kit = gatecomp::kit;
namespace cli = gatecomp::cli;
using namespace hosttest;

namespace {

constexpr int kBins = 880;  // as the tool draws them

// The demo's take through the richer chain in-process, with the history the
// plot is drawn from; the input and output samples to measure against.
struct TakeRun {
    kit::RichSettings settings;
    kit::Setup setup;
    std::unique_ptr<cli::LevelHistory> history;
    std::vector<float> in, out;
};

TakeRun runTake(const ScratchDir& dir, kit::RichSettings settings, int bins = kBins, int blockFrames = 256) {
    TakeRun run;
    run.in = cli::guitarTake();
    writeFile(dir / "take.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, cli::kTakeSampleRate, run.in);
    settings.sampleRate = cli::kTakeSampleRate;
    run.settings = settings;
    run.setup = kit::makeSetup(settings);
    const kit::Deliverable deliverable = kit::Deliverable::loadSuited(platformDir());
    cli::InputAudio input(dir / "take.wav");
    const int fd = ::open((dir / "out.wav").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    {
        cli::OutputAudio output(fd, "out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, cli::SamplePath::Float32, 1,
                                cli::kTakeSampleRate, false);
        run.history = std::make_unique<cli::LevelHistory>(input.frames(), input.sampleRate(), bins);
        cli::RunOptions options;
        options.blockFrames = blockFrames;
        options.progress = false;
        options.rich = &run.settings;
        cli::runFile(input, output, deliverable, run.setup, options, *run.history);
        output.finish();
    }
    ::close(fd);
    run.out = readFloat(dir / "out.wav");
    return run;
}

// Output over input, in dB, over the samples of the column centred at t.
double measuredGainDb(const TakeRun& run, double t) {
    const double half = run.history->secondsPerBin() / 2.0;
    const auto from = static_cast<std::size_t>(std::lround((t - half) * cli::kTakeSampleRate));
    const auto to = std::min(run.in.size(), static_cast<std::size_t>(std::lround((t + half) * cli::kTakeSampleRate)));
    double in = 0.0, out = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        in += static_cast<double>(run.in[i]) * run.in[i];
        out += static_cast<double>(run.out[i]) * run.out[i];
    }
    return in > 0.0 && out > 0.0 ? 10.0 * std::log10(out / in) : NAN;
}

// The columns whose total gain holds still over them and their neighbours,
// so that the gain at the ends of the blocks is the gain of every sample.
std::vector<std::size_t> steadyColumns(const cli::Trace& total) {
    std::vector<std::size_t> steady;
    for (std::size_t i = 1; i + 1 < total.t.size(); ++i) {
        bool still = true;
        for (std::size_t j = i - 1; j <= i + 1; ++j) {
            still = still && std::fabs(total.low[j] - total.line[i]) < 0.02 && std::fabs(total.high[j] - total.line[i]) < 0.02;
        }
        if (still) steady.push_back(i);
    }
    return steady;
}

struct GainCase {
    const char* name;
    std::function<void(kit::RichSettings&)> apply;
    int bins = kBins;
    int blockFrames = 256;
};

const GainCase kGainCases[] = {
    {"mix 50 %", [](kit::RichSettings& s) { s.mixPercent = 50.0; }},
    {"make-up +6 dB, mix 50 %", [](kit::RichSettings& s) { s.makeUpDb = 6.0, s.mixPercent = 50.0; }},
    {"make-up -12 dB", [](kit::RichSettings& s) { s.makeUpDb = -12.0; }},
    {"output gain +6 dB, mix 70 %", [](kit::RichSettings& s) { s.outputGainSteps = 1, s.mixPercent = 70.0; }},
    {"bypassed", [](kit::RichSettings& s) { s.enabled = false; }},
    {"lookahead 2 ms, mix 30 %", [](kit::RichSettings& s) { s.lookaheadMs = 2.0, s.mixPercent = 30.0; }},
    // Columns of 128 frames, far shorter than the lookahead: the gate opens
    // before each note in the file's time, and the plot shows it there.
    {"lookahead 10 ms, mix 30 %, short columns", [](kit::RichSettings& s) { s.lookaheadMs = 10.0, s.mixPercent = 30.0; },
     3750, 64},
};

TEST(PlotTraces, TotalGainIsWhatTheOutputFileGot) {
    for (const GainCase& c : kGainCases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        kit::RichSettings settings;
        c.apply(settings);
        const TakeRun run = runTake(dir, settings, c.bins, c.blockFrames);
        const cli::PlotTraces traces = cli::tracesOf(*run.history);
        ASSERT_EQ(traces.total.t.size(), static_cast<std::size_t>(c.bins));
        int checked = 0, rests = 0;
        for (const std::size_t i : steadyColumns(traces.total)) {
            const double measured = measuredGainDb(run, traces.total.t[i]);
            if (std::isnan(measured)) continue;
            EXPECT_NEAR(traces.total.line[i], measured, 0.1) << "at " << traces.total.t[i] << " s";
            ++checked;
            rests += traces.gate.line[i] < -60.0;
        }
        // Between the notes (the gate at its floor) and in the notes.
        EXPECT_GT(rests, 50);
        EXPECT_GT(checked, rests + 50);
    }
}

TEST(PlotTraces, InputAndOutputLevelsPerColumn) {
    ScratchDir dir;
    const TakeRun run = runTake(dir, kit::RichSettings{});
    const cli::PlotTraces traces = cli::tracesOf(*run.history);
    ASSERT_EQ(traces.input.t.size(), static_cast<std::size_t>(kBins));
    for (std::size_t i = 0; i < traces.input.t.size(); ++i) {
        ASSERT_LE(traces.input.low[i], traces.input.line[i] + 1e-9);
        ASSERT_LE(traces.input.line[i], traces.input.high[i] + 1e-9);
    }
    // The highest block peak of the columns is the take's sample peak.
    double peak = 0.0, top = cli::kSilentDb;
    for (const float s : run.in) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    for (const double v : traces.input.high) top = std::max(top, v);
    EXPECT_NEAR(top, 20.0 * std::log10(peak), 1e-6);
}

// The settings panel: the library's settings every one, the richer chain's
// where they are not at their defaults, as the editor writes them.
TEST(PlotSettings, ListsEveryChangedSettingInTheEditorsWords) {
    struct Case {
        const char* name;
        std::function<void(kit::RichSettings&)> apply;
        std::vector<std::pair<std::string, std::string>> richLines;
    };
    const Case cases[] = {
        {"defaults", [](kit::RichSettings&) {}, {}},
        {"the five of the report",
         [](kit::RichSettings& s) {
             s.gateHysteresisDb = 6.0, s.gateHoldMs = 100.0, s.keyHighPassOn = true, s.keyHighPassHz = 150.0;
             s.makeUpDb = 6.0, s.mixPercent = 50.0;
         },
         {{"Gate hysteresis", "6.0 dB"}, {"Gate hold", "100 ms"}, {"Key high-pass", "150 Hz"},
          {"Make-up gain", "6.0 dB"}, {"Mix", "50 %"}}},
        {"the others",
         [](kit::RichSettings& s) {
             s.gateDetector = kit::GateDetector::Shared, s.keyLowPassOn = true, s.keyLowPassHz = 2000.0;
             s.keyListen = true, s.enabled = false, s.lookaheadMs = 2.0, s.externalKey = true;
             s.curveSize = 256, s.int16Overs = kit::Int16Overs::Wrap;
         },
         {{"Key low-pass", "2.00 kHz"}, {"Key listen", "on"}, {"External key", "key.wav"}, {"Enabled", "off"},
          {"Gate detector", "shared"}, {"Lookahead", "2.00 ms"}, {"Curve size", "256"},
          {"16-bit overs", "wrap around (the library's)"}}},
        // A filter's corner without the filter is not a setting of the sound.
        {"a corner of a filter that is off", [](kit::RichSettings& s) { s.keyHighPassHz = 300.0; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::RichSettings s;
        s.compThresholdDb = -24.0, s.outputGainSteps = 2, s.detectorAttackMs = 0.5;
        c.apply(s);
        const std::vector<cli::SettingLine> lines = cli::settingLines(s, "key.wav");
        ASSERT_EQ(lines.size(), 12 + c.richLines.size());
        EXPECT_EQ(lines[0].label, "Compressor threshold");
        EXPECT_EQ(lines[0].value, "-24.0 dB");
        EXPECT_TRUE(lines[0].changed);
        EXPECT_EQ(lines[5].label, "Detector attack");
        EXPECT_EQ(lines[5].value, "500 µs");
        EXPECT_FALSE(lines[5].changed);
        EXPECT_EQ(lines[11].value, "+12.0 dB");
        for (std::size_t i = 0; i < c.richLines.size(); ++i) {
            EXPECT_EQ(lines[12 + i].label, c.richLines[i].first);
            EXPECT_EQ(lines[12 + i].value, c.richLines[i].second);
            EXPECT_TRUE(lines[12 + i].changed);
        }
    }
}

// The transfer curve is the chain's output for a steady level: a constant
// input (whose envelope and peak are its level) through the richer chain.
TEST(PlotTransfer, CurveIsTheChainsSteadyOutput) {
    struct Case {
        const char* name;
        double inputDb;
        std::function<void(kit::RichSettings&)> apply;
    };
    const Case cases[] = {
        {"gate closed, mix 50 %", -70.0, [](kit::RichSettings& s) { s.mixPercent = 50.0; }},
        {"compressing, make-up +6 dB", -6.0, [](kit::RichSettings& s) { s.makeUpDb = 6.0; }},
        {"compressing, output gain +12 dB, mix 25 %", -10.0,
         [](kit::RichSettings& s) { s.outputGainSteps = 2, s.mixPercent = 25.0; }},
        {"bypassed, gate closed", -80.0, [](kit::RichSettings& s) { s.enabled = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::RichSettings s;
        c.apply(s);
        kit::RichProcessor processor(s);
        const std::vector<float> in(48000, static_cast<float>(kit::dbToLinear(c.inputDb)));
        std::vector<float> out(in.size());
        processor.process(in.data(), out.data(), static_cast<std::int32_t>(in.size()));
        const double outDb = kit::linearToDb(std::fabs(out.back()));
        EXPECT_NEAR(cli::steadyOutputDb(kit::makeSetup(s), s, c.inputDb), outDb, 0.2);
    }
}

struct Image {
    int width = 0, height = 0, stride = 0;
    std::vector<unsigned char> data;

    explicit Image(const std::string& png) {
        cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            width = cairo_image_surface_get_width(s);
            height = cairo_image_surface_get_height(s);
            stride = cairo_image_surface_get_stride(s);
            const unsigned char* d = cairo_image_surface_get_data(s);
            data.assign(d, d + static_cast<std::size_t>(stride) * height);
        }
        cairo_surface_destroy(s);
    }
    // Red, green, blue at (x, y).
    std::array<int, 3> at(int x, int y) const {
        const unsigned char* p = data.data() + static_cast<std::size_t>(y) * stride + 4 * x;
        return {p[2], p[1], p[0]};
    }
};

bool dark(std::array<int, 3> c) { return c[0] < 90 && c[1] < 90 && c[2] < 90; }
bool gateMark(std::array<int, 3> c) { return c[0] > 150 && c[0] - c[1] > 80 && c[2] > c[1] + 30; }

int countIn(const Image& image, int x0, int x1, int y0, int y1, bool (*test)(std::array<int, 3>)) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) n += test(image.at(x, y));
    }
    return n;
}

// The picture of the report's run: the total gain's line lies at the
// file's gain between the notes, the settings panel lists the changed
// settings, the transfer panel marks the close level.
TEST(PlotPicture, ShowsTheGainTheSettingsAndTheCloseLevel) {
    ScratchDir dir;
    kit::RichSettings settings;
    settings.gateHysteresisDb = 6.0, settings.gateHoldMs = 100.0, settings.keyHighPassOn = true;
    settings.keyHighPassHz = 150.0, settings.makeUpDb = 6.0, settings.mixPercent = 50.0;
    const TakeRun run = runTake(dir, settings);
    const ToolResult r = runTool({"process", "take.wav", "tool-out.wav", "--gate-hysteresis", "6", "--gate-hold", "100",
                                  "--key-high-pass", "150", "--make-up", "6", "--mix", "50", "--plot", "p.png"},
                                 dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(readFloat(dir / "tool-out.wav"), run.out) << "the in-process run is the tool's";
    const ToolResult plain = runTool({"process", "take.wav", "tool-out.wav", "--plot", "plain.png"}, dir.path());
    ASSERT_EQ(plain.exitCode, 0) << plain.err;

    const cli::PlotTraces traces = cli::tracesOf(*run.history);
    const cli::PlotInput input{"", "", run.history.get(), run.settings, &run.setup};
    const cli::PlotLayout l = cli::plotLayout(input, traces);
    const Image image(dir / "p.png"), plainImage(dir / "plain.png");
    ASSERT_EQ(image.width, l.width);

    // Between the notes: the one dark line in the gain panel's column is
    // the total, within two pixels of the file's gain there (-6 dB).
    const cli::Axes gains(nullptr, l.gains, l.time, l.gainDb);
    int rests = 0;
    for (const std::size_t i : steadyColumns(traces.total)) {
        if (traces.gate.line[i] > -60.0) continue;
        const double measured = measuredGainDb(run, traces.total.t[i]);
        ASSERT_NEAR(measured, -6.0, 0.1);
        const int x = static_cast<int>(gains.px(traces.total.t[i]));
        const int y = static_cast<int>(std::lround(gains.py(measured)));
        const int top = static_cast<int>(l.gains.y) + 2, bottom = static_cast<int>(l.gains.y + l.gains.h) - 2;
        EXPECT_GT(countIn(image, x, x + 1, y - 2, y + 3, dark), 0) << "no line at " << traces.total.t[i] << " s";
        EXPECT_EQ(countIn(image, x, x + 1, top, y - 2, dark) + countIn(image, x, x + 1, y + 3, bottom, dark), 0)
            << "a dark line elsewhere at " << traces.total.t[i] << " s";
        ++rests;
    }
    EXPECT_GT(rests, 50);

    // The settings panel's second column: the changed settings of the
    // richer chain in dark text; with the defaults, none.
    const int colX = static_cast<int>(l.transfer.x - 60.0 + 225.0 + 18.0);
    const int colY = static_cast<int>(l.transfer.y + l.transfer.h + 70.0 + 8.0);
    EXPECT_GT(countIn(image, colX, l.width, colY, colY + 17 * 5 + 4, dark), 200);
    EXPECT_EQ(countIn(plainImage, colX, l.width, colY, colY + 17 * 5 + 4, dark), 0);

    // The transfer panel: the close level (-56 dBFS) marked in the gate's
    // colour; with the default hysteresis of 3 dB at -53 dBFS instead.
    const cli::Axes transfer(nullptr, l.transfer, l.transferInDb, l.transferOutDb);
    const int y0 = static_cast<int>(l.transfer.y) + 40, y1 = static_cast<int>(l.transfer.y + l.transfer.h) - 40;
    const auto marked = [&](const Image& im, double db) {
        const int x = static_cast<int>(transfer.px(db));
        return countIn(im, x - 1, x + 2, y0, y1, gateMark);
    };
    EXPECT_GT(marked(image, -56.0), 40);
    EXPECT_EQ(marked(image, -53.0), 0);
    EXPECT_GT(marked(plainImage, -53.0), 40);
    EXPECT_EQ(marked(plainImage, -56.0), 0);
}

}  // namespace
