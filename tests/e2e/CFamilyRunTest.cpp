// Measuring C-family sources through the built tool: line classes, block comments and the
// "$$$" "@@@" lines written when a block comment ends.

#include "Harness.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// Runs the built tool on one source named src.c and compares its console text and log with what is
// expected. The tests list cases built by measured, which turns a source, the text expected
// between banner and summary, and four counts into a Case; checkAll hands them to checkCase one by
// one. The counts stand in the order commented, empty, program, checked. The first three may add
// up to less than the fourth, because some lines are checked without getting a class.
const std::string BLOCK_END = crlf("$$$\n@@@\n");

// The console summary and the log entry come from the same counts, so one set of numbers is
// checked in both places. The console argument holds only what is written between the banner and
// the summary.
Case measured(std::string name, std::string source, std::string console, Counts counts,
              std::vector<std::string> options = {}) {
    // The file name goes last, so the option -c gives the command line -c src.c.
    options.push_back("src.c");
    return Case{.name = std::move(name),
                .args = std::move(options),
                .files = {{"src.c", std::move(source)}},
                .out = BANNER + console + consoleSummary(counts),
                .logs = {{"src.log", logEntry("src.c", counts)}}};
}

void checkAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        checkCase(c);
    }
}

const std::string CODE_BLANKS_AND_LINE_COMMENTS = "#include <stdio.h>\n"
                                                  "\n"
                                                  "// line comment\n"
                                                  "int x; // trailing\n"
                                                  "   \n"
                                                  "\t\n"
                                                  "//*\n"
                                                  "/ 2;\n"
                                                  "*/\n"
                                                  "/\n";

const std::string ONE_BLOCK = "/* block\n"
                              "\n"
                              "   text\n"
                              "/* no nesting\n"
                              "// not a line comment here\n"
                              "end */\n"
                              "int y;\n"
                              "d */\n";

const std::string BLOCK_OPENED_AND_CLOSED_ON_ONE_LINE = "/* header */\n"
                                                        "int main()\n"
                                                        "{ return 0; /* done */ }\n"
                                                        "}\n";

const std::string CLOSING_PASSED_OVER = "/**\n"
                                        " * text\n"
                                        " **/\n"
                                        "int z;\n"
                                        "***/\n"
                                        "x = 1; /* start\n"
                                        "   more\n"
                                        "   */\n";

const std::string LINE_COMMENT_AFTER_BLOCK_START = "/* x //y\n"
                                                   "more */\n"
                                                   "/**/\n"
                                                   "int w;\n"
                                                   "*/\n";

const std::string INDENTED_COMMENTS = "    // indented note\n"
                                      "    /* indented block\n"
                                      "       text\n"
                                      "    */\n"
                                      "    /* one line */\n"
                                      "    / 2;\n";

// In the joined source INDENTED_COMMENTS must stay last, because it leaves a block open that would
// swallow whatever followed; the other pieces end outside a block. The totals are the sums of the
// single cases, such as 2 + 6 + 3 + 5 + 4 + 4 = 24 commented lines.
TEST(CFamilyRun, Sequences) {
    checkAll({
        measured("code, blanks and line comments", CODE_BLANKS_AND_LINE_COMMENTS, "",
                 {2, 3, 3, 10}),
        measured("one block comment", ONE_BLOCK, BLOCK_END, {6, 0, 2, 8}),
        measured("a block opened and closed on one line stays open",
                 BLOCK_OPENED_AND_CLOSED_ON_ONE_LINE, BLOCK_END, {3, 0, 1, 4}),
        measured("an even run of stars is passed over, a comment after code is code",
                 CLOSING_PASSED_OVER, BLOCK_END, {5, 0, 3, 8}),
        measured("// on a line that begins with /*, and an empty block comment",
                 LINE_COMMENT_AFTER_BLOCK_START, BLOCK_END, {4, 0, 1, 5}),
        measured("indented comments", INDENTED_COMMENTS, BLOCK_END, {4, 0, 0, 6}),
        measured("all of them in one file",
                 CODE_BLANKS_AND_LINE_COMMENTS + ONE_BLOCK + BLOCK_OPENED_AND_CLOSED_ON_ONE_LINE +
                     CLOSING_PASSED_OVER + LINE_COMMENT_AFTER_BLOCK_START + INDENTED_COMMENTS,
                 repeat(BLOCK_END, 5), {24, 3, 10, 41}),
    });
}

TEST(CFamilyRun, BlockComments) {
    checkAll({
        measured("an open block at the end of the input draws no message", "/* open\nint x;\n", "",
                 {2, 0, 0, 2}),
        measured("four stars before the slash do not close, three do", "/*\n****/\n **/\n***/\n",
                 BLOCK_END, {4, 0, 0, 4}),
        measured("a block ends at its first */, however many /* came before",
                 "/* a\n/* b\n/* c\nd */\n/* e\n*/\n", BLOCK_END + BLOCK_END, {6, 0, 0, 6}),
        measured("empty and blank lines inside a block are commented", " \t \n/*\n\n\t \n*/\n",
                 BLOCK_END, {4, 1, 0, 5}),
        measured("*/ outside a block is code", "*/\nd */\n", "", {0, 0, 2, 2}),
        measured("an indented slash with a star anywhere after it opens a block",
                 "    /x*y\ncode\n*/\n", BLOCK_END, {2, 0, 0, 3}),
        measured("a tab-indented block opens without a class", "\t/*\n\tx\n\t*/\n", BLOCK_END,
                 {2, 0, 0, 3}),
    });
}

TEST(CFamilyRun, LineCommentsAndCode) {
    checkAll({
        measured("a tab before // is an indented line comment", "\t// note\n", "", {1, 0, 0, 1}),
        measured("an indented slash with nothing after it has no class", "  /\n  / x\n", "",
                 {0, 0, 0, 2}),
        measured("a form feed alone is code", "\f\n", "", {0, 0, 1, 1}),
        measured("code with a comment after it is code", "int x; // y\nint z; /* w */\n", "",
                 {0, 0, 2, 2}),
        // 0xAF and 0xAA would be "/" and "*" with their top bit lost.
        measured("bytes above 0x7F are ordinary characters", "\xAF\xAF\n\xAF\xAA\n\xC3\xA4;\n", "",
                 {0, 0, 3, 3}),
    });
}

// Options are handled before the source is read, so the c follows the banner directly. In the -a
// case ; x stays a program line, which shows that src.c is still read with the C syntax.
TEST(CFamilyRun, OptionLetterStandsBeforeTheFirstTrace) {
    checkAll({
        measured("-c before a block end", "/*\n*/\n", "c" + BLOCK_END, {2, 0, 0, 2}, {"-c"}),
        measured("-a does not override the extension", "; x\n/*\n*/\n", BLOCK_END, {2, 0, 1, 3},
                 {"-a"}),
    });
}

} // namespace
} // namespace zemlo::e2e
