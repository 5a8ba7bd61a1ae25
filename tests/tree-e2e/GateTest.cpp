// zemlo-tree --require: the report as usual, each condition that does not hold said on
// standard error with the figure found, and exit status 3; a malformed condition is a usage
// error.

#include "TreeTesting.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// 10 lines, 4 of them commented (40%); the assembler one holds a message.
const std::vector<File> GATE_TREE = {
    {"a.c", "// one\n// two\nint x;\nint y;\n\n"},
    {"b.asm", "; one\n; two\nmov ax,1\n  comment ~\n  comment !\n"},
};
// The columns run files, checked, commented, empty, program, none and messages. In each row the
// four kinds of line add up to checked, as in 5 = 2 + 1 + 2 + 0 for a.c, and the last row is the
// sum of the two above it. The conditions below are judged on these figures, so a change to
// GATE_TREE means working out this table, the conditions and the JSON further down again.
const std::string REPORT = TEXT_HEADER +
                           "    1        5          2      1        2     0         0  C family\n"
                           "    1        5          4      0        1     0         1  assembler\n"
                           "    2       10          6      1        3     0         1  total\n";

// The cases also fix which exit status wins. An unmet condition gives 3 and leaves the report
// whole. A path that cannot be read gives 1 even when a condition fails as well, though both are
// said, the path first. A condition that cannot be parsed gives 2, and those cases name no output.
TEST(TreeGate, ConditionsThatHoldAndThatDoNot) {
    // Follows the message of a usage error. An unmet condition is an outcome and not a misuse, so
    // its message goes without this line.
    const std::string tryHelp = "Try 'zemlo-tree --help' for more information.\n";
    // Shares are taken of the checked lines: 6 of 10 is 60%, which just meets >=60%, c has 2 of 5,
    // and asm has 4 of 5, said as 80.00%. A tree with no lines has a share of 0.00% and so fails
    // >=15%. At -p500 three lines cost 15, that is 5 a line. Beside the missing path, files is 1,
    // since what could not be read is not counted.
    checkTreeCases({
        {.name = "all hold",
         .args = {"--require=commented>=60%", "--require", "c.commented==40%",
                  "--require=asm.messages!=0", "--require=program<4", "--require=files<=2"},
         .files = GATE_TREE,
         .out = REPORT},
        {.name = "one of several fails: the report whole, status 3",
         .args = {"--require=commented>=15%", "--require=messages==0", "--require=empty>0"},
         .files = GATE_TREE,
         .out = REPORT,
         .err = "zemlo-tree: --require=messages==0 not met: 1\n",
         .status = 3,
         .merged = "zemlo-tree: --require=messages==0 not met: 1\n" + REPORT},
        {.name = "each that fails, in order",
         .args = {"--require=asm.commented<50%", "--require=c.program>2", "--require=checked!=10"},
         .files = GATE_TREE,
         .out = REPORT,
         .err = "zemlo-tree: --require=asm.commented<50% not met: 80.00%\n"
                "zemlo-tree: --require=c.program>2 not met: 2\n"
                "zemlo-tree: --require=checked!=10 not met: 10\n",
         .status = 3},
        {.name = "a share of a tree with no lines",
         .args = {"--require=commented>=15%", "--format=csv"},
         .folders = {"empty"},
         .out = CSV_HEADER,
         .err = "zemlo-tree: --require=commented>=15% not met: 0.00%\n",
         .status = 3},
        {.name = "the price, at the rate of -p",
         .args = {"-p500", "--require=price<=10", "--format=csv"},
         .files = {{"p.c", repeat(C_LINE, 3)}},
         .out = "path,syntax,checked,commented,empty,program,none,messages,price\r\n"
                "p.c,c,3,0,0,3,0,0,15\r\n",
         .err = "zemlo-tree: --require=price<=10 not met: 15\n",
         .status = 3},
        {.name = "a path that could not be read is the greater failure",
         .args = {"--require=files==9", "--format=csv", "missing", "a.c"},
         .files = GATE_TREE,
         .out = CSV_HEADER + "a.c,c,5,2,1,2,0,0\r\n",
         .err = "zemlo-tree: missing: No such file or directory\n"
                "zemlo-tree: --require=files==9 not met: 1\n",
         .status = 1},
        {.name = "a malformed condition",
         .args = {"--require=commented=>15%"},
         .files = GATE_TREE,
         .err = "zemlo-tree: --require=commented=>15%: expected a count, a comparison and a "
                "number, such as commented>=15%\n" +
                tryHelp,
         .status = 2},
        {.name = "a count that is none",
         .args = {"--require=lines>5"},
         .err = "zemlo-tree: --require=lines>5: the counts are files, checked, commented, "
                "empty, program, none, messages and price\n" +
                tryHelp,
         .status = 2},
    });
}

// The JSON carries the conditions in a checks array after total, the met ones along with the
// unmet, whereas standard error names the unmet one alone. The document is complete even when the
// status is 3.
TEST(TreeGate, JsonHoldsTheChecks) {
    // Here commented is 6 of 10 lines and so 60.00, c.empty is 1 and equals its bound, and
    // asm.checked is 5, which is not below 5. A share is written as a number with two decimals and
    // no percent sign, a count as a whole number.
    checkTreeCases({{.name = "each condition with its figure and outcome",
                     .args = {"--format=json", "--require=commented>=50%", "--require=c.empty==1",
                              "--require=asm.checked<5"},
                     .files = GATE_TREE,
                     .out = "{\"files\":[\n"
                            "{\"path\":\"a.c\",\"syntax\":\"c\",\"checked\":5,\"commented\":2,"
                            "\"empty\":1,\"program\":2,\"none\":0,\"messages\":0},\n"
                            "{\"path\":\"b.asm\",\"syntax\":\"asm\",\"checked\":5,\"commented\":4,"
                            "\"empty\":0,\"program\":1,\"none\":0,\"messages\":1}\n],\n"
                            "\"totals\":{\"c\":{\"files\":1,\"checked\":5,\"commented\":2,"
                            "\"empty\":1,\"program\":2,\"none\":0,\"messages\":0},\"asm\":{"
                            "\"files\":1,\"checked\":5,\"commented\":4,\"empty\":0,\"program\":1,"
                            "\"none\":0,\"messages\":1}},\n"
                            "\"total\":{\"files\":2,\"checked\":10,\"commented\":6,\"empty\":1,"
                            "\"program\":3,\"none\":0,\"messages\":1},\n"
                            "\"checks\":[{\"condition\":\"commented>=50%\",\"figure\":60.00,"
                            "\"met\":true},{\"condition\":\"c.empty==1\",\"figure\":1,"
                            "\"met\":true},{\"condition\":\"asm.checked<5\",\"figure\":5,"
                            "\"met\":false}]}\n",
                     .err = "zemlo-tree: --require=asm.checked<5 not met: 5\n",
                     .status = 3}});
}

} // namespace
} // namespace zemlo::e2e
