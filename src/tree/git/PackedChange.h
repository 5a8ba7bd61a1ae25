#pragma once

#include "tree/TreeRun.h"
#include "tree/git/ChangePairs.h"
#include "tree/git/GitSettings.h"
#include "tree/git/PackedRevision.h"
#include "tree/git/RunParts.h"

#include <memory>
#include <vector>

namespace zemlo::git {

// The change between two revisions, each HEAD or a full id, read while the library starts:
// both commits' files found in the refs and the packs, and their pairs measured on threads
// beside the caller's, which meanwhile waits for the library; the library then only
// confirms the repository and the commits they were read from.
class PackedChange {
public:
    // Empty where the packs alone do not give both revisions' files.
    static std::unique_ptr<PackedChange>
    start(const GitSettings& git, const TreeMeasureSettings& measuring, GitLibrary& library);
    PackedChange(const PackedChange&) = delete;
    PackedChange& operator=(const PackedChange&) = delete;
    ~PackedChange() = default; // the threads are waited for first: measuring_ is the last member

    // Whether the library names the commits read, in the repository they were read from.
    bool isConfirmedBy(const Repository& opened, const GitSettings& git) const;

    // Each pair measured, in the order of their paths.
    std::vector<Measured> finish();

private:
    PackedChange(PackedRevision before, PackedRevision after)
        : before_(std::move(before)), after_(std::move(after)) {}

    PackedRevision before_;
    PackedRevision after_;
    Version oldVersion_;
    Version newVersion_;
    std::vector<Pair> pairs_;
    std::vector<Measured> results_;
    std::unique_ptr<WorkBeside> measuring_;
};

} // namespace zemlo::git
