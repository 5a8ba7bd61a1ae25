#pragma once

#include <array>
#include <string>

namespace zemlo {

// What zemlo-tree reads from git's object store instead of the files on disk. Plain
// settings, so that the command line knows them in a build without libgit2 too.
enum class GitMode { None, Revision, Change, History };

struct GitSettings {
    GitMode mode = GitMode::None;
    std::string revision;             // --rev
    std::array<std::string, 2> sides; // --diff OLD NEW: each a revision or a folder
    std::string range;                // --history; empty: the first-parent history of HEAD
    std::string cacheFile;            // --cache; empty: counts are kept for the run only
    bool stats = false;               // --stats: how many blobs were measured, on standard error
    bool findRenames = false;         // --find-renames: pair a renamed file with its old self
    // --ext, --exclude, --exclude-from, --no-ignore and --hidden, spelt out: the choice of a
    // tree's files, which the totals of trees in a cache are kept for.
    std::string selectionKey;
};

} // namespace zemlo
