#pragma once

#include "common/LineCounters.h"
#include "common/TextSink.h"
#include "tree/report/Reports.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo {

struct ChangeReport;
struct HistoryReport;

// What a page shows besides its totals: the map of a tree, the map and the chart of a
// change, or the chart of a history. Each page carries only the libraries it draws with.
enum class PageKind { Tree, Change, History };

// One row of a page's totals table, which reads without script.
struct TotalsRow {
    std::string name;     // the row's heading, already HTML
    std::string rowClass; // how the page's script and its tests find the row
    std::int64_t files = 0;
    LineCounters lines;
    std::int64_t messages = 0;
};

// The page in the order it is written: its head and heading (the tree's name, the date, the
// rate), then the caller's sections, then the report's JSON as the page's data, the scripts
// and the end. Pieces are written as they come, so a page of many files is never held
// whole.
void writePageStart(PageKind kind, const ReportSettings& settings, TextSink& out);
void writeTotalsTable(std::string_view heading, std::string_view rowsHeader,
                      const std::vector<TotalsRow>& rows, const ReportSettings& settings,
                      TextSink& out);
void writeMapSection(TextSink& out);
void writeChartSection(std::string_view heading, TextSink& out);
void writePageData(const std::function<void(TextSink&)>& writeJson, TextSink& out);
void writePageEnd(PageKind kind, TextSink& out);

// The pages of --diff and --history, whose data is their JSON report.
void writeChangePage(const ChangeReport& report, const ReportSettings& settings, TextSink& out);
void writeHistoryPage(const HistoryReport& report, const ReportSettings& settings, TextSink& out);

} // namespace zemlo
