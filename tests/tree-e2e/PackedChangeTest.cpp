// A change between two revisions named by HEAD or by a full id is read from the packs
// while the library starts, and measured: the library's answer decides whether that is
// the change, and whatever it names is what the report gives, byte for byte as though the
// library had read all of it.

#include "GitTesting.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

class PackedChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GIT();
        repository.commit({{"a.c", "int a;\n// one\n"},
                           {"sub/b.asm", "; b\nmov ax,1\n"},
                           {"gone.c", "int gone;\n"},
                           {"same.h", "int same;\n"}});
        repository.commit({{"a.c", "int a;\n\nint aa;\n// one\n"},
                           {"sub/b.asm", "; b\nmov ax,2\ncomment ~\n~\n"},
                           {"sub/new.c", "/* new\n*/\n"}},
                          {"gone.c"});
        repository.commit({{"a.c", "int a;\n// one\n// two\n"}, {".zemloignore", "same.h\n"}});
        repository.git({"repack", "-q", "-a", "-d"});
    }

    const CaseFolder folder;
    TestRepository repository{folder};
};

TEST_F(PackedChangeTest, GivesWhatTheLibraryReadsOfTheSameCommits) {
    const std::string first = repository.id("HEAD~2");
    const std::string second = repository.id("HEAD~1");
    struct Named {
        std::vector<std::string> early;
        std::vector<std::string> byLibrary;
    };
    const std::vector<Named> sides = {
        {{first, "HEAD"}, {"HEAD~2", "main"}},
        {{first, second}, {"HEAD~2", "HEAD~1"}},
        {{"HEAD", second}, {"main", "HEAD~1"}},
        {{"HEAD", "HEAD"}, {"main", "main"}},
    };
    const std::vector<std::vector<std::string>> options = {
        {"--format=json", "--by-file", "--by-dir"}, {"--format=csv", "--by-file"},
        {"--format=markdown", "--by-dir", "-p25"},  {"--by-file", "sub"},
        {"--no-ignore", "--exclude=*.asm"},
    };
    for (const Named& named : sides) {
        for (const std::vector<std::string>& option : options) {
            SCOPED_TRACE(named.early[0] + " " + named.early[1] + " " + option[0]);
            std::vector<std::string> early = {"--diff", named.early[0], named.early[1]};
            std::vector<std::string> byLibrary = {"--diff", named.byLibrary[0], named.byLibrary[1]};
            early.insert(early.end(), option.begin(), option.end());
            byLibrary.insert(byLibrary.end(), option.begin(), option.end());
            const RunResult expected = runTree(byLibrary, repository.path());
            const RunResult run = runTree(early, repository.path());
            EXPECT_EQ(expected.status, 0) << expected.err;
            EXPECT_EQ(run.status, expected.status);
            expectBytes("standard error", run.err, expected.err);
            expectBytes("standard output", run.out, expected.out);
        }
    }
}

// A bare repository in a tracked folder of the work tree is the one that its folder reads,
// and its HEAD an older commit, though the work tree's .git is found first on the way up,
// and the folder's own files, changed since, in its packs.
TEST_F(PackedChangeTest, IsOfTheRepositoryAndCommitsTheLibraryNames) {
    const std::string first = repository.commit({{"inner.git/x.c", "int x;\n"}});
    repository.commit({{"inner.git/x.c", "int x;\n// changed\n"}, {"a.c", "int a;\n"}});
    repository.git({"repack", "-q", "-a", "-d"});
    repository.git({"init", "-q", "--bare", "-b", "main", "inner.git"});
    repository.git({"push", "-q", "./inner.git", first + ":refs/heads/main"});
    repository.git({"init", "-q", "--bare", "-b", "main", "../elsewhere.git"});
    repository.git({"push", "-q", "../elsewhere.git", first + ":refs/heads/main"});
    const std::vector<std::string> args = {"--diff", first, "HEAD", "--format=csv", "--by-file"};
    const RunResult expected = runTree(args, folder.pathOf("elsewhere.git"));
    const RunResult inner = runTree(args, repository.path() + "/inner.git");
    EXPECT_EQ(expected.status, 0) << expected.err;
    EXPECT_EQ(inner.status, 0) << inner.err;
    expectBytes("standard error", inner.err, expected.err);
    expectBytes("standard output", inner.out, expected.out);
    const RunResult workTree = runTree(
        {"--diff", first, "HEAD", "--format=csv", "--by-file", "inner.git"}, repository.path());
    EXPECT_NE(workTree.out.find("inner.git/x.c,c,modified,"), std::string::npos) << workTree.out;
}

// A commit that the packs lack, or a tree or a blob of it, is read by the library, the rest
// from the packs.
TEST_F(PackedChangeTest, ReadsWithTheLibraryWhatThePacksLack) {
    struct Loose {
        std::string name;
        std::vector<File> files; // of the next commit
        std::string object;      // left out of the packs
    };
    const std::vector<Loose> cases = {
        {"the commit", {{"a.c", "int a;\n// three\n"}}, "HEAD"},
        {"a tree", {{"sub/new.c", "int renewed;\n"}}, "HEAD:sub"},
        {"a blob", {{"a.c", "int a;\n// four\n"}, {"sub/b.asm", "nop\n"}}, "HEAD:a.c"},
    };
    const std::string first = repository.id("HEAD~2");
    for (const Loose& c : cases) {
        SCOPED_TRACE(c.name);
        repository.commit(c.files);
        const std::string loose = repository.id(c.object);
        ASSERT_EQ(runTool({"sh", "-c",
                           "git rev-list --objects --all | cut -d' ' -f1 | grep -v " + loose +
                               " | git pack-objects -q .git/objects/pack/pack && "
                               "git prune-packed && test -f .git/objects/" +
                               loose.substr(0, 2) + "/" + loose.substr(2)},
                          repository.path())
                      .status,
                  0);
        const RunResult expected = runTree(
            {"--diff", first + "~0", "main", "--format=csv", "--by-file"}, repository.path());
        const RunResult early =
            runTree({"--diff", first, "HEAD", "--format=csv", "--by-file"}, repository.path());
        EXPECT_EQ(expected.status, 0) << expected.err;
        EXPECT_EQ(early.status, 0) << early.err;
        expectBytes("standard error", early.err, expected.err);
        expectBytes("standard output", early.out, expected.out);
    }
}

// A revision named by its full id is read from the packs too, as HEAD is.
TEST_F(PackedChangeTest, ARevisionByItsIdIsThatOfItsName) {
    for (const std::string name : {"HEAD~2", "HEAD~1"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> options = {"--format=csv", "--by-file", "--stats"};
        std::vector<std::string> byName = {"--rev=" + name};
        std::vector<std::string> byId = {"--rev=" + repository.id(name)};
        byName.insert(byName.end(), options.begin(), options.end());
        byId.insert(byId.end(), options.begin(), options.end());
        const RunResult expected = runTree(byName, repository.path());
        const RunResult run = runTree(byId, repository.path());
        EXPECT_EQ(expected.status, 0) << expected.err;
        EXPECT_EQ(run.status, 0) << run.err;
        expectBytes("standard error", run.err, expected.err);
        expectBytes("standard output", run.out, expected.out);
    }
}

} // namespace
} // namespace zemlo::e2e
