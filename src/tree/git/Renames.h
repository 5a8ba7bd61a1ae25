#pragma once

#include "tree/git/GitHandles.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zemlo::git {

// The files that the library's rename detection finds renamed from one tree to the other:
// their paths in the old tree and in the new one. Or why it could not look.
std::variant<std::vector<std::pair<std::string, std::string>>, std::string>
renamedFiles(git_repository* repository, const git_tree* before, const git_tree* after);

} // namespace zemlo::git
