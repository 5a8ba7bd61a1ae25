#pragma once

// What the end-to-end tests of zemlo-tree's revisions share: repositories built with the
// git command in a case folder, with fixed names and dates and no configuration of the
// machine's, and runs of zemlo-tree in them.

#include "TreeTesting.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zemlo::e2e {

using Json = nlohmann::json;

// The git tests need a zemlo-tree built with libgit2; the Windows build has none.
#if ZEMLO_TREE_HAS_GIT
#define SKIP_WITHOUT_GIT()
#else
#define SKIP_WITHOUT_GIT() GTEST_SKIP() << "zemlo-tree was built without libgit2"
#endif

// A program found on the PATH, run in folder with a fixed environment for git.
inline RunResult runTool(const std::vector<std::string>& words, const std::string& folder,
                         int commitNumber = 0) {
    const std::string date = std::to_string(1700000000 + commitNumber * 3600) + " +0100";
    std::vector<std::string> args = words;
    StartedRun started = startZemlo(
        {.args = args,
         .workDir = folder,
         .environment = {"GIT_CONFIG_GLOBAL=/dev/null", "GIT_CONFIG_NOSYSTEM=1",
                         "GIT_AUTHOR_NAME=Ada", "GIT_COMMITTER_NAME=Ada",
                         "GIT_AUTHOR_EMAIL=ada@example.org", "GIT_COMMITTER_EMAIL=ada@example.org",
                         "GIT_AUTHOR_DATE=" + date, "GIT_COMMITTER_DATE=" + date, "LC_ALL=C"},
         .program = "/usr/bin/env"});
    return finishZemlo(started);
}

// A repository in a folder of a case folder, its commits numbered from 1.
class TestRepository {
public:
    explicit TestRepository(const CaseFolder& folder, std::string name = "repo")
        : folder_(folder), name_(std::move(name)) {
        folder_.makeFolder(name_);
        git({"init", "-q", "-b", "main"});
    }

    std::string path() const { return folder_.pathOf(name_); }

    RunResult git(std::vector<std::string> args) const {
        args.insert(args.begin(), "git");
        RunResult run = runTool(args, path(), commits_);
        EXPECT_EQ(run.status, 0) << args[1] << ": " << run.err;
        return run;
    }

    // Writes the files, removes the paths, and commits all of it; returns the commit's id.
    std::string commit(const std::vector<File>& files,
                       const std::vector<std::string>& removed = {}) {
        for (const File& file : files)
            folder_.write(name_ + "/" + file.path, file.bytes);
        for (const std::string& path : removed)
            git({"rm", "-q", path});
        git({"add", "-A"});
        ++commits_;
        git({"commit", "-q", "--allow-empty", "-m", "commit " + std::to_string(commits_)});
        return id("HEAD");
    }

    std::string id(const std::string& revision) const {
        std::string out = git({"rev-parse", revision}).out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    // The revision's files, as git archive writes them, in a fresh folder of the case folder.
    std::string checkout(const std::string& revision, const std::string& into) const {
        folder_.makeFolder(into);
        const RunResult run = runTool(
            {"sh", "-c", "git archive " + revision + " | tar -x -C '" + folder_.pathOf(into) + "'"},
            path());
        EXPECT_EQ(run.status, 0) << run.err;
        return folder_.pathOf(into);
    }

private:
    const CaseFolder& folder_;
    std::string name_;
    int commits_ = 0;
};

// zemlo-tree run in a folder.
inline RunResult runTree(const std::vector<std::string>& args, const std::string& folder) {
    return runProgram(TREE_BINARY, args, folder);
}

// zemlo-tree's JSON report, the run expected to succeed.
inline Json treeJson(std::vector<std::string> args, const std::string& folder) {
    args.push_back("--format=json");
    const RunResult run = runTree(args, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return Json::parse(run.out, nullptr, false);
}

} // namespace zemlo::e2e
