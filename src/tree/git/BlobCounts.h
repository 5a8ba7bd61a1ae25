#pragma once

#include "common/SourceMode.h"
#include "tree/git/BufferMeasure.h"
#include "tree/git/GitHandles.h"
#include "tree/git/KeyedTable.h"
#include "tree/measure/TreeTotals.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zemlo::git {

// A blob as measured in one syntax: its counts depend on nothing else.
struct BlobKey {
    git_oid id;
    SourceMode mode;

    friend bool operator==(const BlobKey& a, const BlobKey& b) {
        return a.mode == b.mode && std::memcmp(a.id.id, b.id.id, GIT_OID_RAWSZ) == 0;
    }
};

struct BlobKeyHash {
    std::size_t operator()(const BlobKey& key) const {
        std::size_t hash = 0; // an object id is as good a hash as any already
        std::memcpy(&hash, key.id.id, sizeof hash);
        return hash ^ static_cast<std::size_t>(key.mode);
    }
};

// A tree as a history takes its files: a digest of its id, its path, the rules above it and
// the choice of files of the command line, all that its totals depend on.
struct TreeKey {
    git_oid digest;

    friend bool operator==(const TreeKey& a, const TreeKey& b) {
        return std::memcmp(a.digest.id, b.digest.id, GIT_OID_RAWSZ) == 0;
    }
};

struct TreeKeyHash {
    std::size_t operator()(const TreeKey& key) const {
        std::size_t hash = 0; // a digest is as good a hash as any already
        std::memcpy(&hash, key.digest.id, sizeof hash);
        return hash;
    }
};

// The counts of the blobs a run has measured, or taken from a cache, each once; and the
// totals of the trees of histories, so that a history measured before reads none of them.
class BlobCounts {
public:
    using Blobs = KeyedTable<BlobKey, BufferCounts, BlobKeyHash>;
    using Trees = KeyedTable<TreeKey, TreeTotals, TreeKeyHash>;

    const BufferCounts* find(const BlobKey& key) const { return counts_.find(key); }
    void add(const BlobKey& key, const BufferCounts& counts) { counts_.set(key, counts); }
    // In the order added.
    const std::vector<Blobs::Entry>& all() const { return counts_.entries(); }

    const TreeTotals* findTree(const TreeKey& key) const { return trees_.find(key); }
    void addTree(const TreeKey& key, const TreeTotals& totals) { trees_.set(key, totals); }
    const std::vector<Trees::Entry>& allTrees() const { return trees_.entries(); }

    // Takes the counts and totals of more, which a cache has read, but for those known here
    // already; room for so many first.
    void addAll(BlobCounts&& more);
    void reserve(std::size_t blobs, std::size_t trees);

    // The blobs that this run measured, not counting those taken from elsewhere.
    std::int64_t measured() const { return measured_; }
    void countMeasured(std::int64_t blobs) { measured_ += blobs; }
    // Whether the run added anything that a cache lacks: blobs measured, trees summed.
    bool addedAny() const { return measured_ != 0 || treesSummed_; }
    void countTreesSummed() { treesSummed_ = true; }

private:
    Blobs counts_;
    Trees trees_;
    std::int64_t measured_ = 0;
    bool treesSummed_ = false;
};

class BlobReader;

struct MeasuredBlob {
    std::optional<BufferCounts> counts; // empty when the blob could not be read
    std::string reason;
};

// A blob measured in its syntax, read by the reader of the thread.
MeasuredBlob measureBlob(BlobReader& reader, const BlobKey& key);

struct BlobFailure {
    BlobKey key;
    std::string reason;
};

// Measures those of the blobs that counts lacks, each once, on up to jobs threads, each of
// them with a reader of its own (the packs, then a repository of its own for the rest);
// versions of one file best stand together. Returns the blobs that could not be read.
std::vector<BlobFailure> measureBlobs(const std::string& gitFolder, std::vector<BlobKey> blobs,
                                      std::size_t jobs, BlobCounts& counts);

} // namespace zemlo::git
