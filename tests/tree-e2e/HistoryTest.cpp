// --history: a row per commit of the first-parent history, each equal to --rev at that
// commit; every blob measured once a run, and with --cache once for all runs.

#include "GitTesting.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace zemlo::e2e {
namespace {

const std::string SHARED = "int shared;\n// in every commit\n";
const std::string STATS_START = "zemlo-tree: stats: ";

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GIT();
        repository.commit({{"shared.h", SHARED}, {"a.c", "int a;\n"}, {"sub/s.asm", "nop\n"}});
        repository.commit({{"a.c", "int a;\n// more\n"}});
        repository.commit({{"b.c", "/* b\n*/\n"}, {"copy.h", SHARED}});
        // A side branch merged back: its own commit is not on the first-parent history.
        repository.git({"checkout", "-q", "-b", "side"});
        repository.commit({{"side.c", "int side;\n"}});
        repository.git({"checkout", "-q", "main"});
        repository.commit({{"sub/s.asm", "nop\n; two\n"}});
        repository.git({"merge", "-q", "--no-ff", "-m", "merge", "side"});
        repository.commit({{"a.c", "int a;\n"}}, {"b.c"}); // a blob seen before comes back
        // Rules that leave out a file of a tree that does not change.
        repository.commit({{".zemloignore", "s.asm\n"}});
    }

    std::vector<std::string> firstParents(const std::string& range) const {
        std::istringstream ids(
            repository.git({"rev-list", "--first-parent", "--reverse", range}).out);
        std::vector<std::string> list;
        for (std::string id; ids >> id;)
            list.push_back(id);
        return list;
    }

    // The blobs of the files of the commits that some commit measures, each once.
    std::size_t distinctBlobs(const std::vector<std::string>& commits) const {
        std::set<std::string> blobs;
        for (const std::string& commit : commits) {
            std::istringstream tree(repository.git({"ls-tree", "-r", commit}).out);
            for (std::string mode, type, id, path; tree >> mode >> type >> id >> path;) {
                const std::string suffix = path.substr(path.rfind('.'));
                if (suffix == ".c" || suffix == ".h" || suffix == ".asm")
                    blobs.insert(id + suffix);
            }
        }
        return blobs.size();
    }

    const CaseFolder folder;
    TestRepository repository{folder};
};

TEST_F(HistoryTest, EachRowEqualsTheRevisionAtThatCommit) {
    struct Row {
        std::string range; // empty: --history alone
        std::vector<std::string> paths;
        std::string revisions; // as git rev-list reads them
    };
    const std::vector<Row> rows = {
        {"", {}, "HEAD"},
        {"HEAD~2..main", {}, "HEAD~2..main"},
        {"HEAD~1", {"sub", "a.c"}, "HEAD~1"},
        {"", {"--exclude=copy.h"}, "HEAD"},
        {"", {"sub", "--no-ignore"}, "HEAD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.range);
        std::vector<std::string> args = row.paths;
        args.push_back(row.range.empty() ? "--history" : "--history=" + row.range);
        const Json history = treeJson(args, repository.path());
        const std::vector<std::string> commits = firstParents(row.revisions);
        ASSERT_EQ(history["commits"].size(), commits.size());
        for (std::size_t n = 0; n < commits.size(); ++n) {
            const Json& commit = history["commits"][n];
            SCOPED_TRACE(commits[n]);
            EXPECT_EQ(commit["commit"], commits[n]);
            std::string date = repository.git({"log", "-1", "--format=%cI", commits[n]}).out;
            EXPECT_EQ(commit["date"].get<std::string>() + "\n", date);
            std::vector<std::string> revision = row.paths;
            revision.push_back("--rev=" + commits[n]);
            const Json measured = treeJson(revision, repository.path());
            EXPECT_EQ(commit["totals"], measured["totals"]);
            EXPECT_EQ(commit["total"], measured["total"]);
        }
    }
}

TEST_F(HistoryTest, TheTableAndCsvHaveARowPerCommit) {
    const std::vector<std::string> commits = firstParents("HEAD");
    for (const std::string format : {"--format=csv", "--format=text"}) {
        SCOPED_TRACE(format);
        const RunResult run = runTree({"--history", format, "-p"}, repository.path());
        EXPECT_EQ(run.status, 0) << run.err;
        std::istringstream lines(run.out);
        std::string header;
        std::getline(lines, header);
        // The table's commit column is as wide as an id, and its header reads from the left.
        EXPECT_TRUE(header.starts_with(format == "--format=csv"
                                           ? "commit,date,c_files,c_checked"
                                           : "commit" + std::string(36, ' ') + "date "))
            << header;
        EXPECT_TRUE(header.ends_with(format == "--format=csv" ? ",messages,price\r" : "price"))
            << header;
        std::size_t n = 0;
        for (std::string line; std::getline(lines, line); ++n) {
            ASSERT_LT(n, commits.size());
            EXPECT_TRUE(line.starts_with(commits[n])) << line;
        }
        EXPECT_EQ(n, commits.size());
    }
}

TEST_F(HistoryTest, ABlobSharedByManyCommitsIsMeasuredOnce) {
    const RunResult run = runTree({"--history", "--stats"}, repository.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, STATS_START + std::to_string(distinctBlobs(firstParents("HEAD"))) +
                           " blobs measured\n");
}

TEST_F(HistoryTest, TheCacheKeepsTheCountsForTheNextRun) {
    const std::string cache = folder.pathOf("counts.txt");
    const std::vector<std::string> args = {"--history", "--format=csv", "--stats",
                                           "--cache=" + cache};
    const RunResult first = runTree(args, repository.path());
    const std::size_t blobs = distinctBlobs(firstParents("HEAD"));
    EXPECT_EQ(first.err, STATS_START + std::to_string(blobs) + " blobs measured\n");
    const std::optional<std::string> written = CaseFolder::readAbsolute(cache);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->starts_with("zemlo-tree 1.0 blob counts 2\n")) << *written;

    const RunResult second = runTree(args, repository.path());
    EXPECT_EQ(second.err, STATS_START + "0 blobs measured\n");
    expectBytes("the second run's report", second.out, first.out);

    // The cache is written anew and renamed over the old one: a link to the old file keeps
    // the old counts.
    ASSERT_EQ(runTool({"ln", cache, folder.pathOf("old-counts.txt")}, folder.path()).status, 0);
    repository.commit({{"a.c", "int a;\nint again;\n"}, {"new.asm", "; new\n"}});
    const RunResult third = runTree(args, repository.path());
    EXPECT_EQ(third.err, STATS_START + "2 blobs measured\n");
    EXPECT_EQ(CaseFolder::readAbsolute(folder.pathOf("old-counts.txt")), written);
    EXPECT_NE(CaseFolder::readAbsolute(cache), written);
    EXPECT_FALSE(CaseFolder::readAbsolute(cache + ".new"));
    const RunResult withoutCache = runTree({"--history", "--format=csv"}, repository.path());
    expectBytes("the report with the cache", third.out, withoutCache.out);
}

TEST_F(HistoryTest, ACacheOfAnotherVersionOrCutShortIsSaidAndNotTrusted) {
    const std::string cache = folder.pathOf("counts.txt");
    const std::vector<std::string> args = {"--history", "--format=json", "--stats",
                                           "--cache=" + cache};
    ASSERT_EQ(runTree(args, repository.path()).status, 0);
    const std::string whole = *CaseFolder::readAbsolute(cache);
    const std::string report = runTree({"--history", "--format=json"}, repository.path()).out;
    const std::string measuredAll =
        STATS_START + std::to_string(distinctBlobs(firstParents("HEAD"))) + " blobs measured\n";
    struct Row {
        std::string name;
        std::string bytes;
        std::string said;
    };
    const std::vector<Row> rows = {
        {"another version", "zemlo-tree 0.9 blob counts 1\n" + whole.substr(whole.find('\n') + 1),
         "written by another version of zemlo-tree; not used"},
        {"the layout before trees were kept",
         "zemlo-tree 1.0 blob counts 1\n" + whole.substr(whole.find('\n') + 1),
         "written by another version of zemlo-tree; not used"},
        {"cut short", whole.substr(0, whole.size() - 10), "not a whole cache file; not used"},
        {"cut after a line", whole.substr(0, whole.rfind("end ")),
         "not a whole cache file; not used"},
        {"not a cache", "anything\n", "not a whole cache file; not used"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        folder.write("counts.txt", row.bytes);
        const RunResult run = runTree(args, repository.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "zemlo-tree: " + cache + ": " + row.said + "\n" + measuredAll);
        expectBytes("the report", run.out, report);
        EXPECT_EQ(CaseFolder::readAbsolute(cache).value_or("").substr(0, 29),
                  "zemlo-tree 1.0 blob counts 2\n");
    }
}

} // namespace
} // namespace zemlo::e2e

namespace zemlo::e2e {
namespace {

// The totals of trees kept in the cache: a history measured again reads none of its trees,
// and the totals of one choice of files are never taken for another's.
TEST_F(HistoryTest, TheCacheKeepsTheTotalsOfTreesForEachChoiceOfFiles) {
    const std::string cache = folder.pathOf("counts.txt");
    const std::vector<std::vector<std::string>> choices = {
        {},
        {"--exclude=*.asm"},
        {"--ext", "txt=c"},
        {"--hidden"},
        {"--no-ignore"},
        {"sub"},
        {"--exclude-from=../patterns"},
    };
    folder.write("patterns", "copy.h\n");
    repository.commit({{"notes.txt", "// a note\n"}});
    for (int round = 0; round < 2; ++round) {
        for (const std::vector<std::string>& choice : choices) {
            std::string said;
            for (const std::string& arg : choice)
                said += arg + " ";
            SCOPED_TRACE("round " + std::to_string(round) + ": " + said);
            std::vector<std::string> args = choice;
            args.insert(args.end(), {"--history", "--format=csv"});
            const RunResult fresh = runTree(args, repository.path());
            args.push_back("--cache=" + cache);
            const RunResult cached = runTree(args, repository.path());
            EXPECT_EQ(cached.status, 0);
            EXPECT_EQ(cached.err, "");
            expectBytes("the report with the cache", cached.out, fresh.out);
        }
    }
    // The trees of a history measured before are not read again: one that can no longer be
    // read is not missed, though a run without the cache misses it.
    const std::string tree = repository.id("HEAD:sub");
    const std::string object = ".git/objects/" + tree.substr(0, 2) + "/" + tree.substr(2);
    ASSERT_EQ(runTool({"chmod", "u+w", object}, repository.path()).status, 0);
    folder.write("repo/" + object, "not a zlib stream");
    const RunResult cached =
        runTree({"--history", "--format=csv", "--cache=" + cache}, repository.path());
    EXPECT_EQ(cached.status, 0);
    EXPECT_EQ(cached.err, "");
    EXPECT_EQ(runTree({"--history", "--format=csv"}, repository.path()).status, 1);
}

// A folder whose tree a commit keeps in the same place is summed again where what it takes
// may differ: under another name, which the paths of the rules name, or below other rules.
TEST_F(HistoryTest, AFolderKeptInPlaceIsSummedAgainUnderAnotherNameOrOtherRules) {
    repository.commit({{"x/a.c", "int a;\n"}, {"x/t.c", "int t;\n// t\n"}});
    repository.git({"mv", "x", "y"});
    repository.commit({});
    repository.commit({{".zemloignore", "s.asm\nt.c\n"}});
    const std::vector<std::string> paths = {"--exclude=y/a.c"};
    std::vector<std::string> args = paths;
    args.push_back("--history=HEAD~3..HEAD");
    const Json history = treeJson(args, repository.path());
    const std::vector<std::string> commits = firstParents("HEAD~3..HEAD");
    ASSERT_EQ(history["commits"].size(), commits.size());
    for (std::size_t n = 0; n < commits.size(); ++n) {
        SCOPED_TRACE(commits[n]);
        std::vector<std::string> revision = paths;
        revision.push_back("--rev=" + commits[n]);
        const Json measured = treeJson(revision, repository.path());
        EXPECT_EQ(history["commits"][n]["totals"], measured["totals"]);
    }
}

} // namespace
} // namespace zemlo::e2e
