// The host kit on Windows, run under Wine against the shipped DLLs: paths
// with either separator, every build loaded by the platform loader with its
// entry points found by name and at the ordinals of its release line, a DLL
// whose ordinals do not fit the build its path names, and loading errors.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "gatecomp/host_kit.h"

namespace kit = gatecomp::kit;

namespace {

const std::string kPlatformDir = GATECOMP_TEST_PLATFORM_DIR;

TEST(KitWindows, PathsAndTheBuildsTheyName) {
    EXPECT_EQ(kit::thisPlatform(), "i686-windows");
    const kit::BuildInfo& p4 = *kit::findBuild(3, "PENTIUM4");
    EXPECT_EQ(kit::deliverablePath("C:\\kit\\i686-windows", p4), "C:\\kit\\i686-windows/line3/_ZV_PENTIUM4.dll");
    EXPECT_EQ(kit::deliverablePath("C:\\kit\\i686-windows\\", p4), "C:\\kit\\i686-windows\\line3/_ZV_PENTIUM4.dll");
    struct Case {
        const char* path;
        const kit::BuildInfo* build;
    };
    const Case cases[] = {
        {"C:\\kit\\i686-windows\\line3\\_ZV_PENTIUM4.dll", &p4},
        {"C:/kit/i686-windows/line3/_ZV_PENTIUM4.dll", &p4},
        {"line1\\_ZV_K6.dll", kit::findBuild(1, "K6")},
        {"C:\\kit\\line3\\_ZV_PENTIUM4.so", nullptr},  // not this platform's suffix
        {"C:\\kit\\line2\\_ZV_K6.dll", nullptr},       // no such build
        {"C:\\kit\\other\\_ZV_PENTIUM4.dll", nullptr},
        {"_ZV_PENTIUM4.dll", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::buildOfPath(c.path), c.build) << c.path;
}

TEST(KitWindows, EveryBuildLoadsWithItsEntryPointsAtTheirOrdinals) {
    const kit::CpuFeatures cpu = kit::detectCpu();
    ASSERT_TRUE(cpu.sse2) << kit::describe(cpu);
    for (const kit::BuildInfo& build : kit::allBuilds()) {
        SCOPED_TRACE(kit::buildName(build));
        if (!kit::canRun(build, cpu)) continue;
        const kit::Deliverable d = kit::Deliverable::load(kPlatformDir, build, cpu);
        EXPECT_EQ(d.build(), &build);
        const kit::EntryOrdinals ordinals = kit::entryOrdinals(build.line);
        HMODULE module = nullptr;
        ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                       reinterpret_cast<LPCSTR>(d.mono()), &module));
        const auto byOrdinal = [&](unsigned ordinal) {
            return reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
        };
        EXPECT_EQ(reinterpret_cast<void*>(d.mono()), byOrdinal(ordinals.mono));
        EXPECT_EQ(reinterpret_cast<void*>(d.stereo()), byOrdinal(ordinals.stereo));
        // The kit's own lookup by ordinal, for hosts that import that way.
        EXPECT_EQ(d.library().ordinal(ordinals.stereo), byOrdinal(ordinals.stereo));
    }
    EXPECT_TRUE(kit::SharedLibrary::hasOrdinals());
    EXPECT_EQ(std::string(kit::SharedLibrary::suffix()), ".dll");
}

TEST(KitWindows, SuitedBuildProcesses) {
    const kit::Deliverable d = kit::Deliverable::loadSuited(kPlatformDir);
    EXPECT_EQ(d.build(), &kit::pickBuild(kit::detectCpu()));
    // A full-scale block opens the gate and raises the meters.
    const kit::Setup setup = kit::makeSetup(kit::Settings{});
    GateCompState state = kit::initialState(setup.params);
    const float* curve = setup.curve.data();
    std::vector<float> in(4800, 0.5f), out(in.size());
    const ChannelBuffer ib{in.data(), 1, SAMPLE_FORMAT_FLOAT32, 0, 0}, ob{out.data(), 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
    std::int32_t frames = 0;
    d.mono()(&ib, 1, static_cast<std::int32_t>(in.size()), &ob, 1, &frames, &setup.params, &state, &curve);
    EXPECT_EQ(frames, 4800);
    const kit::MeterReading meters = kit::readMeters(state);
    EXPECT_EQ(meters.inputPeak, 0.5f);
    EXPECT_TRUE(meters.gainMeasured);
    EXPECT_GT(out.back(), 0.1f);
    EXPECT_LT(out.back(), 0.5f);  // compressed
}

// A scratch directory under the system's temporary directory, removed with
// what the test put in it.
class ScratchDir {
public:
    ScratchDir() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path_ = std::string(temp) + "gatecomp-kit-test-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~ScratchDir() {
        for (const std::string& file : files_) DeleteFileA(file.c_str());
        for (auto dir = dirs_.rbegin(); dir != dirs_.rend(); ++dir) RemoveDirectoryA(dir->c_str());
        RemoveDirectoryA(path_.c_str());
    }
    // Copies `from` to `relative` inside, creating one level of directory.
    std::string copy(const std::string& from, const std::string& relative) {
        const std::size_t slash = relative.find('\\');
        if (slash != std::string::npos) {
            dirs_.push_back(path_ + "\\" + relative.substr(0, slash));
            CreateDirectoryA(dirs_.back().c_str(), nullptr);
        }
        files_.push_back(path_ + "\\" + relative);
        EXPECT_TRUE(CopyFileA(from.c_str(), files_.back().c_str(), FALSE)) << files_.back();
        return files_.back();
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::vector<std::string> files_, dirs_;
};

TEST(KitWindows, RefusesEntryPointsAtTheWrongOrdinals) {
    // A line 1 DLL (entry points at 1 and 2) where a line 3 DLL should be.
    ScratchDir scratch;
    const std::string line1 = kit::deliverablePath(kPlatformDir, *kit::findBuild(1, "PENTIUM4"));
    const std::string misplaced = scratch.copy(line1, "line3\\_ZV_PENTIUM4.dll");
    try {
        kit::Deliverable::load(misplaced);
        FAIL() << "loaded";
    } catch (const kit::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("does not export GuitarGateCompMproc at ordinal 62 as line3/PENTIUM4 does"),
                  std::string::npos)
            << e.what();
    }
    // Under a name that tells no build, the names alone count.
    const kit::Deliverable renamed = kit::Deliverable::load(scratch.copy(line1, "renamed.dll"));
    EXPECT_EQ(renamed.build(), nullptr);
    EXPECT_NE(renamed.mono(), nullptr);
}

TEST(KitWindows, RelativePathsAreTakenFromTheCurrentDirectory) {
    ScratchDir scratch;
    scratch.copy(kit::deliverablePath(kPlatformDir, *kit::findBuild(2, "GENERIC")), "line2\\_ZV_GENERIC.dll");
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(scratch.path().c_str()));
    {
        const kit::Deliverable d = kit::Deliverable::load("line2/_ZV_GENERIC.dll");
        EXPECT_EQ(d.build(), kit::findBuild(2, "GENERIC"));
        EXPECT_NE(d.stereo(), nullptr);
    }
    // A bare name is not searched for on the DLL search path.
    EXPECT_THROW(kit::Deliverable::load("kernel32.dll"), kit::LoadError);
    SetCurrentDirectoryA(previous);
}

TEST(KitWindows, ReportsFilesThatAreNoDeliverable) {
    struct Case {
        std::string path;
        const char* message;
    };
    ScratchDir scratch;
    const Case cases[] = {
        {"Z:\\nonexistent\\line3\\_ZV_PENTIUM4.dll", "cannot load Z:\\nonexistent\\line3\\_ZV_PENTIUM4.dll: "},
        {scratch.copy(GATECOMP_TEST_TEXT_FILE, "text.dll"), "cannot load "},
        {"C:\\windows\\system32\\kernel32.dll", "does not export GuitarGateCompMproc"},
    };
    for (const Case& c : cases) {
        try {
            kit::Deliverable::load(c.path);
            ADD_FAILURE() << "loaded " << c.path;
        } catch (const kit::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
