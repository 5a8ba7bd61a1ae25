#pragma once

#include "tree/git/GitHandles.h"

#include <string>
#include <variant>
#include <vector>

namespace zemlo::git {

// The commits of a range as `git log --first-parent` reads one, oldest first: "" for the
// history of HEAD, "v1.0..main", "main" (its history), "A...B". Or why not.
std::variant<std::vector<git_oid>, std::string> historyCommits(git_repository* repository,
                                                               const std::string& range);

// A commit's committer date: 2024-05-01T12:30:00+02:00, in the committer's own offset.
std::string committerDate(const git_commit* commit);

} // namespace zemlo::git
