#pragma once

#include "tree/git/ObjectIdTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo::git {

// The numbers of the trees of a history's graph, each known by its id, its path and the
// rules above it (the .zemloignore files they hold, as a key, and where the path below the
// one walked begins), since what a tree takes may depend on all of them. Found by the id
// first, so that a look-up makes no key: a history looks up each folder of every commit.
class TreeNumbers {
public:
    // The number of the tree at folder + name; empty when it has none.
    std::optional<std::uint32_t> find(const git_oid& id, std::string_view folder,
                                      std::string_view name, std::string_view rulesKey,
                                      std::size_t userStart) const;
    // Numbers the tree at path, which has no number yet.
    void add(const git_oid& id, std::string_view path, std::string_view rulesKey,
             std::size_t userStart, std::uint32_t number);

private:
    struct Keyed {
        std::string path;
        std::string rulesKey;
        std::size_t userStart;
        std::uint32_t number;
        std::uint32_t next; // the next tree of the same id; NONE after the last
    };

    ObjectIdTable firstOfId_; // into keyed_
    std::vector<Keyed> keyed_;
};

} // namespace zemlo::git
