// --rev: the files of a revision, read from git's objects, are measured as a checkout of
// that revision is, and as zemlo measures each of them.

#include "GitTesting.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// Lines of both syntaxes that move the classifiers between their states, repeated.
std::string largeC() {
    return repeat("int x = 1; // note\n/* opens\ninside\ncloses */\n\nline with CR\r\n", 90000);
}

// Both syntaxes, a large file that zemlo reads on several threads, CR LF ends, a 0x1A byte,
// a NUL byte, a line longer than 1023 bytes, hidden entries, a link, a suffix --ext maps,
// a file no suffix selects, and .zemloignore files that leave some out.
const std::vector<File> FIRST = {
    {"a.c", "// one\n\nint main() { return 0; }\n/* two */\n"},
    {"sub/b.h", "int b;\r\n/* crlf\r\n*/\r\n"},
    {"sub/deep/c.cpp", "x;\x1a after the end\n"},
    {"boot.asm", "; start\n\nmov ax,1\n  comment ~\n  comment !\n~\n"},
    {"nul.inc", std::string("mov\0ax\n; c\n", 11)},
    {"long.c", std::string(3000, 'x') + "\n" + std::string(1023, '/') + "\n"},
    {".hidden.c", "int h;\n"},
    {".dot/in.asm", "nop\n"},
    {"mapped.S", "; mapped\n"},
    {"notes.txt", "not measured\n"},
    {"sub/.zemloignore", "deep/\n!keep.c\n"},
    {"sub/deep/keep.c", "int kept;\n"},
    {"left/out.c", "int out;\n"},
};

const std::vector<File> SECOND = {
    {"a.c", "/* opened above\n// one\n\nint main() { return 0; }\n/* two */\n"},
    {"big.c", largeC()},
    {"sub/new.asm", "comment |\ninside\n|\n"},
    {".zemloignore", "left/\n*.S\n"},
};

class RevisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GIT();
        repository.commit(FIRST);
        ASSERT_EQ(runTool({"ln", "-s", "a.c", "link.c"}, repository.path()).status, 0);
        repository.commit(SECOND, {"boot.asm"});
    }

    const CaseFolder folder;
    TestRepository repository{folder};
};

TEST_F(RevisionTest, EveryReportEqualsThatOfACheckout) {
    struct Row {
        std::string workDir; // in the repository and in the checkout alike
        std::vector<std::string> args;
    };
    const std::vector<Row> rows = {
        {"", {"--by-file"}},
        {"", {"--format=csv", "-p25"}},
        {"", {"--format=json", "--hidden", "--ext", "S=asm"}},
        {"", {"--format=csv", "sub", "a.c", "./sub/deep"}},
        {"sub", {"--format=csv"}},
        {"sub", {"--format=csv", ".."}},
        {"sub/deep", {"--by-file", "../../a.c", "-j", "1"}},
        {"", {"--format=csv", "--no-ignore", "--exclude=*.h"}},
        {"", {"--by-dir", "--by-file", "--format=markdown"}},
        {"", {"--by-dir=1", "--format=json", "--sort=program", "--top=2"}},
        {"", {"--format=csv", "--exclude=deep", "--exclude=a.c", "sub", "a.c"}},
        {"sub", {"--format=csv", "--exclude=/new.asm", "--ext", "S=asm"}},
    };
    for (const std::string revision : {"HEAD~1", "HEAD"}) {
        const std::string checkout = repository.checkout(revision, "at-" + revision);
        for (const Row& row : rows) {
            std::string args;
            for (const std::string& arg : row.args)
                args += arg + " ";
            SCOPED_TRACE(revision + " in '" + row.workDir + "': " + args);
            const RunResult expected = runTree(row.args, checkout + "/" + row.workDir);
            std::vector<std::string> withRevision = row.args;
            withRevision.insert(withRevision.begin(), "--rev=" + revision);
            const RunResult read = runTree(withRevision, repository.path() + "/" + row.workDir);
            EXPECT_EQ(read.status, 0);
            EXPECT_EQ(read.err, "");
            expectBytes("standard output", read.out, expected.out);
        }
    }
}

TEST_F(RevisionTest, EveryFileCountsAsZemloCountsItCheckedOut) {
    for (const std::string revision : {"HEAD~1", "HEAD"}) {
        const std::string checkout = repository.checkout(revision, "at-" + revision);
        const Json report = treeJson({"--rev=" + revision, "--hidden"}, repository.path());
        ASSERT_GE(report["files"].size(), 7U);
        for (const Json& measured : report["files"]) {
            const std::string path = measured["path"];
            SCOPED_TRACE(revision + ": " + path);
            const std::string option = measured["syntax"] == "asm" ? "-a" : "-c";
            Json fields = measured;
            fields.erase("path");
            fields.erase("syntax");
            EXPECT_EQ(fields, zemloCounts(runZemlo({option, "./" + path}, checkout)));
        }
    }
}

// HEAD is read beside the library from the refs and the packs where it can be: whatever the
// layout of the objects and the refs, and from whichever folder, it reads as the library
// reads it.
TEST_F(RevisionTest, HeadReadsTheSameInEveryLayoutOfTheObjectsAndRefs) {
    struct Row {
        std::string workDir;
        std::vector<std::string> args;
    };
    std::vector<Row> rows = {
        {"", {"--by-file"}},
        {"", {"--format=json", "--hidden", "--ext", "S=asm"}},
        {"", {"--format=csv", "sub", "a.c", "./sub/deep"}},
        {"sub", {"--format=csv", ".."}},
        {"sub/deep", {"--by-file", "../../a.c", "-j", "1"}},
        {"", {"--format=csv", "--exclude=deep", "--exclude=a.c", "sub", "a.c"}},
        {"", {"--format=csv", "sub/deep/keep.c", "notes.txt", "nowhere.c"}},
    };
    for (std::size_t n = 0, count = rows.size(); n < count; ++n) {
        rows.push_back(rows[n]); // the same without the .zemloignore files, read packed or not
        rows.back().args.push_back("--no-ignore");
    }
    const auto runAll = [&](const std::string& top) {
        std::vector<RunResult> runs;
        for (const Row& row : rows) {
            std::vector<std::string> args = row.args;
            args.insert(args.begin(), "--rev=HEAD");
            runs.push_back(runTree(args, top + "/" + row.workDir));
        }
        return runs;
    };
    const auto expectSame = [&](const std::vector<RunResult>& runs,
                                const std::vector<RunResult>& expected) {
        for (std::size_t n = 0; n < rows.size(); ++n) {
            std::string args;
            for (const std::string& arg : rows[n].args)
                args += arg + " ";
            SCOPED_TRACE("in '" + rows[n].workDir + "': " + args);
            EXPECT_EQ(runs[n].status, expected[n].status);
            expectBytes("standard error", runs[n].err, expected[n].err);
            expectBytes("standard output", runs[n].out, expected[n].out);
        }
    };
    const std::vector<RunResult> atMain = runAll(repository.path());
    repository.git({"checkout", "-q", "--detach", "HEAD~1"});
    const std::vector<RunResult> detached = runAll(repository.path());
    repository.git({"checkout", "-q", "main"});
    EXPECT_NE(atMain[0].out, detached[0].out);

    repository.git({"repack", "-q", "-a", "-d"});
    {
        SCOPED_TRACE("packed, the branch in a file of its own");
        expectSame(runAll(repository.path()), atMain);
    }
    repository.git({"checkout", "-q", "--detach", "HEAD~1"});
    {
        SCOPED_TRACE("packed, HEAD detached");
        expectSame(runAll(repository.path()), detached);
    }
    repository.git({"checkout", "-q", "main"});
    repository.git({"pack-refs", "--all"});
    {
        SCOPED_TRACE("packed, the branch in packed-refs");
        expectSame(runAll(repository.path()), atMain);
    }
    // A work tree of its own, whose .git file names its HEAD: that HEAD, not the first one.
    repository.git({"worktree", "add", "-q", "--detach", folder.pathOf("other"), "HEAD~1"});
    {
        SCOPED_TRACE("a work tree of its own");
        expectSame(runAll(folder.pathOf("other")), detached);
    }
}

// The blobs of HEAD, measured while the library starts, are each measured once and kept
// in a cache as those of any revision; the library's answer decides which files they are.
TEST_F(RevisionTest, HeadsBlobsMeasuredEarlyAreMeasuredOnceAndKept) {
    repository.git({"repack", "-q", "-a", "-d"});
    const std::string cache = "--cache=" + folder.pathOf("counts.txt");
    const RunResult byName =
        runTree({"--rev=main", "--format=csv", "--no-ignore", "--stats"}, repository.path());
    EXPECT_EQ(byName.status, 0);
    const RunResult first =
        runTree({"--rev=HEAD", "--format=csv", "--no-ignore", "--stats", cache}, repository.path());
    EXPECT_EQ(first.status, 0);
    expectBytes("standard error", first.err, byName.err);
    expectBytes("standard output", first.out, byName.out);
    const RunResult again =
        runTree({"--rev=HEAD", "--format=csv", "--no-ignore", "--stats", cache}, repository.path());
    EXPECT_EQ(again.status, 0);
    expectBytes("standard error", again.err, "zemlo-tree: stats: 0 blobs measured\n");
    expectBytes("standard output", again.out, byName.out);

    // A bare repository inside the work tree is the one its folder reads, whose HEAD is
    // another commit, though the work tree's .git is found first on the way up.
    repository.git({"clone", "-q", "--bare", ".", "inner.git"});
    const std::string inner = repository.path() + "/inner.git";
    ASSERT_EQ(runTool({"git", "branch", "-q", "old", "main~1"}, inner).status, 0);
    ASSERT_EQ(runTool({"git", "symbolic-ref", "HEAD", "refs/heads/old"}, inner).status, 0);
    const RunResult older =
        runTree({"--rev=HEAD~1", "--format=csv", "--no-ignore"}, repository.path());
    const RunResult bare = runTree({"--rev=HEAD", "--format=csv", "--no-ignore"}, inner);
    EXPECT_EQ(bare.status, 0);
    expectBytes("standard error", bare.err, older.err);
    expectBytes("standard output", bare.out, older.out);
    EXPECT_NE(bare.out,
              runTree({"--rev=HEAD", "--format=csv", "--no-ignore"}, repository.path()).out);
    // And its history is that of its own HEAD too.
    const RunResult olderHistory =
        runTree({"--history=HEAD~1", "--format=csv", "--no-ignore"}, repository.path());
    const RunResult bareHistory = runTree({"--history", "--format=csv", "--no-ignore"}, inner);
    EXPECT_EQ(bareHistory.status, 0);
    expectBytes("standard error", bareHistory.err, olderHistory.err);
    expectBytes("standard output", bareHistory.out, olderHistory.out);
}

TEST_F(RevisionTest, NothingIsWrittenIntoTheRepository) {
    const std::string before = repository.git({"status", "--porcelain", "--ignored"}).out;
    const RunResult run = runTree({"--rev=HEAD~1", "--by-file"}, repository.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(repository.git({"status", "--porcelain", "--ignored"}).out, before);
    EXPECT_EQ(repository.id("HEAD"), repository.id("main"));
}

} // namespace
} // namespace zemlo::e2e
