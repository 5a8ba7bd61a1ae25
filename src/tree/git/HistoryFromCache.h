#pragma once

#include "tree/git/BlobCounts.h"
#include "tree/git/HistoryCommits.h"
#include "tree/git/Repository.h"
#include "tree/measure/TreeTotals.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zemlo::git {

// The totals of every commit of a history, oldest first, from the totals of trees that a
// cache keeps, where it keeps those of every commit's tree for the choice of files that
// selectionKey spells: a history measured before, and not changed since, is answered
// without reading a tree, and before the library has started. Empty where a commit's
// tree is not known, or a root is less than the whole tree, for the walk of the trees.
std::optional<std::vector<TreeTotals>>
historyFromCache(const std::vector<std::pair<git_oid, CommitFacts>>& chain,
                 const std::vector<SelectionRoot>& roots, const std::string& selectionKey,
                 const BlobCounts& known);

} // namespace zemlo::git
