// zemlo-tree --sort and --top: the file and folder rows biggest first by a count, ties by
// name, in every format; and --format=markdown, whose tables keep GitHub's table grammar.

#include "TreeTesting.h"

#include <gtest/gtest.h>
#include <sstream>

namespace zemlo::e2e {
namespace {

// Program lines: b.c 3, a.c 3 (a tie), c.asm 5, d/e.c 1, d/f.c 1; d holds 2 in all.
const std::vector<File> ORDER_TREE = {
    {"b.c", repeat(C_LINE, 3)}, {"a.c", repeat(C_LINE, 3)},   {"c.asm", repeat(ASM_LINE, 5)},
    {"d/e.c", C_LINE},          {"d/f.c", "// x\n" + C_LINE}, {"g/h.h", repeat(C_LINE, 4)},
};

// Builds one expected row of the text table, each number right-aligned in its column. The empty,
// none and messages columns are fixed zeros, so a tree with blank lines or messages needs its rows
// written another way. For example, textRow(1, 5, 0, 5, "c.asm") reads as 1 file, 5 checked, 0
// commented, 0 empty, 5 program, 0 none, 0 messages.
std::string textRow(int files, int checked, int commented, int program, const std::string& name) {
    std::ostringstream row;
    // The stream drops its width after each value written, so it is set again before every padded
    // number, and the separators stay unpadded.
    row.width(5);
    row << files << "  ";
    row.width(7);
    row << checked << "  ";
    row.width(9);
    // The literal holds the whole empty column: two blanks of separator, a zero right-aligned in
    // five places, then the two blanks before program.
    row << commented << "      0  ";
    row.width(7);
    row << program << "     0         0  " << name << "\n";
    return row.str();
}

// The sums over all of ORDER_TREE, whatever --top leaves out: the C files check 3 + 3 + 1 + 2 + 4
// = 13 lines, of which the one comment in d/f.c leaves 12 of program. With the 5 of c.asm that
// makes 18 and 17.
const std::string TOTALS = textRow(5, 13, 1, 12, "C family") + textRow(1, 5, 0, 5, "assembler") +
                           textRow(6, 18, 1, 17, "total");

// Each case sorts the same tree by another key, so the expected rows differ only by order, cut and
// format. The last two cases are mistakes in the command line, which end with status 2 and a hint
// at --help.
TEST(TreeOrder, BiggestFirstTiesByNameInEveryFormat) {
    // With --by-dir, --top cuts the list of each folder by itself: the top folder's files all
    // count 1, so the names decide and c.asm drops out, while d (2 files) comes before g (1). In
    // the JSON case every empty count is 0, so a.c and d win by name alone, and "." stays beside d
    // under --top=1. In the CSV case d/f.c has the only comment, and a.c is the first by name of
    // the five files tied at 0.
    checkTreeCases({
        {.name = "files by program lines, the tie by name",
         .args = {"--by-file", "--sort=program"},
         .files = ORDER_TREE,
         .out = TEXT_HEADER + textRow(1, 5, 0, 5, "c.asm") + textRow(1, 4, 0, 4, "g/h.h") +
                textRow(1, 3, 0, 3, "a.c") + textRow(1, 3, 0, 3, "b.c") +
                textRow(1, 1, 0, 1, "d/e.c") + textRow(1, 2, 1, 1, "d/f.c") + TOTALS},
        {.name = "the first three, the totals of all",
         .args = {"--by-file", "--sort=checked", "--top=3"},
         .files = ORDER_TREE,
         .out = TEXT_HEADER + textRow(1, 5, 0, 5, "c.asm") + textRow(1, 4, 0, 4, "g/h.h") +
                textRow(1, 3, 0, 3, "a.c") + TOTALS},
        {.name = "folders and their files, each list cut",
         .args = {"--by-dir", "--by-file", "--sort=files", "--top=2"},
         .files = ORDER_TREE,
         .out = TEXT_HEADER + textRow(6, 18, 1, 17, ".") + textRow(1, 3, 0, 3, "  a.c") +
                textRow(1, 3, 0, 3, "  b.c") + textRow(2, 3, 1, 2, "  d") +
                textRow(1, 1, 0, 1, "    d/e.c") + textRow(1, 2, 1, 1, "    d/f.c") +
                textRow(1, 4, 0, 4, "  g") + textRow(1, 4, 0, 4, "    g/h.h") + TOTALS},
        {.name = "csv",
         .args = {"--format=csv", "--sort=commented", "--top=2"},
         .files = ORDER_TREE,
         .out = CSV_HEADER + "d/f.c,c,2,1,0,1,0,0\r\n" + "a.c,c,3,0,0,3,0,0\r\n"},
        {.name = "json",
         .args = {"--format=json", "--sort=empty", "--top=1", "--by-dir", "--by-file"},
         .files = ORDER_TREE,
         .out = "{\"files\":[\n"
                "{\"path\":\"a.c\",\"syntax\":\"c\",\"checked\":3,\"commented\":0,\"empty\":0,"
                "\"program\":3,\"none\":0,\"messages\":0}\n],\n\"folders\":[\n"
                "{\"path\":\".\",\"depth\":0,\"totals\":{\"c\":{\"files\":5,\"checked\":13,"
                "\"commented\":1,\"empty\":0,\"program\":12,\"none\":0,\"messages\":0},\"asm\":{"
                "\"files\":1,\"checked\":5,\"commented\":0,\"empty\":0,\"program\":5,\"none\":0,"
                "\"messages\":0}},\"total\":{\"files\":6,\"checked\":18,\"commented\":1,"
                "\"empty\":0,\"program\":17,\"none\":0,\"messages\":0},\"files\":[\"a.c\"]},\n"
                "{\"path\":\"d\",\"depth\":1,\"totals\":{\"c\":{\"files\":2,\"checked\":3,"
                "\"commented\":1,\"empty\":0,\"program\":2,\"none\":0,\"messages\":0},\"asm\":{"
                "\"files\":0,\"checked\":0,\"commented\":0,\"empty\":0,\"program\":0,\"none\":0,"
                "\"messages\":0}},\"total\":{\"files\":2,\"checked\":3,\"commented\":1,"
                "\"empty\":0,\"program\":2,\"none\":0,\"messages\":0},\"files\":[\"d/e.c\"]}\n],\n"
                "\"totals\":{\"c\":{\"files\":5,\"checked\":13,\"commented\":1,\"empty\":0,"
                "\"program\":12,\"none\":0,\"messages\":0},\"asm\":{\"files\":1,\"checked\":5,"
                "\"commented\":0,\"empty\":0,\"program\":5,\"none\":0,\"messages\":0}},\n"
                "\"total\":{\"files\":6,\"checked\":18,\"commented\":1,\"empty\":0,\"program\":17,"
                "\"none\":0,\"messages\":0}}\n"},
        {.name = "markdown",
         .args = {"--format=markdown", "--by-file", "--sort=program", "--top=2"},
         .files = ORDER_TREE,
         .out = "| files | checked | commented | empty | program | none | messages | name |\n"
                "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | :--- |\n"
                "| 1 | 5 | 0 | 0 | 5 | 0 | 0 | c.asm |\n"
                "| 1 | 4 | 0 | 0 | 4 | 0 | 0 | g/h.h |\n"
                "| 5 | 13 | 1 | 0 | 12 | 0 | 0 | C family |\n"
                "| 1 | 5 | 0 | 0 | 5 | 0 | 0 | assembler |\n"
                "| 6 | 18 | 1 | 0 | 17 | 0 | 0 | total |\n"},
        {.name = "a key that is none",
         .args = {"--sort=size"},
         .err = "zemlo-tree: --sort=size: the key must be name, files, checked, commented, "
                "empty, program, none, messages or price\n"
                "Try 'zemlo-tree --help' for more information.\n",
         .status = 2},
        {.name = "no rows at all",
         .args = {"--top=0"},
         .err = "zemlo-tree: --top=0: the number of rows must be 1 or more\n"
                "Try 'zemlo-tree --help' for more information.\n",
         .status = 2},
    });
}

// Every line of a GitHub table: as many cells as the header, each between unescaped "|".
std::size_t cellsOf(const std::string& line) {
    // Counts the bars that separate cells, leaving out those that belong to a name.
    std::size_t bars = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A backslash takes the next character with it, so an escaped bar is not counted, and a
        // bar after an escaped backslash is. The line "| 1 | a\|b |" has three bars that count,
        // hence two cells.
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '|')
            ++bars;
    }
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value; the count is still returned after a failure.
    EXPECT_TRUE(line.starts_with("| ") && line.ends_with(" |")) << line;
    // A row of n cells has n + 1 bars. With no bar at all the unsigned result wraps to a huge
    // number, but then the check above has already failed.
    return bars - 1;
}

// Exact tables come first, for the escaping and the indentation; then the shape alone is checked
// over several sets of options.
TEST(TreeMarkdown, TablesOfGitHubsGrammar) {
    // Each folder level adds one &emsp; before the name, and a folder's own files come before its
    // subfolders. At 25 cents a line the two program lines cost 50 cents, which the total still
    // shows as $0.
    checkTreeCases({{.name = "header, alignments, rows; names escaped, folders indented",
                     .args = {"--format=markdown", "--by-dir", "--by-file", "-p25"},
                     .files = {{"a_b/x[y].c", C_LINE}, {"q`t&~.asm", ASM_LINE}},
                     .out = "| files | checked | commented | empty | program | none | messages "
                            "| price | name |\n"
                            "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | :--- |\n"
                            "| 2 | 2 | 0 | 0 | 2 | 0 | 0 | $0 | . |\n"
                            "| 1 | 1 | 0 | 0 | 1 | 0 | 0 | $0 | &emsp;q\\`t\\&\\~.asm |\n"
                            "| 1 | 1 | 0 | 0 | 1 | 0 | 0 | $0 | &emsp;a\\_b |\n"
                            "| 1 | 1 | 0 | 0 | 1 | 0 | 0 | $0 | &emsp;&emsp;a\\_b/x\\[y\\].c |\n"
                            "| 1 | 1 | 0 | 0 | 1 | 0 | 0 | $0 | C family |\n"
                            "| 1 | 1 | 0 | 0 | 1 | 0 | 0 | $0 | assembler |\n"
                            "| 2 | 2 | 0 | 0 | 2 | 0 | 0 | $0 | total |\n"}});
    // An unescaped bar in this name would split its cell in two and shift the row, so the case
    // matters most for the table's grammar; it runs where such a file can be made.
    if (!testingWindowsBuild()) {
        checkTreeCases({{.name = "bars, stars and angle brackets, which Windows refuses in names",
                         .args = {"--format=markdown", "--by-file"},
                         .files = {{"a|*b*<c>.c", C_LINE}},
                         .out = "| files | checked | commented | empty | program | none | "
                                "messages | name |\n"
                                "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | :--- |\n"
                                "| 1 | 1 | 0 | 0 | 1 | 0 | 0 | a\\|\\*b\\*\\<c\\>.c |\n"
                                "| 1 | 1 | 0 | 0 | 1 | 0 | 0 | C family |\n"
                                "| 0 | 0 | 0 | 0 | 0 | 0 | 0 | assembler |\n"
                                "| 1 | 1 | 0 | 0 | 1 | 0 | 0 | total |\n"}});
    }
    CaseFolder folder;
    folder.write("src/x_y.c", C_LINE);
    folder.write("lib/z.asm", ASM_LINE);
    // The first list spells out its type so that the loop can deduce the element type; the plain
    // braces after it are then converted to the same. The last set has one column more, the price,
    // so the expected count is taken from each run's own header.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--format=markdown"},
          {"--format=markdown", "--by-file", "--sort=program"},
          {"--format=markdown", "--by-dir", "--by-file", "-p"}}) {
        const RunResult run = runProgram(TREE_BINARY, args, folder.path());
        std::istringstream lines(run.out);
        std::string header;
        std::getline(lines, header);
        // A run that prints nothing leaves the header empty and fails here, in the check of
        // cellsOf.
        const std::size_t columns = cellsOf(header);
        std::string alignments;
        std::getline(lines, alignments);
        // GitHub takes the lines for a table only if the header and the alignment row have equally
        // many cells.
        EXPECT_EQ(cellsOf(alignments), columns);
        // Reads to the end of the output, so a blank line or a remark after the table would fail
        // too.
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(cellsOf(line), columns) << line;
    }
}

} // namespace
} // namespace zemlo::e2e
