/*
 * Compares two trees into a diff, lets the library pair deletions with additions in it, and copies
 * out the paths of the deltas marked as renamed.
 */
#include "tree/git/Renames.h"

namespace zemlo::git {

std::variant<std::vector<std::pair<std::string, std::string>>, std::string>
renamedFiles(git_repository* repository, const git_tree* before, const git_tree* after) {
    git_diff_options options;
    git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    git_diff* made = nullptr;
    if (git_diff_tree_to_tree(&made, repository, const_cast<git_tree*>(before),
                              const_cast<git_tree*>(after), &options) != 0)
        return lastGitError();
    const DiffHandle diff(made);
    git_diff_find_options finding;
    git_diff_find_options_init(&finding, GIT_DIFF_FIND_OPTIONS_VERSION);
    finding.flags = GIT_DIFF_FIND_RENAMES;
    if (git_diff_find_similar(diff.get(), &finding) != 0)
        return lastGitError();
    std::vector<std::pair<std::string, std::string>> renamed;
    // Counted only after the search, which rewrites the diff in place: a deletion and an addition
    // that match become one renamed delta.
    const std::size_t deltas = git_diff_num_deltas(diff.get());
    for (std::size_t n = 0; n < deltas; ++n) {
        const git_diff_delta* delta = git_diff_get_delta(diff.get(), n);
        // The paths belong to the diff, so they are copied before it is freed.
        if (delta->status == GIT_DELTA_RENAMED)
            renamed.emplace_back(delta->old_file.path, delta->new_file.path);
    }
    return renamed;
}

} // namespace zemlo::git
