// Lookahead: the gate and the compressor hear the signal early, so a pluck
// after silence comes through whole; the output is delayed by exactly the
// lookahead, in every layout and block size, and the tool lines its output
// up with its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "gatecomp/rich_chain.h"
#include "support/audio_files.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

namespace {

using namespace gatecomp::kit;

// Half a second of silence, then a plucked 110 Hz note (ten harmonics, 1/k,
// from phase 0) decaying over 0.4 s.
std::vector<float> pluck(double rate) {
    std::vector<float> x(static_cast<std::size_t>(rate * 2.0), 0.0f);
    const auto start = static_cast<std::size_t>(rate / 2.0);
    for (std::size_t i = start; i < x.size(); ++i) {
        const double t = static_cast<double>(i - start) / rate;
        double v = 0.0;
        for (int k = 1; k <= 10; ++k) v += std::sin(2.0 * std::numbers::pi * 110.0 * k * t) / k;
        x[i] = static_cast<float>(0.5 * v * std::exp(-t / 0.4));
    }
    return x;
}

double peak(const float* y, std::size_t n) {
    double p = 0.0;
    for (std::size_t i = 0; i < n; ++i) p = std::max(p, std::fabs(static_cast<double>(y[i])));
    return p;
}

// The share of the pluck's first millisecond's peak that comes through,
// the output taken back by the latency.
double keptOfTheAttack(const RichSettings& s) {
    const std::vector<float> x = pluck(s.sampleRate);
    RichProcessor p(s);
    std::vector<float> y(x.size());
    p.process(x.data(), y.data(), static_cast<std::int32_t>(x.size()));
    const auto start = static_cast<std::size_t>(s.sampleRate / 2.0);
    const auto ms = static_cast<std::size_t>(s.sampleRate / 1000.0);
    return peak(y.data() + start + static_cast<std::size_t>(p.latencyFrames()), ms) / peak(x.data() + start, ms);
}

// The gate alone (ratio 1) with the default open time lets about two thirds
// of the first peak through; 2 ms of lookahead, at least 90 %.
TEST(Lookahead, APluckAfterSilenceComesThroughWhole) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        RichSettings s;
        s.sampleRate = rate;
        s.compRatio = 1.0;
        const double without = keptOfTheAttack(s);
        s.lookaheadMs = 2.0;
        const double with = keptOfTheAttack(s);
        EXPECT_LT(without, 0.8) << rate;
        EXPECT_GE(with, 0.9) << rate;
    }
}

struct Layout {
    int channels;
    bool interleaved, int16, inPlace;
    std::int32_t block;
};

constexpr Layout kLayouts[] = {
    {1, false, false, false, 4096}, {1, false, false, true, 1},  {1, false, true, false, 333},
    {2, false, false, false, 256},  {2, true, false, true, 64},  {2, true, true, false, 1500},
    {1, true, true, true, 7},
};

// With the mix at 0 % the output is the dry input alone: under lookahead it
// is the input delayed by exactly the lookahead, silence before it, in every
// layout and block size (the delay runs in parts of its own across blocks).
TEST(Lookahead, DelaysTheOutputByExactlyTheLookahead) {
    const double rate = 48000.0;
    for (const Layout& l : kLayouts) {
        for (const double ms : {0.5, 2.0, 10.0}) {
            RichSettings s;
            s.sampleRate = rate;
            s.mixPercent = 0.0;
            s.lookaheadMs = ms;
            RichProcessor p(s);
            const auto delay = static_cast<std::size_t>(std::lround(ms * rate / 1000.0));
            ASSERT_EQ(static_cast<std::size_t>(p.latencyFrames()), delay);
            const std::size_t frames = 6000, n = frames * static_cast<std::size_t>(l.channels);
            std::vector<float> xf(n);
            std::vector<std::int16_t> xi(n);
            for (std::size_t i = 0; i < n; ++i) {
                xi[i] = static_cast<std::int16_t>((i * 7919 + 13) % 65536 - 32768);
                xf[i] = static_cast<float>(xi[i]) / 32768.0f;
            }
            std::vector<float> yf = l.inPlace ? xf : std::vector<float>(n);
            std::vector<std::int16_t> yi = l.inPlace ? xi : std::vector<std::int16_t>(n);
            for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(l.block)) {
                const auto part = static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(l.block), frames - at));
                const std::size_t o = at * static_cast<std::size_t>(l.interleaved ? l.channels : 1);
                if (l.interleaved) {
                    const std::size_t io = at * static_cast<std::size_t>(l.channels);
                    if (l.int16) {
                        p.processInterleaved(l.channels, (l.inPlace ? yi : xi).data() + io, yi.data() + io, part);
                    } else {
                        p.processInterleaved(l.channels, (l.inPlace ? yf : xf).data() + io, yf.data() + io, part);
                    }
                } else if (l.channels == 1) {
                    if (l.int16) {
                        p.process((l.inPlace ? yi : xi).data() + o, yi.data() + o, part);
                    } else {
                        p.process((l.inPlace ? yf : xf).data() + o, yf.data() + o, part);
                    }
                } else {
                    // Two planes of `frames` each.
                    if (l.int16) {
                        const std::int16_t* in = (l.inPlace ? yi : xi).data();
                        p.process(in + o, in + frames + o, yi.data() + o, yi.data() + frames + o, part);
                    } else {
                        const float* in = (l.inPlace ? yf : xf).data();
                        p.process(in + o, in + frames + o, yf.data() + o, yf.data() + frames + o, part);
                    }
                }
            }
            // Sample i of a channel: interleaved at i x channels + c, planes at c x frames + i.
            for (int c = 0; c < l.channels; ++c) {
                for (std::size_t i = 0; i < frames; ++i) {
                    const std::size_t at = l.interleaved ? i * static_cast<std::size_t>(l.channels) + static_cast<std::size_t>(c)
                                                         : static_cast<std::size_t>(c) * frames + i;
                    const std::size_t from = at - delay * (l.interleaved ? static_cast<std::size_t>(l.channels) : 1);
                    if (l.int16) {
                        const std::int16_t want = i < delay ? std::int16_t{0} : xi[from];
                        ASSERT_EQ(yi[at], want) << "channels " << l.channels << " block " << l.block << " ms " << ms << " frame " << i;
                    } else {
                        const float want = i < delay ? 0.0f : xf[from];
                        ASSERT_EQ(yf[at], want) << "channels " << l.channels << " block " << l.block << " ms " << ms << " frame " << i;
                    }
                }
            }
        }
    }
}

// A reset starts the delay over with silence.
TEST(Lookahead, ResetClearsTheDelay) {
    RichSettings s;
    s.mixPercent = 0.0;
    s.lookaheadMs = 1.0;
    RichProcessor p(s);
    std::vector<float> ones(480, 1.0f), y(480);
    p.process(ones.data(), y.data(), 480);
    p.reset();
    p.process(ones.data(), y.data(), 48);
    EXPECT_EQ(peak(y.data(), 48), 0.0);
}

// The tool takes its output back by the latency and runs the lookahead's
// last frames out of the delay: with the mix at 0 % the file it writes is
// its input, aligned and as long, in both sample paths.
TEST(Lookahead, TheToolsOutputIsAlignedWithItsInputAndAsLong) {
    hosttest::ScratchDir dir;
    std::vector<float> x(12345);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(((i * 7919) % 2001) - 1000) / 1024.0f;
    std::vector<std::int16_t> xi(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) xi[i] = static_cast<std::int16_t>(x[i] * 32.0f);
    hosttest::writeFile(dir / "f.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, x);
    hosttest::writeFile(dir / "i.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, xi);
    for (const char* ms : {"2", "10"}) {
        for (const char* file : {"f", "i"}) {
            const std::string in = std::string(file) + ".wav", out = std::string(file) + "-out.wav";
            const hosttest::ToolResult r =
                hosttest::runTool({"process", in, out, "--lookahead", ms, "--mix", "0", "--quiet"}, dir.path());
            ASSERT_EQ(r.exitCode, 0) << r.err;
            if (*file == 'f') {
                EXPECT_EQ(hosttest::readFloat(dir / out), x) << ms;
            } else {
                EXPECT_EQ(hosttest::readInt16(dir / out), xi) << ms;
            }
        }
    }
}

}  // namespace
