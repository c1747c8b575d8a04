// gatecomp selftest: every deliverable this processor runs matches the
// committed digests; a digest file that disagrees makes it fail and name the
// deliverable and the case.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch_dir.h"
#include "support/tool_runner.h"

using namespace hosttest;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(Selftest, EveryDeliverableMatchesTheCommittedDigests) {
    ScratchDir dir;
    const ToolResult r = runTool({"selftest", "--digests", GATECOMP_TEST_DIGESTS}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "line2/GENERIC pc")) << r.out;
    EXPECT_FALSE(contains(r.out, "DIFFERS")) << r.out;
}

// The first case digest of the group holding line1/K6 at precision 64
// (a Linux thread's own) changed by one digit:
// that deliverable differs in that case, and the tool says so and fails.
TEST(Selftest, ADigestThatDisagreesFailsNamingDeliverableAndCase) {
    ScratchDir dir;
    std::string text = read(GATECOMP_TEST_DIGESTS);
    const std::size_t member = text.find("member line1/K6 pc64:");
    ASSERT_NE(member, std::string::npos);
    const std::size_t caseLine = text.find("\ncase ", member) + 1;
    const std::size_t nameEnd = text.find(' ', caseLine + 5);
    const std::string caseName = text.substr(caseLine + 5, nameEnd - caseLine - 5);
    char& digit = text[nameEnd + 1];
    digit = digit == '0' ? '1' : '0';
    std::ofstream(dir / "digests.txt") << text;

    const ToolResult r = runTool({"selftest", "--digests", dir / "digests.txt"}, dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "line1/K6 pc")) << r.out;
    EXPECT_TRUE(contains(r.out, "DIFFERS in 1 of")) << r.out;
    EXPECT_TRUE(contains(r.out, "first " + caseName + ":")) << r.out;
}

TEST(Selftest, AMissingDigestFileIsARunError) {
    ScratchDir dir;
    const ToolResult r = runTool({"selftest", "--digests", dir / "none.txt"}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "cannot read")) << r.err;
}
