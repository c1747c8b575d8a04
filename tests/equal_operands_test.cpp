// Comparisons whose operands are equal: every comparison of the chain decides
// which way a tie goes, and with a NaN or infinite value on the side a tie
// must not take, the other way shows at once. One silent frame, in both
// formats, through the mono entry point, the stereo one with one channel and
// the linked pair, from a state in which every comparison ties:
//
//   envelope      input d = G (the guard; 0 without guards) = envelope: a tie takes the release
//   compressor    target 0.5 (every curve entry) = compGain: a tie takes the attack
//   gate target   compared value = gateThreshold: a tie opens the gate (target 1.0)
//   gate gain     target 1.0 = gateGain: a tie takes the close coefficient
//   gain meter    |q| = |held| with q = 0.5 - 0.25 and held -0.25: a tie keeps the held value
//   peak meters   held -0 and a value of +0 (builds without guards): a tie stores the value, +0
//
// A smoother that takes a finite coefficient on a tie stays where it is,
// (old - target) being 0; one that takes a NaN or infinite coefficient
// becomes NaN (0 x NaN, 0 x infinity). The other comparisons (the lookup
// level's limits, the applied gain's bound, the louder channel of the pair)
// choose between their own operands, so a tie gives the same value either way.
#include <cmath>
#include <limits>

#include "harness.h"

namespace gctest {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

enum class Path { Mono, StereoOneChannel, Pair };

struct Setting {
    Path path;
    bool int16;
};

const Setting kSettings[] = {{Path::Mono, false},  {Path::Mono, true}, {Path::StereoOneChannel, false},
                             {Path::StereoOneChannel, true}, {Path::Pair, false}, {Path::Pair, true}};

std::string nameOf(const Setting& s) {
    const char* const paths[] = {"mono", "stereo, one channel", "pair"};
    return std::string(paths[static_cast<int>(s.path)]) + (s.int16 ? ", Int16" : ", Float32");
}

class EqualOperands : public EveryDeliverable {
protected:
    // The guard as a float; 0 in builds without guards.
    float guard() const { return d().guards ? kGuardFloat : 0.0f; }

    // The value a path compares with gateThreshold after a silent frame from
    // an envelope of G: the guarded envelope, 2G; the stereo entry point's
    // has one guard more, 3G. All exact in float.
    float comparedWithThreshold(Path path) const {
        if (!d().guards) return 0.0f;
        const double compared = (path == Path::Mono ? 2.0 : 3.0) * kGuard;
        EXPECT_EQ(static_cast<double>(static_cast<float>(compared)), compared);
        return static_cast<float>(compared);
    }

    // Every comparison of the frame ties; every coefficient is 0.5.
    Rig tiedRig(Path path) const {
        Rig s = Rig::unity();
        s.curve.assign(s.curve.size(), 0.5f);
        for (float* c : {&s.params.envAttackCoef, &s.params.envReleaseCoef, &s.params.compAttackCoef,
                         &s.params.compReleaseCoef, &s.params.gateOpenCoef, &s.params.gateCloseCoef}) {
            *c = 0.5f;
        }
        s.params.gateThreshold = comparedWithThreshold(path);
        s.state = GateCompState{-0.0f, guard(), -0.0f, 0.5f, 1.0f, -0.25f};
        return s;
    }

    // One silent frame.
    void run(const Setting& setting, Rig& s) const {
        const GateCompProcessFn fn = setting.path == Path::Mono ? lib().mono : lib().stereo;
        if (setting.path == Path::Pair) {
            if (setting.int16) {
                runPair(fn, s, std::vector<std::int16_t>{0}, std::vector<std::int16_t>{0});
            } else {
                runPair(fn, s, std::vector<float>{0.0f}, std::vector<float>{0.0f});
            }
        } else if (setting.int16) {
            runOne(fn, s, std::vector<std::int16_t>{0});
        } else {
            runOne(fn, s, std::vector<float>{0.0f});
        }
    }
};

TEST_P(EqualOperands, EveryTieGoesTheWayOfItsRule) {
    const float twiceGuard = d().guards ? static_cast<float>(2.0 * kGuard) : 0.0f;
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(nameOf(setting));
        Rig s = tiedRig(setting.path);
        run(setting, s);
        EXPECT_EQ(bitsOf(s.state.envelope), bitsOf(guard()));
        EXPECT_EQ(s.state.compGain, 0.5f);
        EXPECT_EQ(s.state.gateGain, 1.0f);
        EXPECT_EQ(s.state.gainMeter, -0.25f);
        EXPECT_EQ(bitsOf(s.state.inputPeak), bitsOf(guard()));
        EXPECT_EQ(bitsOf(s.state.envelopePeak), bitsOf(twiceGuard));
    }
}

// A tie of a smoother with a NaN or infinite coefficient on either side.
TEST_P(EqualOperands, SmoothersTakeTheCoefficientOfTheirRule) {
    struct Smoother {
        const char* what;
        float GateCompState::*field;
        float GateCompParams::*onTie;  // the coefficient a tie takes
        float GateCompParams::*other;
    };
    const Smoother smoothers[] = {
        {"envelope", &GateCompState::envelope, &GateCompParams::envReleaseCoef, &GateCompParams::envAttackCoef},
        {"compressor gain", &GateCompState::compGain, &GateCompParams::compAttackCoef, &GateCompParams::compReleaseCoef},
        {"gate gain", &GateCompState::gateGain, &GateCompParams::gateCloseCoef, &GateCompParams::gateOpenCoef},
    };
    for (const Setting& setting : kSettings) {
        for (const Smoother& m : smoothers) {
            for (const float x : {kNaN, kInf, -kInf}) {
                SCOPED_TRACE(nameOf(setting) + ", " + m.what + ", coefficient " + std::to_string(x));
                Rig s = tiedRig(setting.path);
                const float before = s.state.*m.field;
                s.params.*m.other = x;
                run(setting, s);
                EXPECT_EQ(bitsOf(s.state.*m.field), bitsOf(before)) << "the other coefficient is taken";

                Rig t = tiedRig(setting.path);
                t.params.*m.onTie = x;
                run(setting, t);
                EXPECT_TRUE(std::isnan(t.state.*m.field)) << "the coefficient of a tie is not taken: "
                                                          << t.state.*m.field;
            }
        }
    }
}

// The envelope at the threshold opens the gate, just below it the gate
// closes toward the floor, whatever the floor.
TEST_P(EqualOperands, GateOpensAtTheThresholdWhateverTheFloor) {
    for (const Setting& setting : kSettings) {
        for (const float floor : {0.25f, kNaN, kInf, -kInf}) {
            SCOPED_TRACE(nameOf(setting) + ", floor " + std::to_string(floor));
            Rig s = tiedRig(setting.path);
            s.params.gateFloorGain = floor;
            run(setting, s);
            EXPECT_EQ(s.state.gateGain, 1.0f);

            // Closing with the close coefficient 0.5 from 1.0: 0.625 toward
            // 0.25; NaN toward a NaN or infinite floor.
            Rig t = tiedRig(setting.path);
            t.params.gateFloorGain = floor;
            // (Without guards the compared value is 0: the smallest normal
            // float is above it, where a denormal would be 0 to a build that
            // sets DAZ.)
            const float at = t.params.gateThreshold;
            t.params.gateThreshold = at > 0.0f ? std::nextafter(at, kInf) : std::numeric_limits<float>::min();
            run(setting, t);
            if (std::isfinite(floor)) {
                EXPECT_EQ(t.state.gateGain, 0.625f);
            } else {
                EXPECT_TRUE(std::isnan(t.state.gateGain)) << t.state.gateGain;
            }
        }
    }
}

GATECOMP_FOR_EVERY_DELIVERABLE(EqualOperands);

}  // namespace
}  // namespace gctest
