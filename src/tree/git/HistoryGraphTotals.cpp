/*
 * Adds line counts up the graph, from blobs through trees to one total per commit. Trees are
 * summed in stored order, each from sums already made, and commits last from those same sums.
 * Beside each tree's total goes a flag for whether all below it was read and counted, which
 * decides what may be cached.
 */
#include "tree/git/HistoryGraph.h"

namespace zemlo::git {
namespace {

void addTotals(TreeTotals& totals, const TreeTotals& more) {
    totals.cFamily += more.cFamily;
    totals.assembler += more.assembler;
}

} // namespace

std::vector<TreeTotals> HistoryGraph::commitTotals(BlobCounts& counts) const {
    // Each blob's counts where its number finds them, looked up once: a tree's sum reads
    // them for every blob it holds.
    struct Counted {
        FileCounts counts;
        SourceMode mode;
        bool known;
    };
    std::vector<Counted> blobCounts;
    blobCounts.reserve(blobs_.size());
    for (const BlobKey& key : blobs_) {
        const BufferCounts* found = counts.find(key);
        blobCounts.push_back(found == nullptr
                                 ? Counted{{}, key.mode, false}
                                 : Counted{{found->lines, found->messages, 0}, key.mode, true});
    }
    std::vector<char> whole; // read, and every blob under it counted
    whole.reserve(trees_.size());
    const auto sum = [&](const Node& node, const std::vector<TreeTotals>& trees, bool& allCounted) {
        // A total known beforehand is taken as it is, and allCounted stays true as the caller set
        // it.
        if (node.known != nullptr)
            return *node.known;
        TreeTotals totals;
        allCounted = node.read;
        // Tree numbers come first, then blob numbers: with 2 trees and 3 blobs, members 0 and 1
        // index trees, 2 to 4 blobCounts.
        const std::uint32_t* const members = members_.data() + node.membersAt;
        for (std::uint32_t n = 0; n < node.trees; ++n) {
            const std::uint32_t tree = members[n];
            addTotals(totals, trees[tree]);
            allCounted = allCounted && whole[tree] != 0;
        }
        for (std::uint32_t n = node.trees; n < node.trees + node.blobs; ++n) {
            const Counted& blob = blobCounts[members[n]];
            allCounted = allCounted && blob.known;
            if (blob.known)
                totals.of(blob.mode).add(blob.counts);
        }
        return totals;
    };
    std::vector<TreeTotals> trees;
    trees.reserve(trees_.size());
    for (std::size_t n = 0; n < trees_.size(); ++n) {
        bool allCounted = true;
        trees.push_back(sum(trees_[n], trees, allCounted)); // a tree comes after all it holds
        whole.push_back(allCounted ? 1 : 0);
        // A partial sum must not be kept under the tree's key, where it would pass for the full
        // total.
        if (kept_ == TreeTotalsKept::ForACache && allCounted && trees_[n].known == nullptr) {
            counts.addTree(treeKeys_[n], trees.back());
            counts.countTreesSummed();
        }
    }
    std::vector<TreeTotals> totals;
    totals.reserve(commits_.size());
    // A commit with uncounted blobs still gets its partial sum, as measureHistory matches totals
    // to rows by position.
    for (const Node& node : commits_) {
        bool allCounted = true;
        totals.push_back(sum(node, trees, allCounted));
    }
    return totals;
}

} // namespace zemlo::git
