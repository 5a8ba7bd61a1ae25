#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zemlo::git {

// A stretch that a line-level diff replaces: oldCount lines of the old version from
// oldFrom by newCount lines of the new one from newFrom, lines counted from 0. A side with
// no lines names the line before which the other side's lines stand.
struct LineEdit {
    std::size_t oldFrom;
    std::size_t oldCount;
    std::size_t newFrom;
    std::size_t newCount;

    friend bool operator==(const LineEdit&, const LineEdit&) = default;
};

// The edits of a line-level diff of the two versions, in order, with no context: exactly
// those of git's default diff as the library makes it (Myers' search with its limits on
// costly cases, lines without a match set aside before it, each group of changed lines
// then slid as far down as it goes unless it lines up with one of the other version).
// A line ends at a line feed, which is part of it; a last line without one is a line too.
std::vector<LineEdit> lineEdits(std::string_view before, std::string_view after);

} // namespace zemlo::git
