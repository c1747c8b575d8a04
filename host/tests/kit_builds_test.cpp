// Builds, processors and loading: which build suits which processor, the
// refusal of a build the processor cannot run, loading errors, and the
// settings' meaning once a loaded deliverable runs them (steady levels
// through the compressor and the gate, worked out by hand).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "direct_call.h"
#include "gatecomp/host_kit.h"
#include "gatecomp/host_kit_c.h"
#include "module/build_profile.h"

namespace kit = gatecomp::kit;

namespace {

TEST(KitBuilds, OneBuildPerProfile) {
    ASSERT_EQ(kit::allBuilds().size(), gatecomp::kBuildProfiles.size());
    for (std::size_t i = 0; i < gatecomp::kBuildProfiles.size(); ++i) {
        EXPECT_EQ(kit::allBuilds()[i].line, gatecomp::kBuildProfiles[i].releaseLine);
    }
    // What a build needs, from its instruction set and floating-point mode.
    EXPECT_EQ(kit::findBuild(3, "GENERIC_MULTI_CORE")->requirement, kit::Requirement::Sse2Daz);
    EXPECT_EQ(kit::findBuild(3, "PENTIUM4")->requirement, kit::Requirement::Sse2);
    EXPECT_EQ(kit::findBuild(1, "PENTIUM3")->instructions, "x87 + SSE");
    EXPECT_EQ(kit::findBuild(1, "K6")->requirement, kit::Requirement::Fpu);
    ASSERT_NE(kit::findBuild(2, "athlon4"), nullptr);  // any case
    EXPECT_EQ(kit::findBuild(2, "athlon4")->requirement, kit::Requirement::Sse);
    EXPECT_EQ(kit::findBuild(1, "GENERIC_MULTI_CORE"), nullptr);
    EXPECT_EQ(kit::findBuild(2, "K6"), nullptr);
    EXPECT_EQ(kit::buildName(*kit::findBuild(1, "K6")), "line1/K6");
}

TEST(KitBuilds, PickAndRunByProcessor) {
    struct Case {
        kit::CpuFeatures cpu;
        int line;
        const char* target;
        bool runsMultiCore, runsPentium4, runsAthlon4Line2;
    };
    const Case cases[] = {
        {{true, true, true}, 3, "GENERIC_MULTI_CORE", true, true, true},
        {{true, true, false}, 3, "PENTIUM4", false, true, true},
        {{true, false, false}, 2, "ATHLON4", false, false, true},
        {{false, false, false}, 2, "GENERIC", false, false, false},
    };
    for (const Case& c : cases) {
        const kit::BuildInfo& picked = kit::pickBuild(c.cpu);
        EXPECT_EQ(picked.line, c.line) << kit::describe(c.cpu);
        EXPECT_EQ(picked.target, c.target) << kit::describe(c.cpu);
        EXPECT_TRUE(kit::canRun(picked, c.cpu));
        EXPECT_EQ(kit::canRun(*kit::findBuild(3, "GENERIC_MULTI_CORE"), c.cpu), c.runsMultiCore);
        EXPECT_EQ(kit::canRun(*kit::findBuild(1, "PENTIUM4"), c.cpu), c.runsPentium4);
        EXPECT_EQ(kit::canRun(*kit::findBuild(2, "ATHLON4"), c.cpu), c.runsAthlon4Line2);
        EXPECT_TRUE(kit::canRun(*kit::findBuild(1, "K6"), c.cpu));
    }
}

TEST(KitBuilds, ThisProcessorHasSse2) {
    // Every x86-64 processor has SSE and SSE2.
    const kit::CpuFeatures cpu = kit::detectCpu();
    EXPECT_TRUE(cpu.sse);
    EXPECT_TRUE(cpu.sse2);
}

TEST(KitBuilds, PathsAndTheBuildsTheyName) {
    const kit::BuildInfo& p4 = *kit::findBuild(3, "PENTIUM4");
    EXPECT_EQ(kit::deliverablePath("/opt/x86_64-linux", p4), "/opt/x86_64-linux/line3/_ZV_PENTIUM4.so");
    EXPECT_EQ(kit::deliverablePath("/opt/x86_64-linux/", p4), "/opt/x86_64-linux/line3/_ZV_PENTIUM4.so");
    struct Case {
        const char* path;
        const kit::BuildInfo* build;
    };
    const Case cases[] = {
        {"/opt/x86_64-linux/line3/_ZV_PENTIUM4.so", &p4},
        {"line1/_ZV_K6.so", kit::findBuild(1, "K6")},
        {"/opt/line2/_ZV_K6.so", nullptr},  // no such build
        {"/opt/line4/_ZV_PENTIUM4.so", nullptr},
        {"/opt/other/_ZV_PENTIUM4.so", nullptr},
        {"_ZV_PENTIUM4.so", nullptr},
        {"/opt/line3/libsomething.so", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::buildOfPath(c.path), c.build) << c.path;
}

TEST(KitLoading, RefusesABuildThisProcessorCannotRun) {
    const kit::CpuFeatures noSse{};
    try {
        kit::Deliverable::load(hosttest::platformDir(), *kit::findBuild(3, "PENTIUM4"), noSse);
        FAIL() << "loaded";
    } catch (const kit::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("needs SSE2"), std::string::npos) << e.what();
    }
    // By path too: the file name tells the build.
    const kit::CpuFeatures noDaz{true, true, false};
    EXPECT_THROW(kit::Deliverable::load(hosttest::deliverablePath(3, "GENERIC_MULTI_CORE"), noDaz), kit::LoadError);
}

TEST(KitLoading, ReportsFilesThatAreNoDeliverable) {
    try {
        kit::Deliverable::load("/nonexistent/_ZV_PENTIUM4.so");
        FAIL() << "loaded";
    } catch (const kit::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot load /nonexistent/_ZV_PENTIUM4.so"), std::string::npos);
    }
    try {
        kit::Deliverable::load(GATECOMP_TEST_OTHER_LIBRARY);
        FAIL() << "loaded";
    } catch (const kit::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("does not export GuitarGateCompMproc"), std::string::npos) << e.what();
    }
}

// Programs that check deliverables load every build, whatever this processor
// offers.
TEST(KitLoading, UncheckedLoadTakesAnyBuild) {
    const std::string path = hosttest::deliverablePath(3, "GENERIC_MULTI_CORE");
    const kit::Deliverable d = kit::Deliverable::loadUnchecked(path);
    EXPECT_EQ(d.build(), kit::findBuild(3, "GENERIC_MULTI_CORE"));
    EXPECT_NE(d.stereo(), nullptr);
    EXPECT_EQ(d.library().symbol("GuitarGateCompMproc"), reinterpret_cast<void*>(d.mono()));
    EXPECT_EQ(d.library().ordinal(62), nullptr);  // ELF has no ordinals
    EXPECT_THROW(kit::Deliverable::loadUnchecked(GATECOMP_TEST_OTHER_LIBRARY), kit::LoadError);
}

TEST(KitLoading, AnySharedLibrary) {
    const kit::SharedLibrary other = kit::SharedLibrary::open(GATECOMP_TEST_OTHER_LIBRARY);
    const auto something = reinterpret_cast<int (*)()>(other.symbol("gatecompTestSomethingElse"));
    ASSERT_NE(something, nullptr);
    EXPECT_EQ(something(), 42);
    EXPECT_EQ(other.symbol("GuitarGateCompMproc"), nullptr);
    EXPECT_EQ(std::string(kit::SharedLibrary::suffix()), ".so");
    EXPECT_FALSE(kit::SharedLibrary::hasOrdinals());
    try {
        kit::SharedLibrary::open("/nonexistent/module.so");
        FAIL() << "opened";
    } catch (const kit::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot load /nonexistent/module.so"), std::string::npos);
    }
}

// The C entry: a platform directory gives the suited build, a file itself;
// errors come back as text, cut to the caller's buffer.
TEST(KitLoading, FromC) {
    GateCompKitDeliverable* suited = gatecomp_kit_load(hosttest::platformDir().c_str(), nullptr, 0);
    ASSERT_NE(suited, nullptr);
    EXPECT_EQ(gatecomp_kit_path(suited), hosttest::suitedDeliverablePath());
    EXPECT_NE(gatecomp_kit_mono(suited), nullptr);
    EXPECT_NE(gatecomp_kit_stereo(suited), nullptr);
    gatecomp_kit_unload(suited);

    const std::string k6 = hosttest::deliverablePath(1, "K6");
    GateCompKitDeliverable* file = gatecomp_kit_load(k6.c_str(), nullptr, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(gatecomp_kit_path(file), k6);
    gatecomp_kit_unload(file);
    gatecomp_kit_unload(nullptr);

    char error[16];
    EXPECT_EQ(gatecomp_kit_load("/nonexistent/_ZV_K6.so", error, sizeof error), nullptr);
    EXPECT_EQ(std::string(error), "cannot load /no");
    char wide[256];
    EXPECT_EQ(gatecomp_kit_load(GATECOMP_TEST_OTHER_LIBRARY, wide, sizeof wide), nullptr);
    EXPECT_NE(std::string(wide).find("does not export GuitarGateCompMproc"), std::string::npos) << wide;
}

TEST(KitLoading, LoadsTheSuitedBuild) {
    kit::Deliverable d = kit::Deliverable::loadSuited(hosttest::platformDir());
    ASSERT_NE(d.mono(), nullptr);
    ASSERT_NE(d.stereo(), nullptr);
    EXPECT_EQ(d.build(), &kit::pickBuild(kit::detectCpu()));
    kit::Deliverable moved = std::move(d);
    EXPECT_EQ(d.mono(), nullptr);
    EXPECT_NE(moved.mono(), nullptr);
}

// A steady level for a second, through the mono entry point; returns the
// last output sample over the input level.
double settledGain(const kit::Deliverable& d, const kit::Settings& s, float level) {
    const kit::Setup setup = kit::makeSetup(s);
    GateCompState state = kit::initialState(setup.params);
    const float* curve = setup.curve.data();
    std::vector<float> in(static_cast<std::size_t>(s.sampleRate), level), out(in.size());
    const ChannelBuffer ib{in.data(), 1, SAMPLE_FORMAT_FLOAT32, 0, 0}, ob{out.data(), 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
    std::int32_t frames = 0;
    d.mono()(&ib, 1, static_cast<std::int32_t>(in.size()), &ob, 1, &frames, &setup.params, &state, &curve);
    return out.back() / level;
}

TEST(KitLoading, SettingsMeanWhatTheySay) {
    const kit::Deliverable d = kit::Deliverable::loadSuited(hosttest::platformDir());
    kit::Settings s;
    s.compThresholdDb = -18.0;
    s.compRatio = 4.0;
    s.compKneeDb = 0.0;
    s.gateThresholdDb = -50.0;
    s.gateFloorDb = -60.0;
    s.curveSize = 1024;  // level 0.5 is entry 512 exactly

    // The float smoothers settle within some 1e-6 of their targets, where a
    // step becomes smaller than half a float unit.
    // 0.5 = -6.02 dBFS, 11.98 dB over the threshold: 3/4 of it, 8.98 dB, comes off.
    EXPECT_NEAR(settledGain(d, s, 0.5f), 0.35544507, 1e-5);
    // Below the threshold, above the gate: unchanged.
    EXPECT_NEAR(settledGain(d, s, 0.03125f), 1.0, 1e-5);
    // Below the gate threshold (-60 dBFS): the floor.
    EXPECT_NEAR(settledGain(d, s, 0.001f), 0.001, 1e-8);
    // Two output steps multiply by 4.
    s.outputGainSteps = 2;
    EXPECT_NEAR(settledGain(d, s, 0.03125f), 4.0, 4e-5);
}

}  // namespace
