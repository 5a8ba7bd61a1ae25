#include "tree/report/HtmlPage.h"
#include "tree/report/Reports.h"

namespace zemlo {

void writeHtmlReport(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    const auto rowOf = [](std::string name, std::string rowClass, const SyntaxTotals& totals) {
        return TotalsRow{std::move(name), std::move(rowClass), totals.files, totals.lines,
                         totals.messages};
    };
    writePageStart(PageKind::Tree, settings, out);
    writeTotalsTable("Totals", "syntax",
                     {rowOf("C family", "c", report.totals.cFamily),
                      rowOf("assembler", "asm", report.totals.assembler),
                      rowOf("total", "total", report.totals.total())},
                     settings, out);
    writeMapSection(out);
    writePageData([&](TextSink& data) { writeJsonReport(report, settings, data); }, out);
    writePageEnd(PageKind::Tree, out);
}

} // namespace zemlo
