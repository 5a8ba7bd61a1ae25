#include "tree/report/ReportRows.h"
#include "tree/report/Reports.h"
#include "tree/report/TableText.h"

#include <string>

namespace zemlo {
namespace {

constexpr std::string_view NUMBER_COLUMN = " ---: |"; // numbers right-aligned
constexpr std::string_view NAME_COLUMN = " :--- |";
constexpr std::string_view INDENT = "&emsp;"; // leading blanks of a cell are dropped

// The bytes of a name that could end its cell ("|") or make it into something else, code,
// emphasis, a link, markup or an entity, are escaped; a backslash makes any of them plain.
constexpr std::string_view MARKDOWN_SPECIALS = "\\`*_[]<>&|~";

std::string markdownName(const ReportRow& row) {
    std::string shown;
    for (std::size_t level = 0; level < row.depth; ++level)
        shown += INDENT;
    for (const char c : shownInTable(row.name)) {
        if (MARKDOWN_SPECIALS.find(c) != std::string_view::npos)
            shown += '\\';
        shown += c;
    }
    return shown;
}

std::string markdownLine(const ReportRow& row, std::string_view name) {
    std::string line = "|";
    for (const std::string& cell : row.cells) {
        line += ' ';
        line += cell;
        line += " |";
    }
    line += ' ';
    line += name;
    line += " |\n";
    return line;
}

} // namespace

// The text table as a GitHub-flavoured Markdown table: the header, the row of alignments,
// and a line for each row.
void writeMarkdownReport(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    const std::optional<FolderTree> folders = folderTreeOf(report, settings);
    bool header = true;
    forEachReportRow(report, settings, folders, [&](const ReportRow& row) {
        if (!header) {
            out.write(markdownLine(row, markdownName(row)));
            return;
        }
        out.write(markdownLine(row, row.name));
        std::string alignments = "|";
        for (std::size_t column = 0; column < row.cells.size(); ++column)
            alignments += NUMBER_COLUMN;
        alignments += NAME_COLUMN;
        alignments += '\n';
        out.write(alignments);
        header = false;
    });
}

} // namespace zemlo
