#pragma once

// The edits of libgit2's own line diff of two versions, with no context, as the tool's line
// diff must give them: what its tests and its fuzzer hold it to.

#include "tree/git/GitHandles.h"
#include "tree/git/LineDiff.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace zemlo::testing_support {

inline int addLibraryHunk(const git_diff_delta*, const git_diff_hunk* hunk, void* payload) {
    const auto start = [](int first, int lines) {
        return static_cast<std::size_t>(lines > 0 ? first - 1 : first);
    };
    static_cast<std::vector<git::LineEdit>*>(payload)->push_back(
        {start(hunk->old_start, hunk->old_lines), static_cast<std::size_t>(hunk->old_lines),
         start(hunk->new_start, hunk->new_lines), static_cast<std::size_t>(hunk->new_lines)});
    return 0;
}

// Empty where the library fails; it must be started.
inline std::optional<std::vector<git::LineEdit>> libraryEdits(std::string_view before,
                                                              std::string_view after) {
    git_diff_options options;
    git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    options.context_lines = 0;
    options.interhunk_lines = 0;
    options.flags |= GIT_DIFF_FORCE_TEXT;
    std::vector<git::LineEdit> edits;
    if (git_diff_buffers(before.data(), before.size(), nullptr, after.data(), after.size(), nullptr,
                         &options, nullptr, nullptr, addLibraryHunk, nullptr, &edits) != 0)
        return std::nullopt;
    return edits;
}

} // namespace zemlo::testing_support
