// The build matrix the tests read (module/builds.txt, through the profile
// table) against the builds as the tests know them, written out here once
// more by hand: a row lost, added or changed in the table shows up here, not
// as expectations that silently follow it. Every build's file must be in this
// platform's dist directory.
#include <filesystem>

#include "harness.h"

namespace gctest {
namespace {

using enum Isa;
using enum Policy;
using enum StereoGate;

const Deliverable kExpected[] = {
    // line target                isa     policy          guards stereo gate
    {3, "GENERIC_MULTI_CORE", Sse2, FlushBoth, false, Envelope},
    {3, "ATHLON", Sse2, Untouched, true, EnvelopePlusTwiceGuard},
    {3, "ATHLON4", Sse2, FlushOnly, true, EnvelopePlusTwiceGuard},
    {3, "PENTIUM4", Sse2, FlushProbedDaz, true, EnvelopePlusTwiceGuard},
    {3, "GENERIC", Sse2, Untouched, true, EnvelopePlusTwiceGuard},
    {2, "PENTIUM4", Sse2, FlushProbedDaz, true, EnvelopePlusTwiceGuard},
    {2, "ATHLON4", X87Sse, FlushOnly, true, EnvelopePlusTwiceGuard},
    {2, "GENERIC", X87, Untouched, true, GuardedPlusGuard},
    {2, "ATHLON", X87, Untouched, true, GuardedPlusGuard},
    {2, "GENERIC_MULTI_CORE", Sse2, FlushBoth, false, Envelope},
    {1, "PENTIUM4", Sse2, FlushProbedDaz, true, GuardedPlusGuard},
    {1, "GENERIC", X87, Untouched, true, GuardedPlusGuard},
    {1, "K6", X87, Untouched, true, GuardedPlusGuard},
    {1, "ATHLON4", X87Sse, FlushOnly, true, GuardedPlusGuard},
    {1, "PENTIUM3", X87Sse, FlushOnly, true, GuardedPlusGuard},
};

TEST(BuildTable, EqualsTheBuildsTheTestsKnow) {
    const std::vector<Deliverable>& table = deliverables();
    ASSERT_EQ(table.size(), std::size(kExpected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Deliverable& t = table[i];
        const Deliverable& e = kExpected[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + e.name());
        EXPECT_EQ(t.line, e.line);
        EXPECT_EQ(t.target, e.target);
        EXPECT_EQ(t.isa, e.isa);
        EXPECT_EQ(t.policy, e.policy);
        EXPECT_EQ(t.guards, e.guards);
        EXPECT_EQ(t.stereoGate, e.stereoGate);
    }
}

TEST(BuildTable, EveryBuildIsInTheDistDirectory) {
    for (const Deliverable& d : deliverables()) {
        EXPECT_TRUE(std::filesystem::is_regular_file(d.path())) << d.path();
    }
}

}  // namespace
}  // namespace gctest
