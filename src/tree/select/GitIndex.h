#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo {

// The paths that a git index tracks, in byte order, held in one block of text.
class TrackedPaths {
public:
    // The paths below one folder, which lie together in byte order: found once for all the
    // entries of a folder, each of which is then looked for among them alone, by its name.
    // A walk asks so of every file it finds, and the few paths of its folder stay in the
    // processor's caches, where paths all over the index would not.
    struct Below {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t prefixSize = 0; // the folder's path and "/", which all of them begin with
    };

    bool contains(std::string_view path) const;
    Below all() const { return {0, starts_.size(), 0}; }
    // Those below a folder ("" for the whole tree), looked for among those below a folder
    // that holds it.
    Below below(std::string_view folder, const Below& within) const;
    // Whether the entry of that name in the folder is tracked.
    bool contains(const Below& folder, std::string_view name) const;
    // Whether a path below the folder ("" for the whole tree) is tracked.
    bool holdsAnyBelow(std::string_view folder) const;
    std::size_t size() const { return starts_.size(); }
    std::string_view operator[](std::size_t i) const;

    void add(std::string_view path); // paths come in byte order; one equal to the last is kept once
    // Room for so many paths of so many bytes in all, taken at once rather than as they come.
    void reserve(std::size_t paths, std::size_t bytes);
    // Puts the paths in byte order if they came in another.
    void finish();

private:
    std::string text_;
    std::vector<std::uint32_t> starts_; // each path ends where the next starts
    bool inOrder_ = true;               // each path came after the one before it
};

// The paths of a git index file's bytes (versions 2, 3 and 4: the fixed fields of each
// entry, its flags, and its path, NUL-padded or, in version 4, sharing the previous one's
// start); the extensions after the entries are not needed. Empty when the bytes are no
// index this reader knows.
std::optional<TrackedPaths> readGitIndex(std::string_view bytes);

} // namespace zemlo
