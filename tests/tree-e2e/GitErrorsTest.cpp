// What zemlo-tree says when git's objects cannot be read: one line naming the repository,
// the revision or the object and why, status 1; the rest is measured where it can be.
// Options that do not go together are usage errors, status 2.

#include "GitTesting.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// Closes each expected message of a usage error; the failures with status 1 further down end
// without it.
const std::string TRY_HELP = "Try 'zemlo-tree --help' for more information.\n";

// The rows depend on the build: with git they are combinations that contradict each other, without
// it each git option is refused by itself.
TEST(GitErrors, UsageErrorsExitWith2) {
    struct Row {
        std::vector<std::string> args;
        std::string said;
    };
    const std::vector<Row> rows = {
#if ZEMLO_TREE_HAS_GIT
        {{"--diff", "HEAD"}, "--diff: At least 2 required but received 1"},
        {{"--rev=HEAD", "--history"}, "--rev, --diff and --history: one of them at a time"},
        {{"--cache=c", "--diff", "A", "B"}, "--cache: only with --rev or --history"},
        {{"--stats"}, "--stats: only with --rev, --diff or --history"},
        {{"--find-renames", "--rev=HEAD"}, "--find-renames: only with --diff"},
        {{"--history", "--format=markdown"},
         "--format markdown: the tables of a tree or a change, not of --history"},
        {{"--rev=HEAD", "--files-from=list"},
         "--rev: the files come from the repository, not from --files-from"},
        {{"--history", "--log"},
         "--history: not with --log, which writes beside the files on disk"},
#else
        {{"--rev=HEAD"}, "--rev: not available in this build, which has no libgit2"},
        {{"--diff", "a", "b"}, "--diff: not available in this build, which has no libgit2"},
        {{"--history"}, "--history: not available in this build, which has no libgit2"},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.said);
        // No repository is made in this folder, yet the rows expect status 2 and not the 1 of a
        // missing repository. The options therefore have to be checked before a repository is
        // looked for.
        const CaseFolder folder;
        const RunResult run = runTree(row.args, folder.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "zemlo-tree: " + row.said + "\n" + TRY_HELP);
    }
}

TEST(GitErrors, TheHelpSaysWhetherRevisionsAreRead) {
    const CaseFolder folder;
    const RunResult help = runTree({"--help"}, folder.path());
    // The two blanks in front and the one behind match the option's own entry in the help, not a
    // mention of --rev inside a sentence.
    const bool offered = help.out.find("  --rev=REV ") != std::string::npos;
    EXPECT_EQ(offered, ZEMLO_TREE_HAS_GIT == 1) << help.out;
    // Ties the two texts together: the note about the build has to be absent exactly when the
    // option is offered, so a help text with both or with neither fails.
    EXPECT_EQ(help.out.find("not available in this build") == std::string::npos, offered);
}

class GitErrorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp covers every test of the fixture, as GoogleTest does not run the body
        // of a test whose SetUp skipped.
        SKIP_WITHOUT_GIT();
        // Two commits, so that HEAD and HEAD~1 differ in a.c: two lines at HEAD, one before it.
        // The second commit leaves b.c as it was, so both revisions hold the same blob of it.
        repository.commit({{"a.c", "int a;\n"}, {"b.c", "int b;\n// b\n"}});
        repository.commit({{"a.c", "int a;\nint aa;\n"}});
    }

    // Has to stay above repository, which is built from it: members are initialised in the order
    // of declaration.
    const CaseFolder folder;
    TestRepository repository{folder};
};

TEST_F(GitErrorsTest, NotARepositoryOrAnUnknownRevision) {
    // A sibling of the folder repo, so a search that climbs from here to the parent folders does
    // not meet the test's repository.
    folder.makeFolder("plain");
    folder.write("plain/not-a-cache.txt", "anything\n");
    const std::string gitFolder = repository.path() + "/.git/";
    struct Row {
        std::string workDir;
        std::vector<std::string> args;
        std::string said;
    };
    // The messages name the folder searched where there is no repository, and the .git folder
    // where there is one. With --diff a side may be a folder too, so its message rules out both
    // readings. The unreadable cache adds no line of its own to either failure.
    const std::vector<Row> rows = {
        {"plain",
         {"--rev=HEAD"},
         folder.pathOf("plain") + ": not a git repository: could not find repository from '.'"},
        {"plain",
         {"--history"},
         folder.pathOf("plain") + ": not a git repository: could not find repository from '.'"},
        // A cache is read while the library starts, but it is not said of where there is
        // no repository to measure.
        {"plain",
         {"--history", "--cache=not-a-cache.txt"},
         folder.pathOf("plain") + ": not a git repository: could not find repository from '.'"},
        {"repo",
         {"--history=nope..HEAD", "--cache=../plain/not-a-cache.txt"},
         "nope..HEAD: not a history of " + gitFolder + ": revspec 'nope' not found"},
        {"repo",
         {"--rev=nope"},
         "nope: not a revision of " + gitFolder + ": revspec 'nope' not found"},
        {"repo",
         {"--history=nope..HEAD"},
         "nope..HEAD: not a history of " + gitFolder + ": revspec 'nope' not found"},
        {"repo",
         {"--diff", "HEAD", "nope"},
         "nope: neither a revision nor a folder in " + gitFolder},
        {"plain",
         {"--diff", "HEAD", "."},
         "HEAD: neither a revision nor a folder (and no git "
         "repository here)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.said);
        const RunResult run = runTree(row.args, folder.pathOf(row.workDir));
        // Status 1 and not 2: the options are well formed, and it is what they name that cannot be
        // found.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "zemlo-tree: " + row.said + "\n");
    }
}

TEST_F(GitErrorsTest, AShallowCloneThatLacksTheCommit) {
    ASSERT_EQ(runTool({"git", "clone", "-q", "--depth=1", "file://" + repository.path(), "shallow"},
                      folder.path())
                  .status,
              0);
    const RunResult head = runTree({"--rev=HEAD", "--format=csv"}, folder.pathOf("shallow"));
    EXPECT_EQ(head.status, 0) << head.err;
    const RunResult before = runTree({"--rev=HEAD~1"}, folder.pathOf("shallow"));
    EXPECT_EQ(before.status, 1);
    EXPECT_EQ(before.out, "");
    // Start and end are compared apart, which leaves the words between them free; the count of
    // line ends below still holds the message to one line.
    EXPECT_TRUE(before.err.starts_with("zemlo-tree: HEAD~1: not a revision of ")) << before.err;
    EXPECT_TRUE(
        before.err.ends_with(" (a shallow clone, which lacks the commits beyond its depth)\n"))
        << before.err;
    EXPECT_EQ(std::count(before.err.begin(), before.err.end(), '\n'), 1);
    // Its history reaches beyond its depth: said the same way, nothing written.
    const RunResult history = runTree({"--history"}, folder.pathOf("shallow"));
    // HEAD itself could be measured, as shown above, but a history that cannot be followed to its
    // end writes nothing at all.
    EXPECT_EQ(history.status, 1);
    EXPECT_EQ(history.out, "");
    EXPECT_TRUE(history.err.starts_with("zemlo-tree: HEAD: not a history of ")) << history.err;
    EXPECT_TRUE(
        history.err.ends_with(" (a shallow clone, which lacks the commits beyond its depth)\n"))
        << history.err;
}

TEST_F(GitErrorsTest, AnObjectThatCannotBeReadIsNamedAndTheRestMeasured) {
    // A loose object lies in a folder named by the first two digits of its id, in a file named by
    // the rest: an id that starts with ab12 is at objects/ab/12 and so on.
    const std::string id = repository.id("HEAD:b.c");
    const std::string object = ".git/objects/" + id.substr(0, 2) + "/" + id.substr(2);
    // Git writes loose objects read-only, so the file has to be made writable before its bytes can
    // be replaced.
    ASSERT_EQ(runTool({"chmod", "u+w", object}, repository.path()).status, 0);
    folder.write("repo/" + object, "not a zlib stream");
    const RunResult run = runTree({"--rev=HEAD", "--format=csv"}, repository.path());
    EXPECT_EQ(run.status, 1);
    // The row of a.c is whole and b.c has none, so an unreadable file is not reported as one with
    // zero lines.
    EXPECT_EQ(run.out, CSV_HEADER + "a.c,c,2,0,0,2,0,0\r\n");
    EXPECT_TRUE(run.err.starts_with("zemlo-tree: b.c: blob " + id + " cannot be read: "))
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);

    const RunResult history = runTree({"--history", "--format=csv"}, repository.path());
    EXPECT_EQ(history.status, 1);
    // Three lines still come out for a history of two commits, although both of them contain the
    // damaged blob.
    EXPECT_EQ(std::count(history.out.begin(), history.out.end(), '\n'), 3) << history.out;
    EXPECT_TRUE(history.err.starts_with("zemlo-tree: b.c: blob " + id)) << history.err;
}

TEST_F(GitErrorsTest, APathThatTheRevisionLacks) {
    const RunResult run =
        runTree({"--rev=HEAD~1", "--format=csv", "a.c", "missing"}, repository.path());
    EXPECT_EQ(run.status, 1);
    // One line is the figure of the first commit. The file on disk and HEAD have two, so this also
    // shows that the named revision was read.
    EXPECT_EQ(run.out, CSV_HEADER + "a.c,c,1,0,0,1,0,0\r\n");
    EXPECT_EQ(run.err, "zemlo-tree: missing: no such file or folder in HEAD~1\n");
}

} // namespace
} // namespace zemlo::e2e
