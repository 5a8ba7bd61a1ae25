#pragma once

#include <cstdint>

namespace zemlo {

// The totals of one run. 64-bit, so that a file of more than 2^31 lines is counted right.
struct LineCounters {
    std::int64_t checkedLines = 0; // every line read, also the lines that get no class
    std::int64_t commentedLines = 0;
    std::int64_t emptyLines = 0;
    std::int64_t programLines = 0;

    LineCounters& operator+=(const LineCounters& more) {
        checkedLines += more.checkedLines;
        commentedLines += more.commentedLines;
        emptyLines += more.emptyLines;
        programLines += more.programLines;
        return *this;
    }

    friend LineCounters operator-(LineCounters counters, const LineCounters& less) {
        counters.checkedLines -= less.checkedLines;
        counters.commentedLines -= less.commentedLines;
        counters.emptyLines -= less.emptyLines;
        counters.programLines -= less.programLines;
        return counters;
    }

    friend bool operator==(const LineCounters&, const LineCounters&) = default;
};

} // namespace zemlo
