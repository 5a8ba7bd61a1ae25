/*
 * Checks the text, CSV and JSON forms of a tree report byte by byte, so a change in spacing,
 * column order or line ends fails a test. Most tests call written(), which builds the same
 * four-file sample, passes it through writeReport and returns what the Collected sink gathered.
 * The tests of an empty tree call writeReport themselves. Two JSON tests also parse the output,
 * which proves it well formed as a whole.
 */
#include "tree/report/Reports.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace zemlo {
namespace {

// Joins the pieces in the order they are written, so the result doesn't depend on how the writer
// splits its output.
class Collected final : public TextSink {
public:
    void write(std::string_view text) override { bytes += text; }
    std::string bytes;
};

// The four line counts are checked, commented, empty and program, in that order. The reports'
// "none" is what remains: 1200 - 400 - 100 - 650 = 50 for boot.asm.
MeasuredFile measured(std::string path, SourceMode mode, LineCounters lines,
                      std::int64_t messages = 0) {
    return {std::move(path), mode, {lines, messages, 0}};
}

// Two files of each syntax, whose names hold what quoting and escaping must survive.
TreeReport sampleReport() {
    TreeReport report;
    report.files = {
        measured("a,b \"q\".c", SourceMode::CFamily, {10, 3, 1, 6}),
        measured("boot.asm", SourceMode::Assembler, {1200, 400, 100, 650}, 2),
        measured("line\nbreak.h", SourceMode::CFamily, {5, 0, 0, 5}),
        measured("x\xff.inc", SourceMode::Assembler, {0, 0, 0, 0}),
    };
    // Each file goes into the totals of its own syntax, so the C family has 10 + 5 = 15 checked
    // lines.
    for (const MeasuredFile& file : report.files)
        report.totals.of(file.mode).add(file.counts);
    return report;
}

// Without a rate the output has no price column or field at all.
std::string written(ReportFormat format, bool byFile, std::optional<std::int32_t> rate) {
    Collected out;
    writeReport(sampleReport(), {format, byFile, rate}, out);
    return out.bytes;
}

TEST(TextReport, TotalsPerSyntaxAlignedUnderTheirHeaders) {
    EXPECT_EQ(written(ReportFormat::Text, false, std::nullopt),
              "files  checked  commented  empty  program  none  messages  name\n"
              "    2       15          3      1       11     0         0  C family\n"
              "    2     1200        400    100      650    50         2  assembler\n"
              "    4     1215        403    101      661    50         2  total\n");
}

TEST(TextReport, ByFileWithPricesControlCharactersShownAsQuestionMarks) {
    // A price is the program lines times the rate, divided by 100 and rounded down: 650 * 25 / 100
    // = 162.5 gives $162. Totals are priced from their own lines, so 661 lines give $165, though
    // the files' prices add up to 164.
    EXPECT_EQ(written(ReportFormat::Text, true, 25),
              "files  checked  commented  empty  program  none  messages  price  name\n"
              "    1       10          3      1        6     0         0     $1  a,b \"q\".c\n"
              "    1     1200        400    100      650    50         2   $162  boot.asm\n"
              "    1        5          0      0        5     0         0     $1  line?break.h\n"
              "    1        0          0      0        0     0         0     $0  x\xff.inc\n"
              "    2       15          3      1       11     0         0     $2  C family\n"
              "    2     1200        400    100      650    50         2   $162  assembler\n"
              "    4     1215        403    101      661    50         2   $165  total\n");
}

TEST(TextReport, AnEmptyTreeStillHasEveryRow) {
    Collected out;
    writeReport(TreeReport{}, {}, out);
    EXPECT_EQ(out.bytes, "files  checked  commented  empty  program  none  messages  name\n"
                         "    0        0          0      0        0     0         0  C family\n"
                         "    0        0          0      0        0     0         0  assembler\n"
                         "    0        0          0      0        0     0         0  total\n");
}

TEST(CsvReport, QuotesNamesThatNeedItAndEndsRowsWithCrLf) {
    // A quote inside a quoted name is doubled, and a line break in a name stays a bare LF while
    // rows end in CRLF. Files are listed even with byFile false, and no totals row follows.
    EXPECT_EQ(written(ReportFormat::Csv, false, std::nullopt),
              "path,syntax,checked,commented,empty,program,none,messages\r\n"
              "\"a,b \"\"q\"\".c\",c,10,3,1,6,0,0\r\n"
              "boot.asm,asm,1200,400,100,650,50,2\r\n"
              "\"line\nbreak.h\",c,5,0,0,5,0,0\r\n"
              "x\xff.inc,asm,0,0,0,0,0,0\r\n");
}

TEST(CsvReport, PricesAreAColumn) {
    const std::string csv = written(ReportFormat::Csv, false, 999);
    // 6 program lines at 999 give 59.94, rounded down to 59.
    EXPECT_TRUE(csv.starts_with("path,syntax,checked,commented,empty,program,none,messages,"
                                "price\r\n\"a,b \"\"q\"\".c\",c,10,3,1,6,0,0,59\r\n"))
        << csv;
}

TEST(JsonReport, OneLinePerFileAndTheTotals) {
    // The byte 0xff is not valid UTF-8, so JSON gets the replacement character EF BF BD where text
    // and CSV keep the byte. The line break is escaped, which keeps each file on one line.
    EXPECT_EQ(written(ReportFormat::Json, false, std::nullopt),
              "{\"files\":[\n"
              "{\"path\":\"a,b \\\"q\\\".c\",\"syntax\":\"c\",\"checked\":10,\"commented\":3,"
              "\"empty\":1,\"program\":6,\"none\":0,\"messages\":0},\n"
              "{\"path\":\"boot.asm\",\"syntax\":\"asm\",\"checked\":1200,\"commented\":400,"
              "\"empty\":100,\"program\":650,\"none\":50,\"messages\":2},\n"
              "{\"path\":\"line\\nbreak.h\",\"syntax\":\"c\",\"checked\":5,\"commented\":0,"
              "\"empty\":0,\"program\":5,\"none\":0,\"messages\":0},\n"
              "{\"path\":\"x\xef\xbf\xbd.inc\",\"syntax\":\"asm\",\"checked\":0,\"commented\":0,"
              "\"empty\":0,\"program\":0,\"none\":0,\"messages\":0}\n"
              "],\n"
              "\"totals\":{\"c\":{\"files\":2,\"checked\":15,\"commented\":3,\"empty\":1,"
              "\"program\":11,\"none\":0,\"messages\":0},\"asm\":{\"files\":2,\"checked\":1200,"
              "\"commented\":400,\"empty\":100,\"program\":650,\"none\":50,\"messages\":2}},\n"
              "\"total\":{\"files\":4,\"checked\":1215,\"commented\":403,\"empty\":101,"
              "\"program\":661,\"none\":50,\"messages\":2}}\n");
}

TEST(JsonReport, PricesAndTheRateAreFieldsAndTheWholeParses) {
    const nlohmann::json parsed = nlohmann::json::parse(written(ReportFormat::Json, false, 25));
    EXPECT_EQ(parsed["rate"], 25);
    // Files keep the report's order, so index 1 is boot.asm.
    EXPECT_EQ(parsed["files"][1]["price"], 162);
    EXPECT_EQ(parsed["totals"]["c"]["price"], 2);
    EXPECT_EQ(parsed["total"]["price"], 165); // of the lines summed, not of the files' prices
    EXPECT_EQ(parsed["files"][2]["path"], "line\nbreak.h");
}

TEST(JsonReport, AnEmptyTreeIsValid) {
    Collected out;
    writeReport(TreeReport{}, {ReportFormat::Json, false, std::nullopt}, out);
    // Parsing throws on malformed JSON, such as a stray comma in the empty list.
    const nlohmann::json parsed = nlohmann::json::parse(out.bytes);
    EXPECT_TRUE(parsed["files"].empty());
    EXPECT_EQ(parsed["total"]["files"], 0);
}

} // namespace
} // namespace zemlo
