#pragma once

#include <cstdint>
#include <git2.h>
#include <optional>
#include <string_view>
#include <vector>

namespace zemlo::git {

class PackReader;

// An entry of a tree as git stores it: "<octal mode> <name>\0<20-byte id>", in the tree's
// own order.
struct TreeEntry {
    std::string_view name;
    git_filemode_t mode;
    git_oid id;
};

// The entries of one tree, holding its bytes.
class TreeEntries {
public:
    // The tree read from the packs or else by the library; empty when neither can read it,
    // the library's error then said by lastGitError().
    static std::optional<TreeEntries> read(git_repository* repository, PackReader& packs,
                                           const git_oid& id);
    // The entries of a tree's bytes; empty when they are not a tree's.
    static std::optional<TreeEntries> parse(std::string_view bytes);
    // The same in this tree, in the room it holds already; false, the tree then empty, when
    // they are not a tree's.
    bool assign(std::string_view bytes);

    const std::vector<TreeEntry>& entries() const { return entries_; }
    // The entry of that name, if the tree has one.
    const TreeEntry* named(std::string_view name) const;

private:
    bool parseBytes();

    std::vector<char> bytes_; // the names point into it, which a move keeps where it is
    std::vector<TreeEntry> entries_;
};

} // namespace zemlo::git
