#include "tree/report/ReportRows.h"
#include "tree/report/Reports.h"
#include "tree/report/TableText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zemlo {
namespace {

constexpr std::string_view COLUMN_GAP = "  ";
constexpr std::string_view INDENT = "  "; // a level of the folder tree

// A name as the table shows it, indented by its depth in the folder tree.
std::string shownName(const ReportRow& row) {
    std::string shown;
    for (std::size_t level = 0; level < row.depth; ++level)
        shown += INDENT;
    shown += shownInTable(row.name);
    return shown;
}

} // namespace

// The numbers right-aligned in their columns, and the name last, so that a long path never
// pushes the numbers out of line.
void writeTextReport(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    const std::optional<FolderTree> folders = folderTreeOf(report, settings);
    std::vector<std::size_t> widths;
    forEachReportRow(report, settings, folders, [&](const ReportRow& row) {
        widths.resize(row.cells.size(), 0);
        for (std::size_t column = 0; column < widths.size(); ++column)
            widths[column] = std::max(widths[column], row.cells[column].size());
    });
    std::string line;
    forEachReportRow(report, settings, folders, [&](const ReportRow& row) {
        line.clear();
        for (std::size_t column = 0; column < widths.size(); ++column) {
            line.append(widths[column] - row.cells[column].size(), ' ');
            line += row.cells[column];
            line += COLUMN_GAP;
        }
        line += shownName(row);
        line += '\n';
        out.write(line);
    });
}

} // namespace zemlo
