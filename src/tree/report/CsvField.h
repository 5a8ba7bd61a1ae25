#pragma once

#include "common/LineCounters.h"
#include "tree/measure/TreeTotals.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zemlo {

// Rows end in CR LF, and a field holding a comma, a quote or a line break is quoted with
// its quotes doubled, as in the tree's own CSV report.
inline constexpr std::string_view CSV_ROW_END = "\r\n";

inline std::string csvField(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(field);
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

inline void appendCsvNumber(std::string& row, std::int64_t number) {
    row += ',';
    row += std::to_string(number);
}

// checked, commented, empty, program, none and messages.
inline void appendCsvCounts(std::string& row, const LineCounters& lines, std::int64_t messages) {
    appendCsvNumber(row, lines.checkedLines);
    appendCsvNumber(row, lines.commentedLines);
    appendCsvNumber(row, lines.emptyLines);
    appendCsvNumber(row, lines.programLines);
    appendCsvNumber(row, linesInNoClass(lines));
    appendCsvNumber(row, messages);
}

} // namespace zemlo
