#pragma once

#include "tree/report/Reports.h"

#include <optional>
#include <string>
#include <vector>

namespace zemlo {

// The options that shape a report's rows and its checks, as the parser fills them in.
struct ReportOptions {
    std::optional<std::string> byDir; // DEPTH, or ALL_DEPTHS for --by-dir alone
    std::string sort = "name";
    std::optional<std::string> top;
    std::vector<std::string> requirements; // each CONDITION of --require
};

// What --by-dir alone becomes for the parser, which cannot tell "--by-dir" from
// "--by-dir src".
inline constexpr std::string_view ALL_DEPTHS = "all";

// Sets the report's rows and checks from the options; the reason for a usage error else.
std::optional<std::string> applyReportOptions(const ReportOptions& options, ReportSettings& report);

} // namespace zemlo
