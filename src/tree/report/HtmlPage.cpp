#include "tree/report/HtmlPage.h"

#include "report/Summary.h"
#include "tree/measure/TreeTotals.h"
#include "tree/report/HtmlText.h"
#include "tree/report/PageAssets.h"

#include <array>

namespace zemlo {
namespace {

// The page's policy refuses every fetch, so that it works offline by construction and a
// browser says so if it ever tried.
constexpr std::string_view PAGE_START = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
                                        "<meta charset=\"utf-8\">\n"
                                        "<meta name=\"viewport\" content=\"width=device-width, "
                                        "initial-scale=1\">\n"
                                        "<meta name=\"generator\" content=\"zemlo-tree 1.0\">\n"
                                        "<meta http-equiv=\"Content-Security-Policy\" "
                                        "content=\"default-src 'none'; script-src 'unsafe-inline'; "
                                        "style-src 'unsafe-inline'; img-src data:\">\n";
// The map's legend is made by its script, which knows what the colours stand for.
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
    "<div class=\"legend\"><span id=\"legend-label\"></span>"
    "<div><div class=\"scale\" id=\"legend-scale\"></div>"
    "<div class=\"ends\"><span id=\"legend-low\"></span><span id=\"legend-middle\"></span>"
    "<span id=\"legend-high\"></span></div></div></div>\n"
    "<div id=\"info\" aria-live=\"polite\"></div>\n"
    "<div id=\"tip\" hidden></div>\n"
    "</section>\n"
    "<noscript><p>The map of the files needs script; the totals above are complete "
    "without it.</p></noscript>\n";
constexpr std::array<std::string_view, 8> TOTALS_HEADERS = {
    "files", "checked", "commented", "empty", "program", "none", "messages", "price"};
constexpr std::string_view PAGE_END =
    "<footer>Made by zemlo-tree 1.0. The libraries the page draws with are built into it; "
    "their licences are in its source.</footer>\n</body>\n</html>\n";

std::string_view kindName(PageKind kind) {
    switch (kind) {
    case PageKind::Tree:
        return "tree";
    case PageKind::Change:
        return "change";
    case PageKind::History:
        return "history";
    }
    return "tree";
}

void writeTag(std::string_view open, std::string_view content, std::string_view close,
              TextSink& out) {
    out.write(open);
    out.write(content);
    out.write(close);
}

std::string rowText(const TotalsRow& row, const ReportSettings& settings) {
    const LineCounters& lines = row.lines;
    std::string text = "<tr class=\"" + row.rowClass + "\"><th scope=\"row\">" + row.name + "</th>";
    for (const std::int64_t number :
         {row.files, std::int64_t{lines.checkedLines}, std::int64_t{lines.commentedLines},
          std::int64_t{lines.emptyLines}, std::int64_t{lines.programLines}, linesInNoClass(lines),
          row.messages})
        text += "<td>" + std::to_string(number) + "</td>";
    if (settings.rateCents)
        text += "<td>$" + std::to_string(priceDollars(*settings.rateCents, lines.programLines)) +
                "</td>";
    return text + "</tr>\n";
}

void writeLibrary(std::string_view licence, std::string_view script, TextSink& out) {
    writeTag("<script>\n/*\n", licence, "*/\n", out);
    writeTag("", script, "\n</script>\n", out);
}

// The chart shows one syntax or all of them, as the reader picks.
constexpr std::string_view SYNTAX_CHOICE =
    "<label>Syntax: <select id=\"syntax\"><option value=\"total\">in all</option>"
    "<option value=\"c\">C family</option><option value=\"asm\">assembler</option>"
    "</select></label>";

} // namespace

void writePageStart(PageKind kind, const ReportSettings& settings, TextSink& out) {
    const std::string name = escapedHtml(settings.treeName);
    out.write(PAGE_START);
    writeTag("<title>zemlo-tree: ", name, "</title>\n", out);
    writeTag("<style>\n", PAGE_STYLE, "</style>\n", out);
    writeTag("<script>\n", PAGE_ERRORS_SCRIPT, "</script>\n</head>\n", out);
    writeTag("<body data-page=\"", kindName(kind), "\">\n", out);
    writeTag("<header>\n<h1 id=\"tree-name\">", name, "</h1>\n", out);
    std::string measured =
        "<p class=\"measured\">Measured " + utcDateText(settings.measuredAt) + " by zemlo-tree 1.0";
    if (settings.rateCents)
        measured += ", priced at " + std::to_string(*settings.rateCents) + " cents a program line";
    writeTag(measured, ".</p>\n", "<ul id=\"page-errors\" hidden></ul>\n</header>\n", out);
}

void writeTotalsTable(std::string_view heading, std::string_view rowsHeader,
                      const std::vector<TotalsRow>& rows, const ReportSettings& settings,
                      TextSink& out) {
    writeTag("<h2>", heading, "</h2>\n", out);
    writeTag("<table class=\"totals\" id=\"totals\">\n<thead><tr><th scope=\"col\">", rowsHeader,
             "</th>", out);
    const std::size_t columns =
        settings.rateCents ? TOTALS_HEADERS.size() : TOTALS_HEADERS.size() - 1;
    for (std::size_t column = 0; column < columns; ++column)
        writeTag("<th scope=\"col\">", TOTALS_HEADERS[column], "</th>", out);
    out.write("</tr></thead>\n<tbody>\n");
    for (const TotalsRow& row : rows)
        out.write(rowText(row, settings));
    out.write("</tbody>\n</table>\n");
}

void writeMapSection(TextSink& out) {
    out.write(MAP_SECTION);
}

void writeChartSection(std::string_view heading, TextSink& out) {
    writeTag("<section class=\"needs-script\">\n<h2>", heading, "</h2>\n", out);
    writeTag("<div class=\"controls\">", SYNTAX_CHOICE, "</div>\n", out);
    out.write("<div class=\"chart-box\"><canvas id=\"chart\"></canvas></div>\n</section>\n"
              "<noscript><p>The chart needs script.</p></noscript>\n");
}

void writePageData(const std::function<void(TextSink&)>& writeJson, TextSink& out) {
    out.write("<script type=\"application/json\" id=\"report-data\">");
    ScriptDataSink data(out);
    writeJson(data);
    out.write("</script>\n");
}

void writePageEnd(PageKind kind, TextSink& out) {
    if (kind != PageKind::History) {
        writeLibrary(D3_HIERARCHY_LICENCE, D3_HIERARCHY_SCRIPT, out);
        writeTag("<script>\n", TREEMAP_SCRIPT, "</script>\n", out);
        writeTag("<script>\n", MAP_SCRIPT, "</script>\n", out);
    }
    if (kind != PageKind::Tree) {
        writeLibrary(CHART_LICENCE, CHART_SCRIPT, out);
        writeTag("<script>\n", CHARTS_SCRIPT, "</script>\n", out);
    }
    out.write(PAGE_END);
}

} // namespace zemlo
