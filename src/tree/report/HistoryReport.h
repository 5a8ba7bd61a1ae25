#pragma once

#include "common/TextSink.h"
#include "tree/measure/TreeTotals.h"
#include "tree/report/Reports.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zemlo {

// The totals of one commit of a history.
struct CommitTotals {
    std::string commit; // its id, 40 hexadecimal digits
    std::string date;   // its committer's date, as 2024-05-01T12:30:00+02:00
    TreeTotals totals;
};

struct HistoryReport {
    std::vector<CommitTotals> commits; // oldest first
};

// The report of a history in the format that the settings name: a row per commit.
void writeHistoryReport(const HistoryReport& report, const ReportSettings& settings, TextSink& out);

} // namespace zemlo
