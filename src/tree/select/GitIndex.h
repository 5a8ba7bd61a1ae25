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
    bool contains(std::string_view path) const;
    // Whether a path below the folder ("" for the whole tree) is tracked.
    bool holdsAnyBelow(std::string_view folder) const;
    std::size_t size() const { return starts_.size(); }
    std::string_view operator[](std::size_t i) const;

    void add(std::string_view path); // paths come in byte order; one equal to the last is kept once
    // Room for so many paths of so many bytes in all, taken at once rather than as they come.
    void reserve(std::size_t paths, std::size_t bytes);
    void sortIfNeeded();

private:
    std::string text_;
    std::vector<std::uint32_t> starts_; // each path ends where the next starts
};

// The paths of a git index file's bytes (versions 2, 3 and 4: the fixed fields of each
// entry, its flags, and its path, NUL-padded or, in version 4, sharing the previous one's
// start); the extensions after the entries are not needed. Empty when the bytes are no
// index this reader knows.
std::optional<TrackedPaths> readGitIndex(std::string_view bytes);

} // namespace zemlo
