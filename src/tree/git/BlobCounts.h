#pragma once

#include "common/SourceMode.h"
#include "tree/git/BufferMeasure.h"
#include "tree/git/GitHandles.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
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

// The counts of the blobs a run has measured, or taken from a cache, each once.
class BlobCounts {
public:
    const BufferCounts* find(const BlobKey& key) const;
    void add(const BlobKey& key, const BufferCounts& counts) { counts_[key] = counts; }
    const std::unordered_map<BlobKey, BufferCounts, BlobKeyHash>& all() const { return counts_; }

    // The blobs that this run measured, not counting those taken from elsewhere.
    std::int64_t measured() const { return measured_; }
    void countMeasured(std::int64_t blobs) { measured_ += blobs; }

private:
    std::unordered_map<BlobKey, BufferCounts, BlobKeyHash> counts_;
    std::int64_t measured_ = 0;
};

struct BlobFailure {
    BlobKey key;
    std::string reason;
};

// Measures those of the blobs that counts lacks, each once, on up to jobs threads, each of
// them reading from a repository of its own; versions of one file best stand together.
// Returns the blobs that could not be read.
std::vector<BlobFailure> measureBlobs(const std::string& gitFolder, std::vector<BlobKey> blobs,
                                      std::size_t jobs, BlobCounts& counts);

} // namespace zemlo::git
