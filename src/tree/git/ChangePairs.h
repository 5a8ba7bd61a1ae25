#pragma once

#include "common/SourceMode.h"
#include "tree/git/GitHandles.h"
#include "tree/git/PackFiles.h"
#include "tree/git/RevisionFiles.h"
#include "tree/report/ChangeReport.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zemlo::git {

// A file of one version: a blob of a commit, or a file in a folder.
struct VersionFile {
    std::string path; // as the version names it, the same in both versions
    SourceMode mode = SourceMode::CFamily;
    std::optional<git_oid> blob;
    std::string onDisk;   // the file's own path, when it is not a blob
    std::string treePath; // the blob's path in its commit's tree
};

struct Version {
    std::vector<VersionFile> files; // sorted by path
    TreeHandle tree;                // a revision's, where the library read it
};

// The files of a revision, as a version of a change.
Version revisionVersion(RevisionFiles found, TreeHandle tree);

// A path that either version holds, and the file each has there.
struct Pair {
    const VersionFile* before;
    const VersionFile* after;
};

using Renamed = std::vector<std::pair<std::string, std::string>>;

// The files of the two versions paired by path, and a renamed file with its old self, in
// the order of the paths they are reported by.
std::vector<Pair> paired(const Version& before, const Version& after, const Renamed& renamed);

// What a pair of files changed, or why it could not be read.
struct Measured {
    std::optional<ChangedFile> file;
    std::string path;
    std::string failure;
};

// Each pair measured, on up to jobs threads: blobs read from the packs and, what they lack,
// by the library from the repository in gitFolder ("" for none). Where the library is
// given, the threads may start before it is set up and wait for it only should they need
// it.
std::vector<Measured> measurePairs(const std::vector<Pair>& pairs, std::size_t jobs,
                                   const PackFiles& packs, const std::string& gitFolder,
                                   GitLibrary* library = nullptr);

} // namespace zemlo::git
