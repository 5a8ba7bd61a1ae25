#pragma once

#include "tree/measure/TreeTotals.h"
#include "tree/report/Reports.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo {

// The figures that rows are ordered by.
struct RowFigures {
    std::string_view name;
    std::int64_t files = 0;
    LineCounters lines;
    std::int64_t messages = 0;
};

// Whether row a comes before row b: by the key, biggest first (the price at the report's
// rate, or the default one), then by name in byte order.
bool comesBefore(const RowFigures& a, const RowFigures& b, SortKey key,
                 std::optional<std::int32_t> rateCents);

// The report's files in its order, the first N of them with --top.
std::vector<std::size_t> fileOrder(const TreeReport& report, const ReportSettings& settings);

// A folder's row: the totals of every file beneath it, as du counts them.
struct FolderRow {
    std::string path;      // the PATH as named ("." for the current folder), or a folder below it
    std::size_t depth = 0; // levels below the PATH
    TreeTotals totals;
    std::vector<std::size_t> files;   // its own files: in no row below it; the report's order
    std::vector<std::size_t> folders; // its rows below, the report's order
};

struct FolderTree {
    std::vector<FolderRow> rows;
    std::vector<std::size_t> tops; // a row for each PATH that holds a measured file
};

// The rows of the folders that hold a measured file, down to the settings' depth, each
// list in the report's order and cut to its first N with --top. A file's folders are those
// of its path below the PATH it was found in; a file named as a PATH is its folder's. The
// report's folder sums, when it has them, count as the files they stand for.
FolderTree folderTree(const TreeReport& report, const ReportSettings& settings);

RowFigures figuresOf(const FolderRow& row);
RowFigures figuresOf(const MeasuredFile& file);

// One row of the tree order: a folder, or a file nested under its folder.
struct TreeEntry {
    const FolderRow* folder = nullptr;
    const MeasuredFile* file = nullptr;
    std::size_t depth = 0; // a file is one level below its folder
};

// Each row in tree order: a folder, then its own files when they are listed, then the
// folders below it.
std::vector<TreeEntry> treeOrder(const FolderTree& tree, const TreeReport& report, bool withFiles);

} // namespace zemlo
