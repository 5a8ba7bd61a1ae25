#pragma once

#include "tree/git/GitHandles.h"

#include <string>
#include <variant>
#include <vector>

namespace zemlo::git {

// The repository that holds the current folder, opened for reading.
struct Repository {
    RepositoryHandle handle;
    std::string gitFolder; // where its objects are, for opening it again on another thread
    std::string workTree;  // its work tree's folder, absolute; "" for a bare repository
    std::string prefix;    // the current folder in the work tree: "" or "sub/folder/"
};

// The repository of the current folder or of a folder above it, or why there is none.
std::variant<Repository, std::string> openRepository();

// The current folder in a work tree so named: "" or "sub/folder/".
std::string currentFolderPrefix(const std::string& workTree);

// The same repository again, for a thread of its own; empty when that fails.
RepositoryHandle openAgain(const std::string& gitFolder);

// The commit that a revision names (a branch, a tag, HEAD~3, an id), or why none.
std::variant<CommitHandle, std::string> commitNamed(git_repository* repository,
                                                    const std::string& revision);

// Where a PATH of the command line starts in a commit's tree, and how its files are named.
struct SelectionRoot {
    std::string treePath; // in the commit's tree: "" for all of it, else "src/lib"
    std::string shown;    // the PATH as given, which names the files under it; "" for none
};

// The roots of the paths, read from the current folder (no paths: the current folder), or
// the first path that lies outside the work tree.
std::variant<std::vector<SelectionRoot>, std::string>
selectionRoots(const std::vector<std::string>& paths, const Repository& repository);

} // namespace zemlo::git
