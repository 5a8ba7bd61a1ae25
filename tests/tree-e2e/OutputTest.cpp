// Where zemlo-tree's report goes: standard output, or the file that -o names, in every
// format; and the page's data, which is the JSON report.

#include "TreeTesting.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

const std::vector<File> ONE_FILE = {{"a.c", C_LINE}};
// The assembler row is expected though the tree has no such file: the totals show both syntaxes
// even at zero.
const std::string ONE_FILE_TABLE = TEXT_HEADER +
                                   "    1        1          0      0        1     0         0  "
                                   "C family\n"
                                   "    0        0          0      0        0     0         0  "
                                   "assembler\n"
                                   "    1        1          0      0        1     0         0  "
                                   "total\n";
// The files are listed without --by-file, and "folders" is absent because --by-dir is not given.
const std::string ONE_FILE_JSON =
    "{\"files\":[\n"
    "{\"path\":\"a.c\",\"syntax\":\"c\",\"checked\":1,\"commented\":0,\"empty\":0,\"program\":1,"
    "\"none\":0,\"messages\":0}\n],\n"
    "\"totals\":{\"c\":{\"files\":1,\"checked\":1,\"commented\":0,\"empty\":0,\"program\":1,"
    "\"none\":0,\"messages\":0},\"asm\":{\"files\":0,\"checked\":0,\"commented\":0,\"empty\":0,"
    "\"program\":0,\"none\":0,\"messages\":0}},\n"
    "\"total\":{\"files\":1,\"checked\":1,\"commented\":0,\"empty\":0,\"program\":1,\"none\":0,"
    "\"messages\":0}}\n";

// The option is given in its three forms: a separate word, a long name with "=", and a value
// joined to -o. The 4000 bytes already in report.json are longer than the new report, so a file
// that was not cut to length would show a tail of x after it.
TEST(TreeOutput, TheFileOfOutputTakesTheReportInEveryFormat) {
    checkTreeCases({
        {.name = "text",
         .args = {"-o", "report.txt", "a.c"},
         .files = ONE_FILE,
         .logs = {{"report.txt", ONE_FILE_TABLE}}},
        {.name = "csv, the long option",
         .args = {"--format=csv", "--output=report.csv", "a.c"},
         .files = ONE_FILE,
         .logs = {{"report.csv", CSV_HEADER + oneLineRow("a.c", "c")}}},
        {.name = "json, over a longer file that was there",
         .args = {"--format=json", "-o", "report.json", "a.c"},
         .files = ONE_FILE,
         .earlierLogs = {{"report.json", std::string(4000, 'x')}},
         .logs = {{"report.json", ONE_FILE_JSON}}},
        {.name = "the file in a folder beside the tree",
         .args = {"-oout/report.txt", "a.c"},
         .files = ONE_FILE,
         .folders = {"out"},
         .logs = {{"out/report.txt", ONE_FILE_TABLE}}},
    });
}

// The arguments also name nonexistent.c, yet the expected error speaks of the report's file alone:
// it is opened before any path is looked at. A file that cannot be opened gives status 1, an empty
// name is a usage error and gives 2.
TEST(TreeOutput, AFileThatCannotBeMadeIsSaidBeforeMeasuring) {
    checkTreeCases({
        {.name = "no such folder",
         .args = {"-o", "missing/report.txt", "a.c", "nonexistent.c"},
         .files = ONE_FILE,
         .err = "zemlo-tree: missing/report.txt: No such file or directory\n",
         .status = 1},
        {.name = "an empty name",
         .args = {"--output=", "a.c"},
         .files = ONE_FILE,
         .err = "zemlo-tree: --output: the file needs a name\n"
                "Try 'zemlo-tree --help' for more information.\n",
         .status = 2},
    });
    if (testingWindowsBuild())
        return; // Windows names a folder opened for writing a denied access
    // Cases that should run on Windows too belong above the return.
    checkTreeCases({{.name = "a folder",
                     .args = {"-o", "out", "a.c"},
                     .files = ONE_FILE,
                     .folders = {"out"},
                     .err = "zemlo-tree: out: Is a directory\n",
                     .status = 1}});
}

// Gives what lies between the first start and the next end after it: for "<p>hi</p>" the end is
// found at 5, and 5 - 0 - 3 leaves the two characters "hi".
std::string between(const std::string& text, std::string_view start, std::string_view end) {
    const std::size_t from = text.find(start);
    // The text returned for a missing start names it, so that the failed comparison shows which
    // mark the page lacks.
    if (from == std::string::npos)
        return "(no " + std::string(start) + ")";
    // If the end is missing, the count stays larger than what is left, and substr gives the rest
    // of the text.
    const std::size_t to = text.find(end, from + start.size());
    return text.substr(from + start.size(), to - from - start.size());
}

// Undoes the escaping of "<" in the page's data, so that it can be compared with the plain JSON
// report.
std::string withLessThanSigns(std::string_view text) {
    constexpr std::string_view ESCAPED = "\\u003c";
    std::string replaced;
    for (std::size_t at; (at = text.find(ESCAPED)) != std::string_view::npos;) {
        replaced += text.substr(0, at);
        replaced += '<';
        // Moves past the escape, so each search starts in text not yet copied; what remains after
        // the last one is added below the loop.
        text.remove_prefix(at + ESCAPED.size());
    }
    replaced += text;
    return replaced;
}

// A run with a fixed date, as a reproducible build would make it.
RunResult runWithFixedDate(const CaseFolder& folder, std::vector<std::string> args) {
    // The variable is in seconds since 1970, here 2026-12-25 18:34 UTC. Without it, two runs in
    // different minutes could give pages that differ in their date.
    StartedRun run = startZemlo({.args = std::move(args),
                                 .workDir = folder.path(),
                                 .environment = {"SOURCE_DATE_EPOCH=1798223640"},
                                 .program = TREE_BINARY});
    return finishZemlo(run);
}

TEST(TreeOutput, ThePageHoldsTheJsonReportAndIsTheSameInItsFile) {
    CaseFolder folder;
    // Windows names hold no "<" or ">"; there the name shows the escaping of "&" and quotes.
    folder.write(testingWindowsBuild() ? "src/&amp;'q'.c" : "src/</script><b>&amp;.c",
                 "// a\nint x;\n\n");
    folder.write("src/boot.asm", "; start\nmov ax,1\n");
    const RunResult json = runWithFixedDate(folder, {"--format=json", "-p", "src"});
    const RunResult page = runWithFixedDate(folder, {"--format=html", "-p", "src"});
    // The page is written beside src, the only path measured, so it cannot count in a report.
    const RunResult written =
        runWithFixedDate(folder, {"--format=html", "-p", "-opage.html", "src"});
    EXPECT_EQ(page.status, 0);
    EXPECT_EQ(page.err, "");
    EXPECT_EQ(written.out, "");
    expectBytes("the page's file", folder.read("page.html").value_or(""), page.out);
    // The data is cut at the first closing tag. Where the file's name holds that tag itself, an
    // unescaped one would end the data early and fail the comparison below.
    const std::string data =
        between(page.out, "<script type=\"application/json\" id=\"report-data\">", "</script>");
    expectBytes("the page's data", withLessThanSigns(data), json.out);
    EXPECT_EQ(between(page.out, "<p class=\"measured\">", "</p>"),
              "Measured 2026-12-25 18:34 UTC by zemlo-tree 1.0, priced at 10 cents a program "
              "line.");
    // The name's own tag must not appear raw anywhere in the page, neither in the data nor in what
    // is shown.
    EXPECT_EQ(page.out.find("<b>"), std::string::npos);
}

} // namespace
} // namespace zemlo::e2e
