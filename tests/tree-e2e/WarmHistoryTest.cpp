// A history measured again with its cache: where the totals the cache keeps of its trees
// answer every commit of HEAD's history, it is answered while the library starts, and the
// library's repository, HEAD and paths decide whether that answer stands. Every run's
// report equals that of a run without the cache, whichever way it was answered.

#include "GitTesting.h"

#include <functional>
#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

const std::string STATS_START = "zemlo-tree: stats: ";

class WarmHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GIT();
        repository.commit({{"a.c", "int a;\n"}, {"sub/s.asm", "nop\n"}, {"sub/t.h", "int t;\n"}});
        repository.commit({{"a.c", "int a;\n// more\n"}});
        repository.commit({{"sub/s.asm", "nop\n; two\n"}, {"b.c", "/* b\n*/\n"}});
        repository.commit({{".zemloignore", "t.h\n"}});
        repository.git({"repack", "-q", "-a", "-d"});
    }

    RunResult history(std::vector<std::string> args, const std::string& workDir,
                      bool cached) const {
        args.insert(args.end(), {"--history", "--format=csv"});
        if (cached)
            args.insert(args.end(), {"--stats", "--cache=" + folder.pathOf("counts.txt")});
        return runTree(args, repository.path() + "/" + workDir);
    }

    const CaseFolder folder;
    TestRepository repository{folder};
};

TEST_F(WarmHistoryTest, EveryRunWithTheCacheReportsAsOneWithout) {
    struct Row {
        std::string name;
        std::function<void()> before; // what changes since the row above
        std::string workDir;          // below the repository's top
        std::vector<std::string> args;
        int blobsMeasured;
    };
    const std::vector<Row> rows = {
        {"measured before, nothing changed since", [] {}, "", {}, 0},
        {"from a folder below the top, whose trees are walked", [] {}, "sub", {}, 0},
        {"a path, whose trees are walked", [] {}, "", {"sub"}, 0},
        {"another choice of files, whose trees are walked", [] {}, "", {"--exclude=*.asm"}, 0},
        {"a commit since, packed with the rest: the cache answers the commits before it",
         [&] {
             repository.commit({{"sub/s.asm", "nop\n; three\n"}});
             repository.git({"repack", "-q", "-a", "-d"});
         },
         "",
         {},
         1},
        {"HEAD at an older commit",
         [&] {
             repository.git({"checkout", "-q", "--detach", "HEAD~2"});
         },
         "",
         {},
         0},
        {"a commit since, loose",
         [&] {
             repository.git({"checkout", "-q", "main"});
             repository.commit({{"c.c", "int c;\n"}});
         },
         "",
         {},
         1},
        // A clone below the work tree whose .git lacks its refs folder, which git and the
        // library do not take for a repository: the library opens the one above, whose
        // commits lack the folder, though the clone's HEAD reads from its packed refs, and
        // the cache answers the clone's history.
        {"another repository than the one found first",
         [&] {
             repository.git({"clone", "-q", "--no-local", ".", "nested"});
             const std::string nested = repository.path() + "/nested";
             ASSERT_EQ(runTool({"git", "pack-refs", "--all"}, nested).status, 0);
             ASSERT_EQ(runTool({"rm", "-r", ".git/refs"}, nested).status, 0);
         },
         "nested",
         {},
         0},
    };
    ASSERT_EQ(history({}, "", true).status, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.before();
        const RunResult fresh = history(row.args, row.workDir, false);
        ASSERT_EQ(fresh.status, 0) << fresh.err;
        const RunResult cached = history(row.args, row.workDir, true);
        EXPECT_EQ(cached.status, 0);
        expectBytes("standard error", cached.err,
                    STATS_START + std::to_string(row.blobsMeasured) + " blobs measured\n");
        expectBytes("standard output", cached.out, fresh.out);
    }
}

} // namespace
} // namespace zemlo::e2e
