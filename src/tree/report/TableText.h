#pragma once

#include "common/TextSink.h"

#include <string>
#include <string_view>
#include <vector>

namespace zemlo {

// A plain text table as the tree's report writes one: the cells right-aligned in their
// columns, two blanks apart, and the name last, so that a long path never pushes the
// numbers out of line. A table without names ends its rows at the last cell.
struct TableRow {
    std::vector<std::string> cells;
    std::string name;
    std::size_t depth = 0; // in the folder tree: the name is indented so many levels
};

enum class TableStyle { Text, Markdown };

// The first row is the header. In Markdown (GitHub's tables), the numbers are
// right-aligned and the bytes of a name that Markdown would read are escaped.
void writeTable(const std::vector<TableRow>& rows, TextSink& out,
                TableStyle style = TableStyle::Text);

// A name as a table shows it: control characters, a line break among them, become "?", so
// that every row takes one line.
std::string shownInTable(std::string_view name);

} // namespace zemlo
