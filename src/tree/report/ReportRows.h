#pragma once

#include "tree/measure/TreeTotals.h"
#include "tree/report/FolderTree.h"
#include "tree/report/Reports.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zemlo {

// One row of the text and Markdown tables: the numbers, the name, and how deep in the
// folder tree it lies (0 outside it).
struct ReportRow {
    std::vector<std::string> cells;
    std::string name;
    std::size_t depth = 0;
};

// The folder rows of a report, when it has them.
std::optional<FolderTree> folderTreeOf(const TreeReport& report, const ReportSettings& settings);

// Hands every row of the table to onRow in order: the header; the folders in tree order
// with --by-dir, their files nested with --by-file; else the files with --by-file; then the
// totals of each syntax and of the whole. Rows are made again for each call, so that a
// table of many files never stands in memory whole. Names are as they are.
void forEachReportRow(const TreeReport& report, const ReportSettings& settings,
                      const std::optional<FolderTree>& folders,
                      const std::function<void(const ReportRow&)>& onRow);

} // namespace zemlo
