#pragma once

#include "tree/select/GitIndex.h"
#include "tree/select/IgnoreList.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zemlo {

// What a git repository adds to the ignore files of its work tree: the files it tracks,
// which are measured whatever a pattern says, and the two ignore files outside the tree.
struct RepositoryRules {
    TrackedPaths tracked;   // relative to the work tree
    IgnoreList infoExclude; // .git/info/exclude
    // core.excludesFile, or git's default one. Git's configuration takes its library a
    // while to read, longer than the index, so it is read on a thread of its own while the
    // walk begins; most entries are decided without it.
    std::shared_future<IgnoreList> excludesFile;

    // Whether the path (relative to the work tree) is tracked: a file, or a submodule.
    bool isTracked(std::string_view path) const { return tracked.contains(path); }
    // Whether the folder (relative to the work tree, "" for the tree itself) holds a tracked
    // file at any depth.
    bool holdsTracked(std::string_view folder) const { return tracked.holdsAnyBelow(folder); }
};

struct FoundRepository {
    std::string workTree; // absolute, resolved, without a trailing "/"
    std::shared_ptr<const RepositoryRules> rules;
};

// The repository whose work tree holds the path, looking up from it for a ".git"; none
// outside a work tree. An index that cannot be read tracks nothing.
std::optional<FoundRepository> findRepository(std::string_view path);

// The repository whose work tree is exactly this folder, such as a submodule: its ".git"
// is a folder, or a file that names one.
std::optional<FoundRepository> openRepositoryAt(std::string_view folder);

} // namespace zemlo
