#pragma once

#include "tree/git/BlobCounts.h"
#include "tree/git/GitRuns.h"
#include "tree/git/HistoryCommits.h"
#include "tree/git/HistoryTreeKey.h"
#include "tree/git/PackReader.h"
#include "tree/git/RevisionFiles.h"
#include "tree/git/TreeEntries.h"
#include "tree/git/TreeNumbers.h"
#include "tree/git/TreeReadAhead.h"
#include "tree/git/TreeRules.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zemlo::git {

// The trees of a history as a graph in memory. Each tree the selection looks into, known
// by its id, its path and the rules above it (what it takes may depend on all three), is
// read from the repository once, however many commits share it, and holds the trees and
// blobs it takes; each blob is listed once. A commit's totals are then summed from the
// graph and the blobs' counts, so that a history costs the trees and blobs that changed in
// it, and all the blobs can be measured at once in between.
class HistoryGraph {
public:
    // Trees are read from the packs where they are. A tree whose totals known holds, for
    // the choice of files that selectionKey spells, is not read at all; the totals of the
    // trees read are for a cache to keep, when there is one.
    enum class TreeTotalsKept { No, ForACache };
    HistoryGraph(git_repository* repository, const PackFiles& packs, const TreeSelection& selection,
                 const std::string& selectionKey, const BlobCounts& known, TreeTotalsKept kept,
                 GitNotes& notes)
        : repository_(repository), packs_(packs, PackReader::MANY), selection_(selection),
          rules_(repository, selection.rules), notes_(notes), keys_(selectionKey), known_(known),
          kept_(kept) {}

    // Reads the commit's trees under the roots (a root that the commit lacks holds
    // nothing, as a folder that early commits do not have yet) and its committer's date.
    // False, with the problem noted, when the commit cannot be read.
    // The commit's facts are read here unless known holds them.
    bool addCommit(const git_oid& id, const CommitFacts* known,
                   const std::vector<SelectionRoot>& roots, std::string& date);

    // Every blob met, each once, and where it was first met (valid up to the next commit).
    const std::vector<BlobKey>& blobs() const { return blobs_; }
    std::string_view firstPathOf(std::size_t blob) const {
        const std::size_t start = blob == 0 ? 0 : firstPathEnds_[blob - 1];
        return std::string_view(firstPaths_).substr(start, firstPathEnds_[blob] - start);
    }

    // The trees are taken from ahead, where it read them, from the commit added next on:
    // the commits added are those ahead reads the trees of, in the same order.
    void takeTreesFrom(TreeReadAhead* ahead) { ahead_ = ahead; }

    // The totals of each commit added, in order; a blob that counts lacks counts nothing.
    // The totals of each tree read whole, every blob of it counted, are added to counts.
    std::vector<TreeTotals> commitTotals(BlobCounts& counts) const;

private:
    // A tree's takings: trees, then blobs, by their numbers here, as members_ holds them
    // from membersAt on. A tree is numbered once all of it is read, so that it comes after
    // every tree it holds.
    struct Node {
        std::size_t membersAt = 0;
        std::uint32_t trees = 0;
        std::uint32_t blobs = 0;
        const TreeTotals* known = nullptr; // a tree not read, its totals known
        bool read = true;                  // false for a tree that cannot be read
    };
    // A blob of a tree's entry, by the entry's place in the tree: the next version of the
    // tree, which mostly holds the same blobs in the same places, finds them here without
    // a look-up.
    struct PlacedBlob {
        git_oid id;
        std::uint32_t number = 0;
        SourceMode mode = SourceMode::CFamily;
        bool held = false;
    };
    // A tree of a tree's entry, by the entry's place, likewise: the next version of the
    // tree finds its number without a look-up where the entry is the same and so are the
    // rules above it, all that the number's key holds.
    struct PlacedTree {
        git_oid id;
        std::uint32_t number = 0;
        bool held = false;
        std::string name;
    };
    // The tree last read at a path, by the places of its entries.
    struct Version {
        std::vector<PlacedBlob> blobs;
        std::vector<PlacedTree> trees;
        std::string rulesKey; // of the tree's own folder
        std::size_t userStart = 0;
    };
    // A tree being read, whose entries are taken one by one.
    struct Frame {
        std::optional<TreeEntries> tree; // empty when it cannot be read: it holds nothing
        bool readAhead = false;          // the tree is to be given back
        TreeFolder folder;
        git_oid id;
        std::string path;     // "" for the top, else "src/lib"
        std::string prefix;   // of its entries' paths: "src/lib/", or "" at the top
        std::string rulesKey; // of the folder above
        TreeKey digest;       // of its key, with the choice of files, for a cache
        std::size_t next = 0; // its entry to take next
        std::vector<std::uint32_t> trees;
        std::vector<std::uint32_t> blobs;
        Version* lastVersion = nullptr; // of the tree at this path
        Version placed;                 // this version, for the next
    };

    std::uint32_t treeNode(const TreeFolder& above, const git_oid& id, const std::string& path,
                           std::size_t userStart);
    void push(const TreeFolder& above, const git_oid& id, std::string path);
    std::uint32_t finish(Frame& frame);
    // The number of the tree of the frame's entry at place where the last version of the
    // frame's tree had the same there, under the same rules; else empty.
    std::optional<std::uint32_t> placedTree(Frame& frame, std::size_t place);
    // Keeps the number of the tree of the entry just taken, for the next version.
    void keepPlace(Frame& frame, std::uint32_t number);
    // The frame's trees by the places of its entries, none held until one is kept.
    static std::vector<PlacedTree>& placedTrees(Frame& frame);
    Node nodeOf(const std::vector<std::uint32_t>& trees, const std::vector<std::uint32_t>& blobs,
                bool read);
    // The number of the tree at folder + name, read before or of known totals; else empty.
    std::optional<std::uint32_t> numberOf(const git_oid& id, std::string_view folder,
                                          std::string_view name, const TreeFolder& above);
    TreeKey keyOf(const git_oid& id, std::string_view path, const TreeFolder& above) {
        return keys_.of(id, userStart_, path, above.rulesKey);
    }
    std::uint32_t blobNumber(const BlobKey& key, std::string_view folder, std::string_view name);
    std::optional<SourceMode> modeOf(const TreeEntry& entry);
    std::optional<TreeEntries> readTree(const git_oid& id, bool& readAhead);

    git_repository* repository_;
    PackReader packs_;
    const TreeSelection& selection_;
    TreeRules rules_;
    GitNotes& notes_;
    std::size_t userStart_ = 0;
    HistoryTreeKey keys_;
    const BlobCounts& known_;
    TreeTotalsKept kept_;
    TreeReadAhead* ahead_ = nullptr;
    std::size_t commitNumber_ = 0; // of the commit being added, in the order added
    std::size_t commitsMet_ = 0;
    std::vector<Node> trees_;
    std::vector<TreeKey> treeKeys_; // of each tree's node
    TreeNumbers treeNumbers_;
    std::vector<std::uint32_t> members_; // of every node, one after another
    std::deque<Frame> frames_;           // the trees being read, kept for their room
    std::size_t depth_ = 0;              // of frames_, in use
    std::vector<std::uint32_t> commitTrees_;
    std::vector<std::uint32_t> commitBlobs_;
    std::vector<BlobKey> blobs_;
    std::string firstPaths_;                  // one after another
    std::vector<std::size_t> firstPathEnds_;  // of each blob's
    ObjectIdTable firstBlobOfId_;             // into blobs_
    std::vector<std::uint32_t> nextBlobOfId_; // of each blob: the next of its id in another syntax
    std::vector<Node> commits_;
    std::unordered_map<std::string, Version> lastVersions_; // by tree path
    // The syntax of each suffix met, as it is spelt: most trees hold a handful of them.
    std::vector<std::pair<std::string, std::optional<SourceMode>>> suffixModes_;
};

} // namespace zemlo::git
