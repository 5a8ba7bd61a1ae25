#pragma once

#include "tree/select/IgnoreList.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo {

// What a git repository adds to the ignore files of its work tree: the files it tracks,
// which are measured whatever a pattern says, and the two ignore files outside the tree.
struct RepositoryRules {
    std::vector<std::string> tracked; // sorted, relative to the work tree
    IgnoreList infoExclude;           // .git/info/exclude
    IgnoreList excludesFile;          // core.excludesFile, or git's default one

    // Whether the path (relative to the work tree) is tracked: a file, or a submodule.
    bool isTracked(std::string_view path) const;
    // Whether the folder (relative to the work tree, "" for the tree itself) holds a tracked
    // file at any depth.
    bool holdsTracked(std::string_view folder) const;
};

struct FoundRepository {
    std::string workTree; // absolute, resolved, without a trailing "/"
    std::shared_ptr<const RepositoryRules> rules;
};

// The repository whose work tree holds the path, looking up from it; none outside a work
// tree, in a bare repository, and in a build without git. A repository that cannot be read
// counts as none: its folders are then walked as any others.
std::optional<FoundRepository> findRepository(std::string_view path);

// The repository whose work tree is exactly this folder, such as a submodule.
std::optional<FoundRepository> openRepositoryAt(std::string_view folder);

} // namespace zemlo
