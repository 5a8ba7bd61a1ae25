#pragma once

#include "tree/git/RevisionFiles.h"

#include <functional>
#include <optional>
#include <vector>

namespace zemlo::git {

class PackReader;

// The files that revisionFiles finds, the commit's tree and those below it read from the
// packs alone, without the library; empty where that would need the library or say a
// problem: a tree or a .zemloignore that the packs lack, a root that the tree lacks.
// Each file is handed to found as soon as it is found, in no order.
std::optional<RevisionFiles>
packedRevisionFiles(PackReader& packs, const git_oid& tree, const std::vector<SelectionRoot>& roots,
                    const TreeSelection& selection,
                    const std::function<void(const RevisionFile&)>& found = {});

} // namespace zemlo::git
