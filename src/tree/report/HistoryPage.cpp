#include "tree/report/HistoryReport.h"
#include "tree/report/HtmlPage.h"
#include "tree/report/HtmlText.h"

namespace zemlo {
void writeHistoryPage(const HistoryReport& report, const ReportSettings& settings, TextSink& out) {
    const auto rowOf = [](std::string name, std::string rowClass, const SyntaxTotals& totals) {
        return TotalsRow{std::move(name), std::move(rowClass), totals.files, totals.lines,
                         totals.messages};
    };
    const CommitTotals last = report.commits.empty() ? CommitTotals{} : report.commits.back();
    const std::string heading =
        report.commits.empty() ? std::string("No commits")
                               : "At the last commit, " + escapedHtml(last.commit.substr(0, 12)) +
                                     " of " + escapedHtml(last.date);
    writePageStart(PageKind::History, settings, out);
    writeTotalsTable(heading, "syntax",
                     {rowOf("C family", "c", last.totals.cFamily),
                      rowOf("assembler", "asm", last.totals.assembler),
                      rowOf("total", "total", last.totals.total())},
                     settings, out);
    writeChartSection("Lines over time", out);
    ReportSettings json = settings;
    json.format = ReportFormat::Json;
    writePageData([&](TextSink& data) { writeHistoryReport(report, json, data); }, out);
    writePageEnd(PageKind::History, out);
}

} // namespace zemlo
