#pragma once

#include "tree/git/BlobCounts.h"
#include "tree/git/GitRuns.h"
#include "tree/git/Repository.h"
#include "tree/git/RevisionFiles.h"

#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <variant>

namespace zemlo::git {

// What the three runs share: the repository of the current folder, the commit a revision
// names, the selection of the command line, and the cache.

std::variant<Repository, GitFailure> repositoryHere();

// What a failure to find a commit adds in a shallow clone: why it may lack it; else "".
std::string shallowNote(const Repository& repository);

std::variant<CommitHandle, GitFailure> commitOf(const Repository& repository,
                                                const std::string& revision);

// The commit's tree; empty, with the failure said, when it cannot be read.
std::variant<TreeHandle, GitFailure> treeOf(const git_commit* commit, const std::string& name);

TreeSelection selectionOf(const TreeMeasureSettings& measuring);

// Work done on a thread of its own beside the caller's, or at once on the caller's where no
// thread can be had. wait() waits for it and throws again what it threw (out of memory).
class WorkBeside {
public:
    explicit WorkBeside(std::function<void()> work);
    ~WorkBeside();
    WorkBeside(const WorkBeside&) = delete;
    WorkBeside& operator=(const WorkBeside&) = delete;

    void wait();

private:
    void run();

    std::function<void()> work_;
    std::exception_ptr failure_;
    std::thread thread_;
};

// The counts of the cache file, when one is named; a cache that is not used is a note.
// Whether the file was read whole.
bool loadCache(const GitSettings& git, BlobCounts& counts, GitNotes& notes);
// The counts written back to it, unless it was read whole and the run added nothing to
// it; a cache that cannot be written is a problem.
void saveCache(const GitSettings& git, const BlobCounts& counts, bool readWhole, GitNotes& notes);

} // namespace zemlo::git
