#pragma once

#include "tree/git/GitHandles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zemlo::git {

// The commits of a range as `git log --first-parent` reads one, oldest first: "" for the
// history of HEAD, "v1.0..main", "main" (its history), "A...B". Or why not.
std::variant<std::vector<git_oid>, std::string> historyCommits(git_repository* repository,
                                                               const std::string& range);

// A commit's committer date: 2024-05-01T12:30:00+02:00, in the committer's own offset.
std::string committerDate(const git_commit* commit);
// The same date for a time in seconds since 1970 and an offset in minutes east of UTC.
std::string dateText(std::int64_t time, int offsetMinutes);

// What a history needs of a commit: its tree and its committer date; and its first parent.
struct CommitFacts {
    git_oid tree;
    std::string date;
    std::optional<git_oid> firstParent;
};

// The facts of a commit's text as git stores it ("tree <id>", parents, author, then
// "committer <name> <<email>> <time> <+hhmm>"), read as the library reads them; empty for
// a text that the library had better read itself, such as an offset it would not keep.
std::optional<CommitFacts> readCommitText(std::string_view text);

class PackReader;

// The commits of the first-parent history of a commit, oldest first, with their facts, read
// from the packs alone; empty when any of them is not there, for the library to walk.
std::optional<std::vector<std::pair<git_oid, CommitFacts>>> firstParentChain(PackReader& packs,
                                                                             const git_oid& tip);

} // namespace zemlo::git
