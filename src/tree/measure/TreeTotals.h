#pragma once

#include "common/SourceMode.h"
#include "tree/measure/FileMeasure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zemlo {

struct MeasuredFile {
    std::string path;
    SourceMode mode = SourceMode::CFamily;
    FileCounts counts;
};

struct SyntaxTotals {
    std::int64_t files = 0;
    LineCounters lines;
    std::int64_t messages = 0;

    void add(const FileCounts& counts) {
        ++files;
        lines += counts.lines;
        messages += counts.messages;
    }
    SyntaxTotals& operator+=(const SyntaxTotals& more) {
        files += more.files;
        lines += more.lines;
        messages += more.messages;
        return *this;
    }
};

// The lines that no class took.
inline std::int64_t linesInNoClass(const LineCounters& lines) {
    return lines.checkedLines - lines.commentedLines - lines.emptyLines - lines.programLines;
}

struct TreeTotals {
    SyntaxTotals cFamily;
    SyntaxTotals assembler;

    SyntaxTotals& of(SourceMode mode) { return mode == SourceMode::CFamily ? cFamily : assembler; }
    TreeTotals& operator+=(const TreeTotals& more) {
        cFamily += more.cFamily;
        assembler += more.assembler;
        return *this;
    }
    SyntaxTotals total() const {
        SyntaxTotals sum = cFamily;
        sum += assembler;
        return sum;
    }
};

// The totals of the files that lie in one folder, or of a file named as a PATH, summed while
// measuring for a report whose folder rows need nothing more. Its files lie in the same
// folders, so that the least of their paths stands for all of them.
struct FolderSum {
    std::string firstPath;
    TreeTotals totals;
};

// What a report is made from: the files, sorted by path, when the report lists them; or,
// for folder rows alone, the sums of the folders, sorted by their first paths.
struct TreeReport {
    std::vector<MeasuredFile> files;
    TreeTotals totals;
    std::vector<FolderSum> folderSums;
};

} // namespace zemlo
