#pragma once

// The git code of zemlo-tree: revisions, changes between two, and histories, read from the
// object store with libgit2. Nothing here writes into the repository or its work tree.
// This file holds the owning handles of the library's objects and its error text.

#include <git2.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zemlo::git {

template <class Object, void (*release)(Object*)> struct Releaser {
    void operator()(Object* object) const { release(object); }
};

using RepositoryHandle =
    std::unique_ptr<git_repository, Releaser<git_repository, git_repository_free>>;
using ObjectHandle = std::unique_ptr<git_object, Releaser<git_object, git_object_free>>;
using CommitHandle = std::unique_ptr<git_commit, Releaser<git_commit, git_commit_free>>;
using TreeHandle = std::unique_ptr<git_tree, Releaser<git_tree, git_tree_free>>;
using TreeEntryHandle =
    std::unique_ptr<git_tree_entry, Releaser<git_tree_entry, git_tree_entry_free>>;
using BlobHandle = std::unique_ptr<git_blob, Releaser<git_blob, git_blob_free>>;
using RevwalkHandle = std::unique_ptr<git_revwalk, Releaser<git_revwalk, git_revwalk_free>>;
using PatchHandle = std::unique_ptr<git_patch, Releaser<git_patch, git_patch_free>>;
using DiffHandle = std::unique_ptr<git_diff, Releaser<git_diff, git_diff_free>>;

// The library's own words for its last failure on this thread.
std::string lastGitError();

// The library is set up for the life of this object: caches kept small, so that a run
// over a long history stays within a few MiB however many objects it reads, and trees and
// commits not hashed again on every read.
class GitLibrary {
public:
    // The library's start-up takes milliseconds (it reads the system's certificates, which
    // nothing here uses), so a run may start it on a thread of its own and meanwhile do
    // what needs no library.
    enum class Start { Now, Beside };

    explicit GitLibrary(Start start = Start::Now);
    ~GitLibrary();
    GitLibrary(const GitLibrary&) = delete;
    GitLibrary& operator=(const GitLibrary&) = delete;

    // Waits until the library is set up, on any thread; every call into it comes after.
    void ready();

private:
    std::thread starting_;
    std::once_flag started_;
};

// An object id as 40 hexadecimal digits.
std::string idText(const git_oid& id);

} // namespace zemlo::git
