#pragma once

#include "report/Summary.h"
#include "tree/measure/TreeTotals.h"
#include "tree/report/Reports.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zemlo {

using ReportJson = nlohmann::ordered_json;

// A value on one line, as the tree's JSON report writes its objects: bytes of a name that
// are not UTF-8 become U+FFFD.
inline std::string jsonText(const ReportJson& value) {
    return value.dump(-1, ' ', false, ReportJson::error_handler_t::replace);
}

// The report's count fields, files first when they are counted, price last when asked for.
inline ReportJson jsonCounts(std::optional<std::int64_t> files, const LineCounters& lines,
                             std::int64_t messages, const ReportSettings& settings) {
    ReportJson object;
    if (files)
        object["files"] = *files;
    object["checked"] = lines.checkedLines;
    object["commented"] = lines.commentedLines;
    object["empty"] = lines.emptyLines;
    object["program"] = lines.programLines;
    object["none"] = linesInNoClass(lines);
    object["messages"] = messages;
    if (settings.rateCents)
        object["price"] = priceDollars(*settings.rateCents, lines.programLines);
    return object;
}

inline ReportJson jsonTotals(const SyntaxTotals& totals, const ReportSettings& settings) {
    return jsonCounts(totals.files, totals.lines, totals.messages, settings);
}

} // namespace zemlo
