#pragma once

#include "tree/git/HistoryCommits.h"
#include "tree/git/PackFiles.h"
#include "tree/git/Repository.h"
#include "tree/git/RevisionFiles.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zemlo::git {

// The repository of the current folder as it most likely is, found without the library:
// the nearest folder, this one or one above it, that holds a .git folder. Its handle is
// empty. The library's own search decides; this is for work that starts before it is set up.
std::optional<Repository> likelyRepository();

// Whether two repositories are the same one, seen from the same folder.
bool sameRepository(const Repository& a, const Repository& b);

// The commit that HEAD names in gitFolder, read from its refs as git writes them: HEAD, a
// branch's file or its line in packed-refs. Empty where that takes more.
std::optional<git_oid> headCommit(const std::string& gitFolder);

// The commit of HEAD or of a full id and its tree, found in the refs and the packs alone
// while the library starts, with the repository they were found in, for the library to confirm;
// then the files of the tree under the paths, read from the packs too.
struct PackedRevision {
    Repository repository;
    git_oid commit;
    git_oid tree;
    PackFiles packs;
    std::vector<SelectionRoot> roots;
    RevisionFiles found; // once walked

    // Whether the library's repository and commit are those these files were read from.
    bool isOf(const Repository& opened, const git_oid& named) const;
};

// Empty where any of it would need the library, for the library to do all of it: a
// revision other than HEAD or a full id in lower case, a .git that is not a folder, a commit that
// the packs lack, a path outside the work tree.
std::optional<PackedRevision> findPackedRevision(const std::string& revision,
                                                 const std::vector<std::string>& paths);

// Reads the files into found, handing each to onFile as soon as it is found; false where
// that would need the library or say a problem: a tree or a .zemloignore that the packs
// lack, a path that the commit lacks.
bool walkPackedRevision(PackedRevision& revision, const TreeSelection& selection,
                        const std::function<void(const RevisionFile&)>& onFile);

// The first-parent history of HEAD read from the packs alone while the library starts, with
// the repository it was read from and its tip, for the library to confirm.
struct PackedHistory {
    Repository repository;
    git_oid tip;
    PackFiles packs;
    std::vector<std::pair<git_oid, CommitFacts>> chain; // oldest first
};

// Empty for a range other than HEAD's history ("" or "HEAD"), and wherever the packs alone
// do not give the commits.
std::optional<PackedHistory> readPackedHistory(const std::string& range);

} // namespace zemlo::git
