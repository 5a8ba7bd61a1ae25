#include "report/Summary.h"
#include "tree/report/HtmlText.h"
#include "tree/report/PageAssets.h"
#include "tree/report/Reports.h"

#include <array>
#include <string>

namespace zemlo {
namespace {

// The page is written in pieces, the JSON report among them through ScriptDataSink, so that
// a page of many files is never held in memory whole. Its script draws the map from that
// report; the totals are a table that reads without script. The page's policy refuses every
// fetch, so that it works offline by construction and a browser says so if it ever tried.
constexpr std::string_view PAGE_START = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
                                        "<meta charset=\"utf-8\">\n"
                                        "<meta name=\"viewport\" content=\"width=device-width, "
                                        "initial-scale=1\">\n"
                                        "<meta name=\"generator\" content=\"zemlo-tree 1.0\">\n"
                                        "<meta http-equiv=\"Content-Security-Policy\" "
                                        "content=\"default-src 'none'; script-src 'unsafe-inline'; "
                                        "style-src 'unsafe-inline'; img-src data:\">\n";
constexpr std::string_view MAP_SECTION =
    "<section class=\"needs-script\">\n<h2>Where the lines are</h2>\n"
    "<div class=\"controls\">\n"
    "<fieldset><legend>Area:</legend>\n"
    "<label><input type=\"radio\" name=\"measure\" value=\"checked\" checked> lines "
    "checked</label>\n"
    "<label><input type=\"radio\" name=\"measure\" value=\"program\"> program lines</label>\n"
    "</fieldset>\n"
    "<button type=\"button\" id=\"up\" title=\"Back to the folder above (Escape)\">Up</button>\n"
    "<div class=\"trail\" id=\"trail\"></div>\n"
    "</div>\n"
    "<div id=\"map\"></div>\n"
    "<div class=\"legend\"><span>commented lines, share of lines checked:</span>"
    "<div><div class=\"scale\" id=\"legend-scale\"></div>"
    "<div class=\"ends\"><span>0%</span><span>50%</span><span>100%</span></div></div></div>\n"
    "<div id=\"info\" aria-live=\"polite\"></div>\n"
    "<div id=\"tip\" hidden></div>\n"
    "</section>\n"
    "<noscript><p>The map of the files needs script; the totals above are complete "
    "without it.</p></noscript>\n";
constexpr std::array<std::string_view, 8> TOTALS_HEADERS = {
    "files", "checked", "commented", "empty", "program", "none", "messages", "price"};

void writeTag(std::string_view open, std::string_view content, std::string_view close,
              TextSink& out) {
    out.write(open);
    out.write(content);
    out.write(close);
}

std::string totalsRow(std::string_view name, const SyntaxTotals& totals,
                      const ReportSettings& settings, std::string_view rowClass) {
    const LineCounters& lines = totals.lines;
    std::string row = "<tr";
    if (!rowClass.empty())
        row += " class=\"" + std::string(rowClass) + "\"";
    row += "><th scope=\"row\">" + std::string(name) + "</th>";
    for (const std::int64_t number :
         {totals.files, std::int64_t{lines.checkedLines}, std::int64_t{lines.commentedLines},
          std::int64_t{lines.emptyLines}, std::int64_t{lines.programLines}, linesInNoClass(lines),
          totals.messages})
        row += "<td>" + std::to_string(number) + "</td>";
    if (settings.rateCents)
        row += "<td>$" + std::to_string(priceDollars(*settings.rateCents, lines.programLines)) +
               "</td>";
    return row + "</tr>\n";
}

void writeTotals(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    out.write("<table class=\"totals\" id=\"totals\">\n<thead><tr><th scope=\"col\">syntax</th>");
    const std::size_t columns =
        settings.rateCents ? TOTALS_HEADERS.size() : TOTALS_HEADERS.size() - 1;
    for (std::size_t column = 0; column < columns; ++column)
        writeTag("<th scope=\"col\">", TOTALS_HEADERS[column], "</th>", out);
    out.write("</tr></thead>\n<tbody>\n");
    out.write(totalsRow("C family", report.totals.cFamily, settings, "c"));
    out.write(totalsRow("assembler", report.totals.assembler, settings, "asm"));
    out.write(totalsRow("total", report.totals.total(), settings, "total"));
    out.write("</tbody>\n</table>\n");
}

void writeHeading(const ReportSettings& settings, TextSink& out) {
    const std::string name = escapedHtml(settings.treeName);
    writeTag("<title>zemlo-tree: ", name, "</title>\n", out);
    writeTag("<style>\n", PAGE_STYLE, "</style>\n", out);
    writeTag("<script>\n", PAGE_ERRORS_SCRIPT, "</script>\n</head>\n<body>\n", out);
    writeTag("<header>\n<h1 id=\"tree-name\">", name, "</h1>\n", out);
    std::string measured =
        "<p class=\"measured\">Measured " + utcDateText(settings.measuredAt) + " by zemlo-tree 1.0";
    if (settings.rateCents)
        measured += ", priced at " + std::to_string(*settings.rateCents) + " cents a program line";
    writeTag(measured, ".</p>\n", "<ul id=\"page-errors\" hidden></ul>\n</header>\n", out);
}

void writeLibrary(std::string_view licence, std::string_view script, TextSink& out) {
    writeTag("<script>\n/*\n", licence, "*/\n", out);
    writeTag("", script, "\n</script>\n", out);
}

} // namespace

void writeHtmlReport(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    out.write(PAGE_START);
    writeHeading(settings, out);
    out.write("<h2>Totals</h2>\n");
    writeTotals(report, settings, out);
    out.write(MAP_SECTION);
    out.write("<script type=\"application/json\" id=\"report-data\">");
    ScriptDataSink data(out);
    writeJsonReport(report, settings, data);
    out.write("</script>\n");
    writeLibrary(D3_HIERARCHY_LICENCE, D3_HIERARCHY_SCRIPT, out);
    writeTag("<script>\n", TREEMAP_SCRIPT, "</script>\n", out);
    writeTag("<script>\n", MAP_SCRIPT, "</script>\n", out);
    out.write("<footer>Made by zemlo-tree 1.0. The map is laid out by d3-hierarchy; its "
              "licence is in the page's source.</footer>\n</body>\n</html>\n");
}

} // namespace zemlo
