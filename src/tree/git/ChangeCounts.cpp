#include "tree/git/ChangeCounts.h"

#include "tree/git/GitHandles.h"
#include "tree/git/LineDiff.h"

namespace zemlo::git {
namespace {

// A stretch of lines: from the first up to, not including, the last.
struct Stretch {
    std::size_t from;
    std::size_t to;
};

// Lines that the diff keeps, paired one to one: counted as kept where their pieces and
// classes are the same in both versions, else as removed from the old and added to the new.
void countKept(const PieceClasses& before, Stretch old, const PieceClasses& after,
               std::size_t newFrom, LineChange& change) {
    for (std::size_t line = old.from; line < old.to; ++line, ++newFrom) {
        if (newFrom >= after.physicalLines()) { // never, for a diff of these very bytes
            addPieces(before, line, old.to, change.removed);
            return;
        }
        if (before.sameLine(line, after, newFrom)) {
            addPieces(before, line, line + 1, change.kept);
            continue;
        }
        addPieces(before, line, line + 1, change.removed);
        addPieces(after, newFrom, newFrom + 1, change.added);
    }
}

// The library diffs no file larger than this, and says so; the tool's own diff leaves such
// a pair to it so that the run says what it always said.
constexpr std::size_t LARGEST_DIFFED = 1024UL * 1024 * 1023;

git_diff_options diffOptions() {
    git_diff_options options;
    git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    options.context_lines = 0;
    options.interhunk_lines = 0;
    options.flags |= GIT_DIFF_FORCE_TEXT; // zemlo reads every file as text, a NUL or not
    return options;
}

// Where a hunk's lines begin, counted from 0: a hunk with no lines on a side names the
// line after which the other side's lines stand.
std::size_t hunkStart(int start, int lines) {
    const auto first = static_cast<std::size_t>(start);
    return lines > 0 ? first - 1 : first;
}

// The library's diff, for a pair it refuses.
std::optional<std::vector<LineEdit>> libraryEdits(std::string_view before, std::string_view after,
                                                  std::string& failure) {
    const git_diff_options options = diffOptions();
    git_patch* made = nullptr;
    if (git_patch_from_buffers(&made, before.data(), before.size(), nullptr, after.data(),
                               after.size(), nullptr, &options) != 0) {
        failure = lastGitError();
        return std::nullopt;
    }
    const PatchHandle patch(made);
    std::vector<LineEdit> edits;
    const std::size_t hunks = git_patch_num_hunks(patch.get());
    for (std::size_t n = 0; n < hunks; ++n) {
        const git_diff_hunk* hunk = nullptr;
        std::size_t linesInHunk = 0;
        if (git_patch_get_hunk(&hunk, &linesInHunk, patch.get(), n) != 0) {
            failure = lastGitError();
            return std::nullopt;
        }
        edits.push_back({hunkStart(hunk->old_start, hunk->old_lines),
                         static_cast<std::size_t>(hunk->old_lines),
                         hunkStart(hunk->new_start, hunk->new_lines),
                         static_cast<std::size_t>(hunk->new_lines)});
    }
    return edits;
}

} // namespace

std::optional<LineChange> lineChange(std::string_view before, std::string_view after,
                                     SourceMode mode, std::string& failure) {
    std::optional<std::vector<LineEdit>> edits;
    if (before.size() > LARGEST_DIFFED || after.size() > LARGEST_DIFFED)
        edits = libraryEdits(before, after, failure);
    else
        edits = lineEdits(before, after);
    if (!edits)
        return std::nullopt;
    const PieceClasses oldClasses = PieceClasses::of(before, mode);
    const PieceClasses newClasses = PieceClasses::of(after, mode);
    LineChange change;
    addPieces(oldClasses, 0, oldClasses.physicalLines(), change.before);
    addPieces(newClasses, 0, newClasses.physicalLines(), change.after);
    std::size_t oldLine = 0;
    std::size_t newLine = 0;
    for (const LineEdit& edit : *edits) {
        countKept(oldClasses, {oldLine, edit.oldFrom}, newClasses, newLine, change);
        oldLine = edit.oldFrom + edit.oldCount;
        newLine = edit.newFrom + edit.newCount;
        addPieces(oldClasses, edit.oldFrom, oldLine, change.removed);
        addPieces(newClasses, edit.newFrom, newLine, change.added);
    }
    countKept(oldClasses, {oldLine, oldClasses.physicalLines()}, newClasses, newLine, change);
    return change;
}

LineChange addedFile(const BufferCounts& after) {
    LineChange change;
    change.after = after;
    change.added = after;
    return change;
}

LineChange removedFile(const BufferCounts& before) {
    LineChange change;
    change.before = before;
    change.removed = before;
    return change;
}

LineChange unchangedFile(const BufferCounts& both) {
    return {both, both, {}, {}, both};
}

} // namespace zemlo::git
