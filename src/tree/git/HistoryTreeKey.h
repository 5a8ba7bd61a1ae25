#pragma once

#include "tree/git/BlobCounts.h"
#include "tree/git/BlobHash.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zemlo::git {

// The keys under which a cache keeps the totals of a history's trees: a digest of all that
// a tree's totals depend on, the choice of files of the command line, the tree's id, where
// the path below the one walked begins, the tree's path and the rules above it. Made with
// OpenSSL's SHA-1, so that a key is made before the library has started.
class HistoryTreeKey {
public:
    explicit HistoryTreeKey(const std::string& selectionKey);

    TreeKey of(const git_oid& id, std::size_t userStart, std::string_view path,
               std::string_view rulesKey);

private:
    std::string text_; // the choice of files and a NUL, then the tree's part, in room kept
    std::size_t selectionSize_;
    BlobHash hash_;
};

} // namespace zemlo::git
