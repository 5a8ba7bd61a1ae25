/*
 * Writes a change as an HTML page: a table with one row per measure for both syntaxes together,
 * the chart and map sections, and the JSON of writeChangeJson as the page's data.
 */
#include "tree/report/ChangeReport.h"
#include "tree/report/HtmlPage.h"

namespace zemlo {
void writeChangePage(const ChangeReport& report, const ReportSettings& settings, TextSink& out) {
    const ChangeTotals total = report.total();
    std::vector<TotalsRow> rows;
    for (const ChangeMeasure measure : EVERY_MEASURE) {
        const BufferCounts& counts = countsOf(total.lines, measure);
        const std::string name(measureName(measure));
        rows.push_back({name, name, total.filesIn(measure), counts.lines, counts.messages});
    }
    writePageStart(PageKind::Change, settings, out);
    writeTotalsTable("The change in all", "lines", rows, settings, out);
    writeChartSection("Lines added and removed, by class", out);
    writeMapSection(out);
    // writeChangeJson writes to the sink that writePageData passes in, not to out directly.
    writePageData([&](TextSink& data) { writeChangeJson(report, settings, data); }, out);
    writePageEnd(PageKind::Change, out);
}

} // namespace zemlo
