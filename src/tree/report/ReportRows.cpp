/*
 * Turns the measured totals, folders and files into rows of ready text and hands them one by one
 * to a callback, which decides how a table looks. All rows go through the same few builders, so
 * that header and numbers stay in the same columns. The folder tree is built apart from the walk,
 * so a caller can make it once and walk the rows more than once.
 */
#include "tree/report/ReportRows.h"

#include "report/Summary.h"

#include <array>

namespace zemlo {
namespace {

// These stand in the order in which rowOf fills its cells; a change to one needs the same change
// to the other.
constexpr std::array<std::string_view, 7> COUNT_HEADERS = {
    "files", "checked", "commented", "empty", "program", "none", "messages"};
constexpr std::string_view PRICE_HEADER = "price";
constexpr std::string_view NAME_HEADER = "name";
constexpr std::string_view C_FAMILY_NAME = "C family";
constexpr std::string_view ASSEMBLER_NAME = "assembler";
constexpr std::string_view TOTAL_NAME = "total";

ReportRow rowOf(std::int64_t files, std::int64_t messages, const LineCounters& lines,
                const ReportSettings& settings, std::string name, std::size_t depth = 0) {
    ReportRow row{{std::to_string(files), std::to_string(lines.checkedLines),
                   std::to_string(lines.commentedLines), std::to_string(lines.emptyLines),
                   std::to_string(lines.programLines), std::to_string(linesInNoClass(lines)),
                   std::to_string(messages)},
                  std::move(name),
                  depth};
    // The price is an eighth cell, added under the same condition as its header in headerRow, so
    // that every row has as many cells as the header.
    if (settings.rateCents) {
        std::string price(1, '$');
        price += std::to_string(priceDollars(*settings.rateCents, lines.programLines));
        row.cells.push_back(std::move(price));
    }
    return row;
}

ReportRow totalsRow(const SyntaxTotals& totals, const ReportSettings& settings,
                    std::string_view name, std::size_t depth = 0) {
    return rowOf(totals.files, totals.messages, totals.lines, settings, std::string(name), depth);
}

ReportRow fileRow(const MeasuredFile& file, const ReportSettings& settings, std::size_t depth) {
    // A file counts as 1 in the "files" column, in line with the sums of the folder and total
    // rows.
    return rowOf(1, file.counts.messages, file.counts.lines, settings, file.path, depth);
}

ReportRow headerRow(const ReportSettings& settings) {
    ReportRow header{{COUNT_HEADERS.begin(), COUNT_HEADERS.end()}, std::string(NAME_HEADER), 0};
    if (settings.rateCents)
        header.cells.emplace_back(PRICE_HEADER);
    return header;
}

} // namespace

std::optional<FolderTree> folderTreeOf(const TreeReport& report, const ReportSettings& settings) {
    if (!settings.byDirDepth)
        return std::nullopt;
    return folderTree(report, settings);
}

// Whether folder rows appear depends on folders alone, not on byDirDepth, so the caller should
// pass what folderTreeOf gave for the same settings. A row is a temporary that ends with the call
// to onRow: a callback that needs it later must copy it.
void forEachReportRow(const TreeReport& report, const ReportSettings& settings,
                      const std::optional<FolderTree>& folders,
                      const std::function<void(const ReportRow&)>& onRow) {
    onRow(headerRow(settings));
    if (folders) {
        for (const TreeEntry& entry : treeOrder(*folders, report, settings.byFile)) {
            // An entry stands for a file when its file pointer is set, and otherwise for a folder,
            // whose two syntaxes are summed into one row.
            if (entry.file != nullptr)
                onRow(fileRow(*entry.file, settings, entry.depth));
            else
                onRow(totalsRow(entry.folder->totals.total(), settings, entry.folder->path,
                                entry.depth));
        }
    } else if (settings.byFile) {
        for (const std::size_t file : fileOrder(report, settings))
            onRow(fileRow(report.files[file], settings, 0));
    }
    onRow(totalsRow(report.totals.cFamily, settings, C_FAMILY_NAME));
    onRow(totalsRow(report.totals.assembler, settings, ASSEMBLER_NAME));
    onRow(totalsRow(report.totals.total(), settings, TOTAL_NAME));
}

} // namespace zemlo
