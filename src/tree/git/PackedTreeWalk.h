#pragma once

#include "tree/git/RevisionFiles.h"

#include <optional>
#include <vector>

namespace zemlo::git {

class PackReader;

// The files that revisionFiles finds, the commit's tree and those below it read from the
// packs alone, without the library; empty where that would need the library or say a
// problem: a tree that the packs lack, a .zemloignore to read, a root that the tree lacks.
std::optional<RevisionFiles> packedRevisionFiles(PackReader& packs, const git_oid& tree,
                                                 const std::vector<SelectionRoot>& roots,
                                                 const TreeSelection& selection);

} // namespace zemlo::git
