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
    // Whether the path is tracked. A walk asks this of every file it finds, so the paths'
    // numbers lie in a table by their hash, where a look-up compares the path with one or
    // two others rather than with a dozen on the way through the order.
    bool contains(std::string_view path) const;
    // Whether a path below the folder ("" for the whole tree) is tracked.
    bool holdsAnyBelow(std::string_view folder) const;
    std::size_t size() const { return starts_.size(); }
    std::string_view operator[](std::size_t i) const;

    void add(std::string_view path); // paths come in byte order; one equal to the last is kept once
    // Room for so many paths of so many bytes in all, taken at once rather than as they come.
    void reserve(std::size_t paths, std::size_t bytes);
    // Puts the paths in byte order if they came in another, and makes the table they are
    // looked up in: until then, none is found.
    void finish();

private:
    std::string text_;
    std::vector<std::uint32_t> starts_; // each path ends where the next starts
    bool inOrder_ = true;               // each path came after the one before it
    // Each path's number plus one, at its hash or the next free place after it; 0 is free.
    std::vector<std::uint32_t> table_;
};

// The paths of a git index file's bytes (versions 2, 3 and 4: the fixed fields of each
// entry, its flags, and its path, NUL-padded or, in version 4, sharing the previous one's
// start); the extensions after the entries are not needed. Empty when the bytes are no
// index this reader knows.
std::optional<TrackedPaths> readGitIndex(std::string_view bytes);

} // namespace zemlo
