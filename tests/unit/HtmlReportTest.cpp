/*
 * Checks the HTML report by writing whole pages into memory and comparing pieces cut out of them
 * with exact text. reportOf builds a report with its totals, written runs the writer in a chosen
 * format, and between cuts out the element under test. The same report also goes through the JSON
 * format, whose output is the expected value for the data inside the page.
 */
#include "tree/report/Reports.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo {
namespace {

class Collected final : public TextSink {
public:
    void write(std::string_view text) override { bytes += text; }
    std::string bytes;
};

// Sums the counts by mode as well as keeping the files, because the table is checked against those
// sums: C family files of 10 and 5 checked lines make a row of 15.
TreeReport reportOf(std::vector<MeasuredFile> files) {
    TreeReport report;
    report.files = std::move(files);
    // Goes through report.files, since files has been moved from and can't be relied on to hold
    // the entries.
    for (const MeasuredFile& file : report.files)
        report.totals.of(file.mode).add(file.counts);
    return report;
}

// Names that would be markup, or end the script element that holds the data, if they were
// not escaped.
TreeReport hostileReport() {
    // The first four numbers are checked, commented, empty and program lines, and the next is
    // messages. The assembler file leaves 1200 - 400 - 100 - 650 = 50 lines for the column "none".
    return reportOf({
        {"</script><script>alert(1)</script>.c", SourceMode::CFamily, {{10, 3, 1, 6}, 0, 0}},
        {"<!--x&amp;\"'.asm", SourceMode::Assembler, {{1200, 400, 100, 650}, 2, 0}},
        {"bad\xff.h", SourceMode::CFamily, {{5, 0, 0, 5}, 0, 0}},
    });
}

std::string written(const TreeReport& report, const ReportSettings& settings, ReportFormat format) {
    ReportSettings chosen = settings;
    chosen.format = format;
    Collected out;
    writeReport(report, chosen, out);
    return out.bytes;
}

// A missing start gives a text that says so, which can't be mistaken for an empty element. If end
// is missing, to is npos and substr stops at the end of the text.
std::string between(const std::string& text, std::string_view start, std::string_view end) {
    const std::size_t from = text.find(start);
    if (from == std::string::npos)
        return "(no " + std::string(start) + ")";
    const std::size_t to = text.find(end, from + start.size());
    return text.substr(from + start.size(), to - from - start.size());
}

std::string replacedAll(std::string_view text, std::string_view what, std::string_view by) {
    std::string replaced;
    // The view shrinks past each match, so the bytes put in are not searched again. what must not
    // be empty: it would be found at 0 and the view would never shrink.
    for (std::size_t at; (at = text.find(what)) != std::string_view::npos;) {
        replaced += text.substr(0, at);
        replaced += by;
        text.remove_prefix(at + what.size());
    }
    replaced += text;
    return replaced;
}

const ReportSettings PRICED = {
    .rateCents = 25, .treeName = "<src> & \"more\"", .measuredAt = 1798223640};

TEST(HtmlReport, ThePageDataIsTheJsonReportWithNoLessThanSign) {
    for (const ReportSettings& settings : {ReportSettings{}, PRICED}) {
        SCOPED_TRACE(settings.treeName);
        const std::string page = written(hostileReport(), settings, ReportFormat::Html);
        // The data is cut at the first closing script tag, so one left unescaped in a file name
        // would end it early and the comparison with the JSON would fail.
        const std::string data =
            between(page, "<script type=\"application/json\" id=\"report-data\">", "</script>");
        EXPECT_EQ(data.find('<'), std::string::npos);
        EXPECT_EQ(replacedAll(data, "\\u003c", "<"),
                  written(hostileReport(), settings, ReportFormat::Json));
    }
}

TEST(HtmlReport, NamesTheTreeTheDateAndThePriceAsText) {
    const std::string page = written(hostileReport(), PRICED, ReportFormat::Html);
    EXPECT_EQ(between(page, "<title>", "</title>"),
              "zemlo-tree: &lt;src&gt; &amp; &quot;more&quot;");
    EXPECT_EQ(between(page, "<h1 id=\"tree-name\">", "</h1>"),
              "&lt;src&gt; &amp; &quot;more&quot;");
    EXPECT_EQ(between(page, "<p class=\"measured\">", "</p>"),
              "Measured 2026-12-25 18:34 UTC by zemlo-tree 1.0, priced at 25 cents a program "
              "line.");
}

TEST(HtmlReport, TheTotalsTableReadsWithoutScript) {
    const std::string page = written(hostileReport(), PRICED, ReportFormat::Html);
    // Prices drop the cents: 11 program lines at 25 cents are 275 cents, shown as $2. The total is
    // priced from its own 661 lines, 16525 cents or $165, not by adding the rows, which would give
    // $164.
    EXPECT_EQ(between(page, "<tbody>\n", "</tbody>"),
              "<tr class=\"c\"><th scope=\"row\">C family</th><td>2</td><td>15</td><td>3</td>"
              "<td>1</td><td>11</td><td>0</td><td>0</td><td>$2</td></tr>\n"
              "<tr class=\"asm\"><th scope=\"row\">assembler</th><td>1</td><td>1200</td>"
              "<td>400</td><td>100</td><td>650</td><td>50</td><td>2</td><td>$162</td></tr>\n"
              "<tr class=\"total\"><th scope=\"row\">total</th><td>3</td><td>1215</td>"
              "<td>403</td><td>101</td><td>661</td><td>50</td><td>2</td><td>$165</td></tr>\n");
    // Settings without a rate leave out the price column, so the heading ends at messages.
    const std::string unpriced = written(hostileReport(), {}, ReportFormat::Html);
    EXPECT_EQ(between(unpriced, "<thead>", "</thead>"),
              "<tr><th scope=\"col\">syntax</th><th scope=\"col\">files</th>"
              "<th scope=\"col\">checked</th><th scope=\"col\">commented</th>"
              "<th scope=\"col\">empty</th><th scope=\"col\">program</th>"
              "<th scope=\"col\">none</th><th scope=\"col\">messages</th></tr>");
}

// Everything is inline: nothing in the page names anything to fetch, and its policy
// refuses any fetch that a script might try.
TEST(HtmlReport, FetchesNothing) {
    const std::string page = written(hostileReport(), PRICED, ReportFormat::Html);
    for (const std::string_view fetching :
         {" src=", " href=", "@import", "url(", "fetch(", "XMLHttpRequest"}) {
        SCOPED_TRACE(fetching);
        EXPECT_EQ(page.find(fetching), std::string::npos);
    }
    EXPECT_NE(page.find("content=\"default-src 'none';"), std::string::npos);
}

TEST(HtmlReport, AnEmptyTreeIsAPageToo) {
    const std::string page = written(TreeReport{}, {}, ReportFormat::Html);
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
    EXPECT_TRUE(page.ends_with("</html>\n"));
    // The empty result also proves that the heading exists, as between would otherwise return its
    // "(no ...)" text.
    EXPECT_EQ(between(page, "<h1 id=\"tree-name\">", "</h1>"), "");
}

} // namespace
} // namespace zemlo
