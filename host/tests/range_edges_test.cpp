// The ends of every setting's range, from the control table: the tool
// accepts each end and refuses the value one step past it (the next double
// for a real setting, the next whole number for the others) with its
// message; the plugin processor holds a value one step past an end as that
// end and sounds exactly as at the end.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "direct_call.h"
#include "gatecomp/controls.h"
#include "gatecomp/plugin_processor.h"
#include "support/audio_files.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

namespace kit = gatecomp::kit;
using namespace hosttest;

namespace {

constexpr int kRate = 48000;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The value one step beyond an end of a control's range, `up` past the
// maximum, else below the minimum; `whole` where only whole numbers can be
// given (a file's sample rate).
double pastEnd(const kit::Control& c, bool up, bool whole = false) {
    const double end = up ? c.max : c.min;
    if (c.kind == kit::ValueKind::Real && !whole) return std::nextafter(end, up ? kInf : -kInf);
    return up ? end + 1.0 : end - 1.0;
}

// The shortest decimal that reads back as `value`.
std::string decimal(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Edge {
    double value;  // in the control's units
    bool accepted;
};

std::vector<Edge> edgesOf(const kit::Control& c, bool whole) {
    return {{c.min, true}, {c.max, true}, {pastEnd(c, false, whole), false}, {pastEnd(c, true, whole), false}};
}

// Every setting the tool takes a value for: through its option (in the
// option's units), the sample rate through the input file's.
TEST(RangeEdges, TheToolAcceptsEachEndAndRefusesOneStepPast) {
    ScratchDir dir;
    const std::vector<float> take = makeTake(480, 1, kRate);
    writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, take);
    int tried = 0;
    for (const kit::Control& c : kit::allControls()) {
        const bool rate = c.field == kit::SettingsField::SampleRate;
        if (!rate && (!c.option.name || c.option.flag)) continue;  // no value the tool takes
        for (const Edge& e : edgesOf(c, rate)) {
            std::vector<std::string> args{"process", "in.wav", "out.wav", "--quiet"};
            std::string text;
            if (rate) {
                const int hz = static_cast<int>(e.value);
                ASSERT_EQ(hz, e.value) << "sample rate";
                writeFile(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, hz, take);
                text = "sample rate " + std::to_string(hz) + " Hz: must be between";
            } else {
                const std::string option = std::string("--") + c.option.name;
                args.insert(args.end(), {option, decimal(e.value * c.option.perUnit)});
                text = option + " " + args.back() + ": ";
            }
            std::remove((dir / "out.wav").c_str());
            const ToolResult r = runTool(args, dir.path());
            const std::string what = std::string(c.label) + " " + decimal(e.value);
            ++tried;
            if (e.accepted) {
                EXPECT_EQ(r.exitCode, 0) << what << ": " << r.err;
                EXPECT_TRUE(exists(dir / "out.wav")) << what;
                continue;
            }
            EXPECT_EQ(r.exitCode, rate ? 1 : 2) << what << " was not refused";
            EXPECT_TRUE(contains(r.err, text) && contains(r.err, "must be")) << what << ": " << r.err;
            EXPECT_FALSE(exists(dir / "out.wav")) << what;
        }
    }
    EXPECT_GT(tried, 0);
}

// Every plugin control: one step past an end is that end, in the value the
// processor holds (what a host shows and saves) and in every output sample.
TEST(RangeEdges, ThePluginProcessorHoldsOneStepPastAnEndAsThatEnd) {
    constexpr std::uint32_t kBlock = 256;
    const std::vector<float> take = makeTake(kBlock * 4, 1, kRate);
    for (std::size_t i = 0; i < kit::kAllPluginControlCount; ++i) {
        const kit::Control& c = kit::allPluginControls()[i];
        for (const bool up : {false, true}) {
            const double end = up ? c.max : c.min;
            const std::string what = std::string(c.symbol) + " " + decimal(pastEnd(c, up));
            std::vector<float> out[2];
            for (const double value : {pastEnd(c, up), end}) {
                kit::PluginProcessor p(kit::Channels::Mono, platformDir());
                p.activate(kRate);
                p.setControl(i, value);
                EXPECT_EQ(p.control(i), end) << what;
                std::vector<float>& o = out[value == end];
                o.resize(take.size());
                for (std::size_t at = 0; at < take.size(); at += kBlock) {
                    const float* in = take.data() + at;
                    float* dest = o.data() + at;
                    p.run(&in, &dest, kBlock);
                }
            }
            for (std::size_t k = 0; k < take.size(); ++k) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(out[0][k]), std::bit_cast<std::uint32_t>(out[1][k]))
                    << what << ": sample " << k << " is " << out[0][k] << ", at " << decimal(end) << " "
                    << out[1][k];
            }
        }
    }
}

}  // namespace
