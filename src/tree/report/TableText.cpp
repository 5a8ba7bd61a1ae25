#include "tree/report/TableText.h"

#include <algorithm>

namespace zemlo {

void writeTable(const std::vector<TableRow>& rows, TextSink& out) {
    std::vector<std::size_t> widths;
    for (const TableRow& row : rows) {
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
            line.append(widths[column] - cell.size(), ' ');
            line += cell;
            if (column + 1 < widths.size() || !row.name.empty())
                line += "  ";
        }
        line += row.name;
        line += '\n';
        out.write(line);
    }
}

std::string shownInTable(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
            c = '?';
    }
    return shown;
}

} // namespace zemlo
