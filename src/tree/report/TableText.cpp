/*
 * Lays out rows of cells, each with a name at its end, as lines of text for the sink. Markdown
 * needs one pass over the rows; plain text takes two, the first to find each column's width and
 * the second to pad and write. Both styles clean names through shownInTable.
 */
#include "tree/report/TableText.h"

#include <algorithm>

namespace zemlo {

namespace {

constexpr std::string_view TEXT_INDENT = "  ";
constexpr std::string_view MARKDOWN_INDENT = "&emsp;"; // Markdown drops a cell's leading blanks
constexpr std::string_view MARKDOWN_SPECIALS = "\\`*_[]<>&|~";
constexpr std::string_view NUMBER_COLUMN = " ---: |";
constexpr std::string_view NAME_COLUMN = " :--- |";

std::string markdownName(const TableRow& row, bool header) {
    std::string shown;
    for (std::size_t level = 0; level < row.depth; ++level)
        shown += MARKDOWN_INDENT;
    for (const char c : shownInTable(row.name)) {
        // Escaping follows the clean-up, so a_b becomes a\_b; the first row's name goes out
        // unescaped.
        if (!header && MARKDOWN_SPECIALS.find(c) != std::string_view::npos)
            shown += '\\';
        shown += c;
    }
    return shown;
}

void writeMarkdownTable(const std::vector<TableRow>& rows, TextSink& out) {
    std::string line;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        line.clear(); // then appended to: of line = "|" gcc 12 warns wrongly
        line.push_back('|');
        for (const std::string& cell : rows[n].cells) {
            line += ' ';
            line += cell;
            line += " |";
        }
        line += ' ';
        line += markdownName(rows[n], n == 0);
        line += " |\n";
        // Markdown needs this row right below the header to see a table: two cells give "| ---: |
        // ---: | :--- |".
        if (n == 0) {
            line += '|';
            for (std::size_t column = 0; column < rows[n].cells.size(); ++column)
                line += NUMBER_COLUMN;
            line += NAME_COLUMN;
            line += '\n';
        }
        out.write(line);
    }
}

} // namespace

void writeTable(const std::vector<TableRow>& rows, TextSink& out, TableStyle style) {
    if (style == TableStyle::Markdown) {
        writeMarkdownTable(rows, out);
        return;
    }
    std::vector<std::size_t> widths;
    for (const TableRow& row : rows) {
        // The row with the most cells sets the number of columns; shorter rows get blanks there.
        widths.resize(std::max(widths.size(), row.cells.size()), 0);
        for (std::size_t column = 0; column < row.cells.size(); ++column)
            widths[column] = std::max(widths[column], row.cells[column].size());
    }
    std::string line;
    for (const TableRow& row : rows) {
        line.clear();
        for (std::size_t column = 0; column < widths.size(); ++column) {
            const std::string_view cell =
                column < row.cells.size() ? std::string_view(row.cells[column]) : "";
            // The first pass saw these same cells, so the subtraction cannot wrap: width 5 and
            // "42" give three blanks.
            line.append(widths[column] - cell.size(), ' ');
            line += cell;
            if (column + 1 < widths.size() || !row.name.empty())
                line += "  ";
        }
        for (std::size_t level = 0; level < row.depth; ++level)
            line += TEXT_INDENT;
        line += shownInTable(row.name);
        line += '\n';
        out.write(line);
    }
}

std::string shownInTable(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        // Where char is signed, bytes from 0x80 up, as in UTF-8 names, would be negative without
        // the cast and turn into "?".
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
            c = '?';
    }
    return shown;
}

} // namespace zemlo
