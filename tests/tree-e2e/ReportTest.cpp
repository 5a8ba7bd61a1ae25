// zemlo-tree's reports on standard output: the table, CSV, JSON and prices.

#include "TreeTesting.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// Three lines of each class between them, and an assembler message.
const std::vector<File> SMALL_TREE = {
    {"src/prog.c", "// one\n\nint main() { return 0; }\n/* two */\n"},
    {"src/prog.h", "int main();\r\n"},
    {"boot.asm", "; start\n\nmov ax,1\n  comment ~\n  comment !\n~\n"},
};

// Expected rows are written out in full here, since these trees have empty lines and a message.
TEST(TreeReport, TheTableTotalsEachSyntax) {
    // The C files give 4 + 1 lines, and the line ending in CR LF counts as one. In boot.asm the
    // block from "comment ~" to the closing "~" is three commented lines, which with "; start"
    // makes 4. Files come out by name, boot.asm first, not in the order of SMALL_TREE. Three
    // program lines at the default 10 cents are 30 cents, shown as $0. A tree with no files still
    // gets its three rows of zeros.
    checkTreeCases({
        {.name = "totals",
         .files = SMALL_TREE,
         .out = TEXT_HEADER +
                "    2        5          2      1        2     0         0  C family\n"
                "    1        6          4      1        1     0         1  assembler\n"
                "    3       11          6      2        3     0         1  total\n"},
        {.name = "by file, with the default rate",
         .args = {"--by-file", "-p"},
         .files = SMALL_TREE,
         .out = "files  checked  commented  empty  program  none  messages  price  name\n"
                "    1        6          4      1        1     0         1     $0  boot.asm\n"
                "    1        4          2      1        1     0         0     $0  src/prog.c\n"
                "    1        1          0      0        1     0         0     $0  src/prog.h\n"
                "    2        5          2      1        2     0         0     $0  C family\n"
                "    1        6          4      1        1     0         1     $0  assembler\n"
                "    3       11          6      2        3     0         1     $0  total\n"},
        {.name = "an empty tree",
         .folders = {"empty"},
         .out = TEXT_HEADER +
                "    0        0          0      0        0     0         0  C family\n"
                "    0        0          0      0        0     0         0  assembler\n"
                "    0        0          0      0        0     0         0  total\n"},
    });
}

// The rate is in cents for each program line, and the price is shown in dollars: 400 lines at 5
// cents are 2000 cents, or 20.
TEST(TreeReport, PricesAtTheRateGivenAsZemloReadsIt) {
    // 400 program lines: $40 at 10 cents, $3996 at 999.
    const std::vector<File> files = {{"p.c", repeat("x;\n", 400)}, {"q.asm", ""}};
    // Shared by the hexadecimal and the decimal case, which must agree: 3E7h is 3 * 256 + 14 * 16
    // + 7 = 999. The empty q.asm keeps its row, with a price of 0.
    const std::string rows999 = "p.c,c,400,0,0,400,0,0,3996\r\nq.asm,asm,0,0,0,0,0,0,0\r\n";
    // With a rate the CSV gains a last column, so CSV_HEADER does not fit here.
    const std::string header =
        "path,syntax,checked,commented,empty,program,none,messages,price\r\n";
    // The binary 101b is 5. The value of -p must be joined to it: in "-p p.c" the second word is
    // the path to measure, so q.asm has no row and the rate stays 10, which makes 40. JSON puts a
    // price in each set of counts and the rate itself, in cents, once at the end; 400 lines at 25
    // cents are 100 dollars.
    checkTreeCases({
        {.name = "hexadecimal",
         .args = {"--format=csv", "-p3E7h"},
         .files = files,
         .out = header + rows999},
        {.name = "long option",
         .args = {"--format=csv", "--price=999"},
         .files = files,
         .out = header + rows999},
        {.name = "binary",
         .args = {"--format=csv", "-p101b", "p.c"},
         .files = files,
         .out = header + "p.c,c,400,0,0,400,0,0,20\r\n"},
        {.name = "a separate word is a path, and the default rate holds",
         .args = {"--format=csv", "-p", "p.c"},
         .files = files,
         .out = header + "p.c,c,400,0,0,400,0,0,40\r\n"},
        {.name = "in JSON",
         .args = {"--format=json", "--price=25", "p.c"},
         .files = files,
         .out = "{\"files\":[\n"
                "{\"path\":\"p.c\",\"syntax\":\"c\",\"checked\":400,\"commented\":0,\"empty\":0,"
                "\"program\":400,\"none\":0,\"messages\":0,\"price\":100}\n],\n"
                "\"totals\":{\"c\":{\"files\":1,\"checked\":400,\"commented\":0,\"empty\":0,"
                "\"program\":400,\"none\":0,\"messages\":0,\"price\":100},\"asm\":{\"files\":0,"
                "\"checked\":0,\"commented\":0,\"empty\":0,\"program\":0,\"none\":0,"
                "\"messages\":0,\"price\":0}},\n"
                "\"total\":{\"files\":1,\"checked\":400,\"commented\":0,\"empty\":0,"
                "\"program\":400,\"none\":0,\"messages\":0,\"price\":100},\n\"rate\":25}\n"},
    });
}

// Each format treats the same names by its own rules, so a change to one kind of escaping should
// show in that format's case alone.
TEST(TreeReport, OddNamesSurviveEveryFormat) {
    // The skip leaves the test before a file is written, and is reported as a skip rather than a
    // pass.
    if (testingWindowsBuild())
        GTEST_SKIP() << "Windows names hold no line break and no byte that is not text";
    // A hexadecimal escape runs on as long as hexadecimal digits follow; the dot after \xff ends
    // it, and a letter from a to f in its place would be read as part of the number.
    const std::vector<File> files = {{"with blank.c", C_LINE},
                                     {"line\nbreak.c", C_LINE},
                                     {"bad\xff.c", C_LINE},
                                     {"comma,\"quote\".c", C_LINE}};
    // The text table turns the line break into "?", so that a row stays on one line, and leaves
    // the byte 0xff as it is. CSV keeps both, but puts a name with a comma, a quote or a line
    // break in quotes and doubles the quotes inside; a blank alone needs none. JSON must be valid
    // UTF-8, so 0xff becomes the replacement character U+FFFD, the bytes EF BF BD, and the line
    // break is escaped. The JSON case names two paths, hence totals of 2 and not 4.
    checkTreeCases({
        {.name = "text",
         .args = {"--by-file"},
         .files = files,
         .out = TEXT_HEADER +
                "    1        1          0      0        1     0         0  bad\xff.c\n"
                "    1        1          0      0        1     0         0  comma,\"quote\".c\n"
                "    1        1          0      0        1     0         0  line?break.c\n"
                "    1        1          0      0        1     0         0  with blank.c\n"
                "    4        4          0      0        4     0         0  C family\n"
                "    0        0          0      0        0     0         0  assembler\n"
                "    4        4          0      0        4     0         0  total\n"},
        {.name = "csv",
         .args = {"--format=csv"},
         .files = files,
         .out = CSV_HEADER + oneLineRow("bad\xff.c", "c") +
                oneLineRow("\"comma,\"\"quote\"\".c\"", "c") +
                oneLineRow("\"line\nbreak.c\"", "c") + oneLineRow("with blank.c", "c")},
        {.name = "json",
         .args = {"--format=json", "bad\xff.c", "line\nbreak.c"},
         .files = files,
         .out = "{\"files\":[\n"
                "{\"path\":\"bad\xef\xbf\xbd.c\",\"syntax\":\"c\",\"checked\":1,\"commented\":0,"
                "\"empty\":0,\"program\":1,\"none\":0,\"messages\":0},\n"
                "{\"path\":\"line\\nbreak.c\",\"syntax\":\"c\",\"checked\":1,\"commented\":0,"
                "\"empty\":0,\"program\":1,\"none\":0,\"messages\":0}\n],\n"
                "\"totals\":{\"c\":{\"files\":2,\"checked\":2,\"commented\":0,\"empty\":0,"
                "\"program\":2,\"none\":0,\"messages\":0},\"asm\":{\"files\":0,\"checked\":0,"
                "\"commented\":0,\"empty\":0,\"program\":0,\"none\":0,\"messages\":0}},\n"
                "\"total\":{\"files\":2,\"checked\":2,\"commented\":0,\"empty\":0,\"program\":2,"
                "\"none\":0,\"messages\":0}}\n"},
    });
}

} // namespace
} // namespace zemlo::e2e
