// Objects read from git's packs, where versions of a file are deltas of each other, count
// as the same objects read loose, in a history, a revision and a change: deltas on offsets and on
// names, chains of them, a file larger than what a reading thread keeps, several packs beside loose
// objects, and a damaged entry, which is named while the rest is measured.

#include "GitTesting.h"

#include <gtest/gtest.h>
#include <sstream>

namespace zemlo::e2e {
namespace {

// The version'th state of a file of lines, each version changing a few of them.
std::string version(const std::string& line, int lines, int number) {
    std::string text = "/* version of " + line + " */\n";
    for (int n = 0; n < lines; ++n) {
        text += n % 7 == number % 7 ? "// changed in " + std::to_string(number) + "\n"
                                    : line + " " + std::to_string(n) + ";\n";
        if (n % 11 == 0)
            text += "\n";
    }
    return text;
}

constexpr int COMMITS = 12;
// More than a reading thread keeps of the objects it made, so that it makes it again.
constexpr int BIG_LINES = 60000;

class PackedObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GIT();
        for (int n = 0; n < COMMITS; ++n) {
            std::vector<File> files = {{"a.c", version("int a", 40, n)},
                                       {"sub/b.asm", version("mov ax,bx", 30, n / 2)},
                                       {"big.c", version("big", BIG_LINES, n)}};
            if (n == 3)
                files.push_back({"lone.c", "int lone; /* of its own kind */\n"});
            if (n >= 5 && n < 9)
                files.push_back({"sub/d.h", version("int d", 20, n)});
            repository.commit(files, n == 9 ? std::vector<std::string>{"sub/d.h"}
                                            : std::vector<std::string>{});
        }
        history = measured({"--history", "--format=csv"});
        revision = measured({"--rev=HEAD~4", "--by-file", "--format=csv"});
        change = measured({"--diff", "HEAD~10", "HEAD~1", "--by-file", "--format=csv"});
    }

    std::string measured(const std::vector<std::string>& args) const {
        const RunResult run = runTree(args, repository.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return run.out;
    }

    void shell(const std::string& command) const {
        const RunResult run = runTool({"sh", "-c", command}, repository.path());
        ASSERT_EQ(run.status, 0) << command << ": " << run.err;
    }

    // The only pack's name below the case folder.
    std::string packName() const {
        std::string name =
            runTool({"sh", "-c", "ls .git/objects/pack/*.pack"}, repository.path()).out;
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        return "repo/" + name;
    }

    // The entry of the object in the only pack, changed in its deflated data.
    void damage(const std::string& id) const {
        std::istringstream index(
            runTool({"sh", "-c", "cat .git/objects/pack/*.idx | git show-index"}, repository.path())
                .out);
        std::size_t offset = 0;
        for (std::string line; std::getline(index, line);) {
            if (line.find(id) != std::string::npos)
                offset = std::stoul(line);
        }
        ASSERT_NE(offset, 0U);
        const std::string pack = packName();
        std::string bytes = folder.read(pack).value_or("");
        ASSERT_GT(bytes.size(), offset + 8);
        bytes[offset + 6] = static_cast<char>(bytes[offset + 6] ^ 0x55);
        shell("chmod u+w " + pack.substr(5));
        folder.write(pack, bytes);
    }

    const CaseFolder folder;
    TestRepository repository{folder};
    std::string history;
    std::string revision;
    std::string change;
};

TEST_F(PackedObjectsTest, EveryLayoutOfTheObjectsCountsAsLooseOnes) {
    struct Layout {
        std::string name;
        std::string command; // run in the repository, on the layout of the row before
    };
    const std::vector<Layout> layouts = {
        {"two packs beside loose objects",
         "git rev-list --objects HEAD~8 | git pack-objects -q .git/objects/pack/pack && "
         "git rev-list --objects HEAD~3 --not HEAD~8 | git pack-objects -q .git/objects/pack/pack "
         "&& "
         "git prune-packed"},
        {"one pack, deltas on offsets", "git repack -q -a -d -f --depth=50 --window=50"},
        {"one pack, deltas on names",
         "git -c repack.useDeltaBaseOffset=false repack -q -a -d -f --depth=50 --window=50"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        shell(layout.command);
        shell("git verify-pack -v .git/objects/pack/*.idx | grep -q 'chain length = [2-9]'");
        for (const std::string jobs : {"1", "4"}) {
            SCOPED_TRACE("-j " + jobs);
            expectBytes("the history", measured({"--history", "--format=csv", "-j", jobs}),
                        history);
            expectBytes("the revision",
                        measured({"--rev=HEAD~4", "--by-file", "--format=csv", "-j", jobs}),
                        revision);
            expectBytes(
                "the change",
                measured({"--diff", "HEAD~10", "HEAD~1", "--by-file", "--format=csv", "-j", jobs}),
                change);
        }
    }
}

TEST_F(PackedObjectsTest, ADamagedEntryIsNamedAndTheRestMeasured) {
    const std::string expected = measured({"--rev=HEAD", "--format=csv", "--exclude=lone.c"});
    shell("git repack -q -a -d -f");
    const std::string id = repository.id("HEAD:lone.c");
    damage(id);

    const RunResult run = runTree({"--rev=HEAD", "--format=csv"}, repository.path());
    EXPECT_EQ(run.status, 1);
    expectBytes("standard output", run.out, expected);
    EXPECT_TRUE(run.err.starts_with("zemlo-tree: lone.c: blob " + id + " cannot be read: "))
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
}

// A history's trees are read on a thread ahead of its walk where it has a few jobs: a tree
// that cannot be read is named as where the walk reads each one itself, and the rest of
// the history is measured the same.
TEST_F(PackedObjectsTest, ADamagedTreeOfAHistoryIsNamedWhateverReadsTheTrees) {
    shell("git repack -q -a -d -f");
    const std::string id = repository.id("HEAD~4:sub");
    damage(id);
    const RunResult alone = runTree({"--history", "--format=csv", "-j", "1"}, repository.path());
    EXPECT_EQ(alone.status, 1);
    EXPECT_TRUE(alone.err.starts_with("zemlo-tree: sub: tree " + id + " cannot be read: "))
        << alone.err;
    EXPECT_EQ(std::count(alone.out.begin(), alone.out.end(), '\n'), COMMITS + 1) << alone.out;
    for (const std::string jobs : {"3", "4", "8"}) {
        SCOPED_TRACE("-j " + jobs);
        const RunResult run = runTree({"--history", "--format=csv", "-j", jobs}, repository.path());
        EXPECT_EQ(run.status, alone.status);
        expectBytes("standard output", run.out, alone.out);
        expectBytes("standard error", run.err, alone.err);
    }
}

} // namespace
} // namespace zemlo::e2e
