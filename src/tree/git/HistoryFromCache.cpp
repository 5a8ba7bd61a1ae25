#include "tree/git/HistoryFromCache.h"

#include "tree/git/HistoryTreeKey.h"

#include <algorithm>

namespace zemlo::git {

std::optional<std::vector<TreeTotals>>
historyFromCache(const std::vector<std::pair<git_oid, CommitFacts>>& chain,
                 const std::vector<SelectionRoot>& roots, const std::string& selectionKey,
                 const BlobCounts& known) {
    const auto isWholeTree = [](const SelectionRoot& root) { return root.treePath.empty(); };
    if (known.allTrees().empty() || !std::all_of(roots.begin(), roots.end(), isWholeTree))
        return std::nullopt;
    HistoryTreeKey keys(selectionKey);
    std::vector<TreeTotals> totals;
    totals.reserve(chain.size());
    for (const auto& [id, facts] : chain) {
        // A commit's tree as the walk keys it: at the top, below no rules of a folder.
        const TreeTotals* tree = known.findTree(keys.of(facts.tree, 0, "", ""));
        if (tree == nullptr)
            return std::nullopt;
        TreeTotals commit;
        for (std::size_t root = 0; root < roots.size(); ++root) { // as the walk sums each root
            commit.cFamily += tree->cFamily;
            commit.assembler += tree->assembler;
        }
        totals.push_back(commit);
    }
    return totals;
}

} // namespace zemlo::git
