#pragma once

#include "tree/report/ChangeReport.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zemlo {

// A folder's row of a change: what changed in every file beneath it.
struct ChangeFolder {
    std::string path; // the PATH as named ("." for the current folder), or a folder below it
    std::size_t depth = 0;
    ChangeTotals cFamily;
    ChangeTotals assembler;

    ChangeTotals total() const {
        ChangeTotals sum = cFamily;
        sum += assembler;
        return sum;
    }
};

// The folder rows of a change with --by-dir, in tree order (a folder, then those below
// it), as the tree's report has them for the files of either version; none without it.
std::vector<ChangeFolder> changeFolders(const ChangeReport& report, const ReportSettings& settings);

} // namespace zemlo
