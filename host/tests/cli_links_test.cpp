// Outputs (and an input) named through symbolic links: absolute and
// relative targets, beside the link, in and outside the working directory,
// links that lie in another directory than the working one, chains of links,
// linked directories on the way and links that lead nowhere yet. The file a
// link leads to is replaced and every link stays as it was; nothing else in
// the tree changes. A relative target is read from the directory of the link
// that holds it, never from the working directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "direct_call.h"
#include "gatecomp/host_kit.h"
#include "support/audio_files.h"
#include "support/scratch_dir.h"
#include "support/tool_runner.h"

namespace fs = std::filesystem;
namespace kit = gatecomp::kit;
using namespace hosttest;

namespace {

constexpr int kRate = 48000;
constexpr const char* kOldBytes = "an older take";

// A link's target, a file name or an argument: "@" at the start stands for
// the scratch directory's absolute path.
std::string expand(const std::string& text, const ScratchDir& dir) {
    return text.rfind('@', 0) == 0 ? dir.path() + text.substr(1) : text;
}

// Every entry under `root`, by its path relative to it; links are not
// followed, and are listed with their target ("a -> b").
std::set<std::string> tree(const std::string& root) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().lexically_relative(root).string();
        names.insert(e.is_symlink() ? name + " -> " + fs::read_symlink(e.path()).string() : name);
    }
    return names;
}

struct Layout {
    std::vector<std::pair<std::string, std::string>> links;  // name -> target, names under the scratch directory
    std::vector<std::string> oldFiles;                       // files that exist before the run
    std::vector<std::string> dirs = {};                      // directories besides those of the above
};

// Makes the working directory "here" with the input in it, the old files
// and the links (and the directories they lie in) under `dir`.
void build(const ScratchDir& dir, const Layout& layout) {
    fs::create_directories(dir / "here");
    writeFile(dir / "here/in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, toInt16(makeTake(4800, 1, kRate)));
    for (const std::string& d : layout.dirs) fs::create_directories(dir / d);
    for (const std::string& f : layout.oldFiles) {
        fs::create_directories(fs::path(dir / f).parent_path());
        writeBytes(dir / f, kOldBytes);
    }
    for (const auto& [name, target] : layout.links) {
        fs::create_directories(fs::path(dir / name).parent_path());
        ASSERT_EQ(symlink(expand(target, dir).c_str(), (dir / name).c_str()), 0) << name;
    }
}

const std::vector<std::int16_t>& expectedOutput() {
    static const std::vector<std::int16_t> out = [] {
        kit::Settings s;
        s.sampleRate = kRate;
        return processDirectly(suitedDeliverablePath(), s, 1, toInt16(makeTake(4800, 1, kRate)));
    }();
    return out;
}

struct WriteCase {
    const char* what;
    Layout layout;
    std::vector<std::string> args;  // after "process", run in "here"
    const char* written;            // the file that receives the output, under the scratch directory
};

const WriteCase kWriteCases[] = {
    {"an absolute target in another directory",
     {{{"here/abs.wav", "@/store/take.wav"}}, {"store/take.wav"}},
     {"in.wav", "abs.wav"},
     "store/take.wav"},
    {"a relative target beside the link, in the working directory",
     {{{"here/near.wav", "take.wav"}}, {"here/take.wav"}},
     {"in.wav", "near.wav"},
     "here/take.wav"},
    {"a relative target outside the working directory",
     {{{"here/up.wav", "../store/take.wav"}}, {"store/take.wav"}},
     {"in.wav", "up.wav"},
     "store/take.wav"},
    {"a link in another directory, its relative target beside it",
     {{{"far/links/l.wav", "take.wav"}}, {"far/links/take.wav", "here/take.wav"}},
     {"in.wav", "../far/links/l.wav"},
     "far/links/take.wav"},
    {"a link in another directory, its relative target up and over",
     {{{"far/links/l.wav", "../store/take.wav"}}, {"far/store/take.wav", "store/take.wav"}},
     {"in.wav", "../far/links/l.wav"},
     "far/store/take.wav"},
    {"the same link named by its absolute path",
     {{{"far/links/l.wav", "../store/take.wav"}}, {"far/store/take.wav", "store/take.wav"}},
     {"in.wav", "@/far/links/l.wav"},
     "far/store/take.wav"},
    {"a link reached through a linked directory",
     {{{"here/d", "../far/links"}, {"far/links/l.wav", "../store/take.wav"}}, {"far/store/take.wav"}},
     {"in.wav", "d/l.wav"},
     "far/store/take.wav"},
    {"a chain of relative links, each in its own directory",
     {{{"here/c1.wav", "../hop/c2.wav"}, {"hop/c2.wav", "next/c3.wav"}, {"hop/next/c3.wav", "../../store/take.wav"}},
      {"store/take.wav"}},
     {"in.wav", "c1.wav"},
     "store/take.wav"},
    {"a chain through an absolute link to a relative one",
     {{{"here/c1.wav", "@/hop/c2.wav"}, {"hop/c2.wav", "take.wav"}}, {"hop/take.wav", "here/take.wav"}},
     {"in.wav", "c1.wav"},
     "hop/take.wav"},
    {"a link that leads nowhere yet, into another directory",
     {{{"here/new.wav", "../store/new.wav"}}, {}, {"store"}},
     {"in.wav", "new.wav"},
     "store/new.wav"},
    {"a chain in another directory that ends nowhere yet",
     {{{"far/links/l.wav", "../store/l2.wav"}, {"far/store/l2.wav", "fresh.wav"}}, {}},
     {"in.wav", "../far/links/l.wav"},
     "far/store/fresh.wav"},
    {"a batch output that is a link with a relative target",
     {{{"here/out/in.wav", "../../store/take.wav"}}, {"store/take.wav"}},
     {"in.wav", "-o", "out"},
     "store/take.wav"},
    {"the input through a link in another directory",
     {{{"far/in-link.wav", "../here/in.wav"}}, {}},
     {"../far/in-link.wav", "out.wav"},
     "here/out.wav"},
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class LinkedOutputs : public testing::TestWithParam<WriteCase> {};

TEST_P(LinkedOutputs, ReplaceTheFileTheyLeadToAndStay) {
    const WriteCase& c = GetParam();
    ScratchDir dir;
    build(dir, c.layout);
    std::set<std::string> expected = tree(dir.path());
    expected.insert(c.written);

    std::vector<std::string> args{"process"};
    for (const std::string& a : c.args) args.push_back(expand(a, dir));
    for (const char* a : {"--preset", "library", "--quiet"}) args.push_back(a);
    const ToolResult r = runTool(args, dir / "here");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readInt16(dir / c.written), expectedOutput()) << c.written;
    // The links as they were (same targets), the other files untouched, no
    // file anywhere else.
    EXPECT_EQ(tree(dir.path()), expected);
    for (const std::string& f : c.layout.oldFiles) {
        if (f != c.written) {
            EXPECT_EQ(readBytes(dir / f), kOldBytes) << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedOutputs, testing::ValuesIn(kWriteCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// Links that must not be written through: the tree is left as it was.
TEST(LinkedOutputRefusals, WhereTheLinksLead) {
    const struct {
        const char* what;
        Layout layout;
        const char* output;
        int exitCode;
        std::vector<std::string> message;  // parts of standard error
    } cases[] = {
        {"a link in another directory whose relative target is the input",
         {{{"far/links/l.wav", "../../here/in.wav"}}, {}},
         "../far/links/l.wav",
         2,
         {"the output ../far/links/l.wav is the input file"}},
        {"a chain across directories that ends at the input",
         {{{"here/c1.wav", "../hop/c2.wav"}, {"hop/c2.wav", "../here/in.wav"}}, {}},
         "c1.wav",
         2,
         {"the output c1.wav is the input file"}},
        {"two links in different directories that lead to each other",
         {{{"here/a.wav", "../loop/b.wav"}, {"loop/b.wav", "../here/a.wav"}}, {}},
         "a.wav",
         1,
         {"cannot write a.wav: too many levels of symbolic links"}},
        {"a link in another directory into a directory that is missing there",
         {{{"far/links/l.wav", "../gone/x.wav"}}, {}},
         "../far/links/l.wav",
         1,
         {"cannot write ../far/links/l.wav: it is a symbolic link to ", "there is no directory ../far/links/../gone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        build(dir, c.layout);
        const std::set<std::string> before = tree(dir.path());
        const std::string input = readBytes(dir / "here/in.wav");
        const ToolResult r = runTool({"process", "in.wav", c.output, "--quiet"}, dir / "here");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        for (const std::string& part : c.message) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
        EXPECT_EQ(tree(dir.path()), before);
        EXPECT_EQ(readBytes(dir / "here/in.wav"), input);
    }
}

}  // namespace
