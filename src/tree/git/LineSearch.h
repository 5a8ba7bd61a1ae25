#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zemlo::git {

// Positions and lengths of the line diff, signed: the groups of changed lines have an
// unchanged line before the first and after the last, at -1 and at the count of lines.
using LineIndex = std::ptrdiff_t;

// One version's lines as the line diff sees them.
struct DiffSide {
    std::vector<std::uint32_t> kinds; // per line: lines of the same bytes share a kind
    std::vector<char> marks;          // per line, and one unchanged before and after
    // The lines left to the search, in order, and their kinds: those that have a match in
    // the other version, bar some of the many-times-matched among the matchless.
    std::vector<LineIndex> searched;
    std::vector<std::uint32_t> searchedKinds;

    LineIndex lines() const { return static_cast<LineIndex>(kinds.size()); }
    bool changed(LineIndex line) const { return marks[static_cast<std::size_t>(line + 1)] != 0; }
    void setChanged(LineIndex line, bool changed) {
        marks[static_cast<std::size_t>(line + 1)] = changed ? 1 : 0;
    }
};

// Marks the changed lines among those searched, by Myers' search from both ends for the
// middle of a shortest edit, which gives up on an exact middle where that grows costly.
void searchChanges(DiffSide& old, DiffSide& now);

} // namespace zemlo::git
