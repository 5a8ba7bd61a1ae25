// A history's report, a row per commit, in each format: the numbers of each syntax and of
// the whole in the order of the header, with and without prices, and an id or a date that
// would need quoting or escaping, which git's never do, quoted and escaped.

#include "tree/report/HistoryReport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo {
namespace {

// Keeps the whole output in one string, so that a test can compare it byte for byte however many
// pieces the writer hands over. Each piece is appended, and so copied, because a string_view
// doesn't own its text.
class Collected final : public TextSink {
public:
    void write(std::string_view text) override { bytes += text; }
    std::string bytes;
};

// The line counters stand in the order checked, commented, empty, program. The lines of no kind
// aren't given here but show up in the reports as the rest: for {1200, 400, 100, 650} that is 1200
// - 400 - 100 - 650 = 50.
SyntaxTotals totalsOf(std::int64_t files, LineCounters lines, std::int64_t messages) {
    return {files, lines, messages};
}

// Three commits, each with the totals of C first and of assembler second: one with both, one with
// C alone, and one with a single assembler file of empty lines only. No sum over both is given, so
// the writer has to form it: 2 + 1 = 3 files and 15 + 1200 = 1215 checked lines for the first. The
// dates differ in their offset from UTC and are expected back just as they stand, not converted.
HistoryReport sampleHistory() {
    return {{{"0123456789abcdef0123456789abcdef01234567",
              "2024-05-01T12:30:00+02:00",
              {totalsOf(2, {15, 3, 1, 11}, 0), totalsOf(1, {1200, 400, 100, 650}, 2)}},
             {"89abcdef0123456789abcdef0123456789abcdef",
              "2024-05-02T08:00:00-07:30",
              {totalsOf(3, {1015, 300, 100, 600}, 1), totalsOf(0, {}, 0)}},
             {"odd, \"id\"", "date", {totalsOf(0, {}, 0), totalsOf(1, {7, 0, 7, 0}, 0)}}}};
}

// Each call has its own sink and settings, so nothing carries over from one format to the next.
// Apart from format and rate the settings keep their defaults.
std::string written(const HistoryReport& report, ReportFormat format,
                    std::optional<std::int32_t> rate) {
    Collected out;
    ReportSettings settings;
    settings.format = format;
    // No rate is not the same as a rate of zero to the tests: without one they expect no price
    // columns at all, nor a "rate" in the JSON.
    settings.rateCents = rate;
    writeHistoryReport(report, settings, out);
    return out.bytes;
}

// The priced rows fix how a price is worked out: program lines times the rate in cents, in whole
// dollars with the rest dropped. At 25 cents, 600 lines give 150, 650 give 162 (from 162.50) and
// 11 give 2 (from 2.75). The price of the whole comes from the summed lines, not from the two
// prices: 661 lines are 165.25 and so 165, where 2 + 162 would be 164.
TEST(HistoryReport, WritesARowPerCommitInEachFormat) {
    struct Row {
        std::string name;
        ReportFormat format;
        std::optional<std::int32_t> rate;
        std::string expected;
    };
    // The literals are broken to fit the source, not at the ends of rows; a row ends only at its
    // "\n", or "\r\n" in CSV. A new or moved column therefore has to be changed in the header and
    // in every row, for each syntax and for the whole. In text, columns are two spaces apart and
    // as wide as their longest cell, with values set to the right even for the id and the date.
    // The odd id stays bare there, while CSV quotes it and doubles its quotes, and JSON puts a
    // backslash before them.
    const std::vector<Row> rows = {
        {"text", ReportFormat::Text, std::nullopt,
         "commit                                    date                       c_files  c_checked  "
         "c_commented  c_empty  c_program  c_none  c_messages  asm_files  asm_checked  "
         "asm_commented  asm_empty  asm_program  asm_none  asm_messages  files  checked  commented "
         " empty  program  none  messages\n"
         "0123456789abcdef0123456789abcdef01234567  2024-05-01T12:30:00+02:00        2         15  "
         "          3        1         11       0           0          1         1200            "
         "400        100          650        50             2      3     1215        403    101    "
         "  661    50         2\n"
         "89abcdef0123456789abcdef0123456789abcdef  2024-05-02T08:00:00-07:30        3       1015  "
         "        300      100        600      15           1          0            0              "
         "0          0            0         0             0      3     1015        300    100      "
         "600    15         1\n"
         "                               odd, \"id\"                       date        0          "
         "0            0        0          0       0           0          1            7           "
         "   0          7            0         0             0      1        7          0      7   "
         "     0     0         0\n"},
        {"text, priced", ReportFormat::Text, 25,
         "commit                                    date                       c_files  c_checked  "
         "c_commented  c_empty  c_program  c_none  c_messages  c_price  asm_files  asm_checked  "
         "asm_commented  asm_empty  asm_program  asm_none  asm_messages  asm_price  files  checked "
         " commented  empty  program  none  messages  price\n"
         "0123456789abcdef0123456789abcdef01234567  2024-05-01T12:30:00+02:00        2         15  "
         "          3        1         11       0           0        2          1         1200     "
         "       400        100          650        50             2        162      3     1215    "
         "    403    101      661    50         2    165\n"
         "89abcdef0123456789abcdef0123456789abcdef  2024-05-02T08:00:00-07:30        3       1015  "
         "        300      100        600      15           1      150          0            0     "
         "         0          0            0         0             0          0      3     1015    "
         "    300    100      600    15         1    150\n"
         "                               odd, \"id\"                       date        0          "
         "0            0        0          0       0           0        0          1            7  "
         "            0          7            0         0             0          0      1        7 "
         "         0      7        0     0         0      0\n"},
        {"CSV", ReportFormat::Csv, std::nullopt,
         "commit,date,c_files,c_checked,c_commented,c_empty,c_program,c_none,c_messages,asm_files,"
         "asm_checked,asm_commented,asm_empty,asm_program,asm_none,asm_messages,files,checked,"
         "commented,empty,program,none,messages\r\n"
         "0123456789abcdef0123456789abcdef01234567,2024-05-01T12:30:00+02:00,2,15,3,1,11,0,0,1,"
         "1200,400,100,650,50,2,3,1215,403,101,661,50,2\r\n"
         "89abcdef0123456789abcdef0123456789abcdef,2024-05-02T08:00:00-07:30,3,1015,300,100,600,15,"
         "1,0,0,0,0,0,0,0,3,1015,300,100,600,15,1\r\n"
         "\"odd, \"\"id\"\"\",date,0,0,0,0,0,0,0,1,7,0,7,0,0,0,1,7,0,7,0,0,0\r\n"},
        {"CSV, priced", ReportFormat::Csv, 25,
         "commit,date,c_files,c_checked,c_commented,c_empty,c_program,c_none,c_messages,c_price,"
         "asm_files,asm_checked,asm_commented,asm_empty,asm_program,asm_none,asm_messages,asm_"
         "price,files,checked,commented,empty,program,none,messages,price\r\n"
         "0123456789abcdef0123456789abcdef01234567,2024-05-01T12:30:00+02:00,2,15,3,1,11,0,0,2,1,"
         "1200,400,100,650,50,2,162,3,1215,403,101,661,50,2,165\r\n"
         "89abcdef0123456789abcdef0123456789abcdef,2024-05-02T08:00:00-07:30,3,1015,300,100,600,15,"
         "1,150,0,0,0,0,0,0,0,0,3,1015,300,100,600,15,1,150\r\n"
         "\"odd, \"\"id\"\"\",date,0,0,0,0,0,0,0,0,1,7,0,7,0,0,0,0,1,7,0,7,0,0,0,0\r\n"},
        {"JSON", ReportFormat::Json, std::nullopt,
         "{\"commits\":[\n"
         "{\"commit\":\"0123456789abcdef0123456789abcdef01234567\",\"date\":\"2024-05-01T12:30:00+"
         "02:00\",\"totals\":{\"c\":{\"files\":2,\"checked\":15,\"commented\":3,\"empty\":1,"
         "\"program\":11,\"none\":0,\"messages\":0},\"asm\":{\"files\":1,\"checked\":1200,"
         "\"commented\":400,\"empty\":100,\"program\":650,\"none\":50,\"messages\":2}},\"total\":{"
         "\"files\":3,\"checked\":1215,\"commented\":403,\"empty\":101,\"program\":661,\"none\":50,"
         "\"messages\":2}},\n"
         "{\"commit\":\"89abcdef0123456789abcdef0123456789abcdef\",\"date\":\"2024-05-02T08:00:00-"
         "07:30\",\"totals\":{\"c\":{\"files\":3,\"checked\":1015,\"commented\":300,\"empty\":100,"
         "\"program\":600,\"none\":15,\"messages\":1},\"asm\":{\"files\":0,\"checked\":0,"
         "\"commented\":0,\"empty\":0,\"program\":0,\"none\":0,\"messages\":0}},\"total\":{"
         "\"files\":3,\"checked\":1015,\"commented\":300,\"empty\":100,\"program\":600,\"none\":15,"
         "\"messages\":1}},\n"
         "{\"commit\":\"odd, "
         "\\\"id\\\"\",\"date\":\"date\",\"totals\":{\"c\":{\"files\":0,\"checked\":0,"
         "\"commented\":0,\"empty\":0,\"program\":0,\"none\":0,\"messages\":0},\"asm\":{\"files\":"
         "1,\"checked\":7,\"commented\":0,\"empty\":7,\"program\":0,\"none\":0,\"messages\":0}},"
         "\"total\":{\"files\":1,\"checked\":7,\"commented\":0,\"empty\":7,\"program\":0,\"none\":"
         "0,\"messages\":0}}\n"
         "]}\n"},
        {"JSON, priced", ReportFormat::Json, 25,
         "{\"commits\":[\n"
         "{\"commit\":\"0123456789abcdef0123456789abcdef01234567\",\"date\":\"2024-05-01T12:30:00+"
         "02:00\",\"totals\":{\"c\":{\"files\":2,\"checked\":15,\"commented\":3,\"empty\":1,"
         "\"program\":11,\"none\":0,\"messages\":0,\"price\":2},\"asm\":{\"files\":1,\"checked\":"
         "1200,\"commented\":400,\"empty\":100,\"program\":650,\"none\":50,\"messages\":2,"
         "\"price\":162}},\"total\":{\"files\":3,\"checked\":1215,\"commented\":403,\"empty\":101,"
         "\"program\":661,\"none\":50,\"messages\":2,\"price\":165}},\n"
         "{\"commit\":\"89abcdef0123456789abcdef0123456789abcdef\",\"date\":\"2024-05-02T08:00:00-"
         "07:30\",\"totals\":{\"c\":{\"files\":3,\"checked\":1015,\"commented\":300,\"empty\":100,"
         "\"program\":600,\"none\":15,\"messages\":1,\"price\":150},\"asm\":{\"files\":0,"
         "\"checked\":0,\"commented\":0,\"empty\":0,\"program\":0,\"none\":0,\"messages\":0,"
         "\"price\":0}},\"total\":{\"files\":3,\"checked\":1015,\"commented\":300,\"empty\":100,"
         "\"program\":600,\"none\":15,\"messages\":1,\"price\":150}},\n"
         "{\"commit\":\"odd, "
         "\\\"id\\\"\",\"date\":\"date\",\"totals\":{\"c\":{\"files\":0,\"checked\":0,"
         "\"commented\":0,\"empty\":0,\"program\":0,\"none\":0,\"messages\":0,\"price\":0},\"asm\":"
         "{\"files\":1,\"checked\":7,\"commented\":0,\"empty\":7,\"program\":0,\"none\":0,"
         "\"messages\":0,\"price\":0}},\"total\":{\"files\":1,\"checked\":7,\"commented\":0,"
         "\"empty\":7,\"program\":0,\"none\":0,\"messages\":0,\"price\":0}}\n"
         "],\n"
         "\"rate\":25}\n"},
    };
    for (const Row& row : rows) {
        // Names the format in a failure, which the long strings alone would make hard to tell.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(written(sampleHistory(), row.format, row.rate), row.expected);
    }
}

// A history without commits is still a complete report: the column names don't depend on the data,
// so a reader of the CSV finds the same header as ever.
TEST(HistoryReport, OfNoCommitsIsItsHeaderAlone) {
    EXPECT_EQ(written({}, ReportFormat::Csv, std::nullopt),
              "commit,date,c_files,c_checked,c_commented,c_empty,c_program,c_none,c_messages,asm_"
              "files,asm_checked,asm_commented,asm_empty,asm_program,asm_none,asm_messages,files,"
              "checked,commented,empty,program,none,messages\r\n");
    // With no ids or dates to make room for, the first two columns shrink to their headings:
    // "commit" and "date" are two spaces apart here, but 36 in the sample's table.
    EXPECT_EQ(written({}, ReportFormat::Text, std::nullopt),
              "commit  date  c_files  c_checked  c_commented  c_empty  c_program  c_none  "
              "c_messages  asm_files  asm_checked  asm_commented  asm_empty  asm_program  asm_none "
              " asm_messages  files  checked  commented  empty  program  none  messages\n");
    // JSON has no header row, so what stays is the empty list, with its opening and closing on
    // lines of their own and no comma left between them. The rate follows the list even though
    // there is nothing to price.
    EXPECT_EQ(written({}, ReportFormat::Json, 25), "{\"commits\":[\n"
                                                   "],\n"
                                                   "\"rate\":25}\n");
}

} // namespace
} // namespace zemlo
