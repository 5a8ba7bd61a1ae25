#include "report/Summary.h"
#include "tree/report/Reports.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace zemlo {
namespace {

constexpr std::string_view COLUMN_GAP = "  ";
constexpr std::array<std::string_view, 7> COUNT_HEADERS = {
    "files", "checked", "commented", "empty", "program", "none", "messages"};
constexpr std::string_view PRICE_HEADER = "price";
constexpr std::string_view NAME_HEADER = "name";
constexpr std::string_view C_FAMILY_NAME = "C family";
constexpr std::string_view ASSEMBLER_NAME = "assembler";
constexpr std::string_view TOTAL_NAME = "total";

// One row: the numbers, right-aligned in their columns, and the name last, so that a long
// path never pushes the numbers out of line.
struct Row {
    std::vector<std::string> cells;
    std::string name;
};

// A name as it is shown: control characters, a line break among them, become "?", so that
// every file takes one line of the table. The CSV and JSON reports keep names as they are.
std::string shownName(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
            c = '?';
    }
    return shown;
}

Row rowOf(std::int64_t files, std::int64_t messages, const LineCounters& lines,
          const ReportSettings& settings, std::string name) {
    Row row{{std::to_string(files), std::to_string(lines.checkedLines),
             std::to_string(lines.commentedLines), std::to_string(lines.emptyLines),
             std::to_string(lines.programLines), std::to_string(linesInNoClass(lines)),
             std::to_string(messages)},
            std::move(name)};
    if (settings.rateCents) {
        std::string price(1, '$');
        price += std::to_string(priceDollars(*settings.rateCents, lines.programLines));
        row.cells.push_back(std::move(price));
    }
    return row;
}

Row totalsRow(const SyntaxTotals& totals, const ReportSettings& settings, std::string_view name) {
    return rowOf(totals.files, totals.messages, totals.lines, settings, std::string(name));
}

Row headerRow(const ReportSettings& settings) {
    Row header{{COUNT_HEADERS.begin(), COUNT_HEADERS.end()}, std::string(NAME_HEADER)};
    if (settings.rateCents)
        header.cells.emplace_back(PRICE_HEADER);
    return header;
}

// Hands every row of the table to onRow in order. The rows are made again for each pass, so
// that a table of many files never stands in memory whole.
template <class OnRow>
void forEachRow(const TreeReport& report, const ReportSettings& settings, OnRow onRow) {
    onRow(headerRow(settings));
    if (settings.byFile) {
        for (const MeasuredFile& file : report.files)
            onRow(
                rowOf(1, file.counts.messages, file.counts.lines, settings, shownName(file.path)));
    }
    onRow(totalsRow(report.totals.cFamily, settings, C_FAMILY_NAME));
    onRow(totalsRow(report.totals.assembler, settings, ASSEMBLER_NAME));
    onRow(totalsRow(report.totals.total(), settings, TOTAL_NAME));
}

} // namespace

void writeTextReport(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    std::vector<std::size_t> widths;
    forEachRow(report, settings, [&](const Row& row) {
        widths.resize(row.cells.size(), 0);
        for (std::size_t column = 0; column < widths.size(); ++column)
            widths[column] = std::max(widths[column], row.cells[column].size());
    });
    std::string line;
    forEachRow(report, settings, [&](const Row& row) {
        line.clear();
        for (std::size_t column = 0; column < widths.size(); ++column) {
            line.append(widths[column] - row.cells[column].size(), ' ');
            line += row.cells[column];
            line += COLUMN_GAP;
        }
        line += row.name;
        line += '\n';
        out.write(line);
    });
}

} // namespace zemlo
