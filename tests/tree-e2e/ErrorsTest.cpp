// zemlo-tree's failures: paths that cannot be read, usage errors, and a report that cannot
// be written. Whatever can be measured still is.

#include "TreeTesting.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// Runs zemlo-tree on input that fails in some way and checks what it prints, what it says on
// standard error and how it exits. Most tests hand a table of cases to checkTreeCases; the ones
// that must change file modes or reuse a run's output call runProgram themselves. The expected
// results follow one split: a path or an output that fails gives status 1, with whatever else
// could be measured still reported, while a wrong command line gives status 2 and a pointer to
// --help. Where the user's rights decide the outcome, a test probes them first and skips if
// nothing would be denied.
const std::string ONE_C_FILE =
    TEXT_HEADER + "    1        1          0      0        1     0         0  C family\n"
                  "    0        0          0      0        0     0         0  assembler\n"
                  "    1        1          0      0        1     0         0  total\n";
// The table is printed in full even if no file was measured: a run whose only path is missing
// gives these three rows of zeros.
const std::string NOTHING = TEXT_HEADER +
                            "    0        0          0      0        0     0         0  C family\n"
                            "    0        0          0      0        0     0         0  assembler\n"
                            "    0        0          0      0        0     0         0  total\n";
// Ends the message of a usage error. Errors about paths do not carry it.
const std::string TRY_HELP = "Try 'zemlo-tree --help' for more information.\n";

// A missing path costs the run its status of 0 but not its report: a.c is measured and the missing
// ones are named, sorted, so zz comes last though it was given first. An empty file is no failure
// and gets a row of zeros.
TEST(TreeErrors, PathsThatCannotBeReadAreNamedAndTheRestIsMeasured) {
    checkTreeCases({
        {.name = "missing paths, in order of their names",
         .args = {"zz", "a.c", "missing.c", ""},
         .files = {{"a.c", C_LINE}},
         .out = ONE_C_FILE,
         .err = "zemlo-tree: : No such file or directory\n"
                "zemlo-tree: missing.c: No such file or directory\n"
                "zemlo-tree: zz: No such file or directory\n",
         .status = 1},
        {.name = "a file of 0 bytes",
         .args = {"--format=csv"},
         .files = {{"empty.c", ""}, {"empty.asm", ""}},
         .out = CSV_HEADER + "empty.asm,asm,0,0,0,0,0,0\r\nempty.c,c,0,0,0,0,0,0\r\n"},
        {.name = "no standard output file is made and no log written",
         .args = {"-p"},
         .files = {{"a.c", C_LINE}},
         .out = "files  checked  commented  empty  program  none  messages  price  name\n"
                "    1        1          0      0        1     0         0     $0  C family\n"
                "    0        0          0      0        0     0         0     $0  assembler\n"
                "    1        1          0      0        1     0         0     $0  total\n"},
    });
}

// Needs a folder that is closed even to root, which changing a mode cannot give.
TEST(TreeErrors, AFolderThatCannotBeRead) {
    // Root reads any folder whatever its mode, but not a process's map_files in /proc.
    if (testingWindowsBuild())
        GTEST_SKIP() << "a Windows program sees no /proc";
    const std::string procFolder = "/proc/1/map_files";
    std::error_code error;
    // The form with an error_code reports a failure in error instead of throwing. The iterator
    // itself is not used.
    std::filesystem::directory_iterator probe(procFolder, error);
    if (!error)
        GTEST_SKIP() << procFolder << " can be read here";
    // The closed folder is named on the command line here; the next test meets one while walking.
    checkTreeCases({{.name = "named",
                     .args = {"a.c", procFolder},
                     .files = {{"a.c", C_LINE}},
                     .out = ONE_C_FILE,
                     .err = "zemlo-tree: " + procFolder + ": Permission denied\n",
                     .status = 1}});
}

// Builds a tree with one readable file, one closed folder and one closed file. The walk has to go
// on past both, measure ok.c and name each of the other two once; x.c inside the closed folder is
// not mentioned.
TEST(TreeErrors, AFolderAndAFileWithoutReadPermissionWhileWalking) {
    const CaseFolder folder;
    folder.write("tree/ok.c", C_LINE);
    folder.write("tree/closed/x.c", C_LINE);
    folder.write("tree/secret.c", C_LINE);
    namespace fs = std::filesystem;
    // The modes are changed after the files are written, since nothing could be put into the
    // folder afterwards. That is also why this test does not use checkTreeCases.
    fs::permissions(folder.pathOf("tree/closed"), fs::perms::none);
    fs::permissions(folder.pathOf("tree/secret.c"), fs::perms::none);
    std::error_code error;
    fs::directory_iterator probe(folder.pathOf("tree/closed"), error);
    // True for root, who may open a folder of any mode. Nothing would be denied then, so the run
    // is left out.
    const bool readable = !error;
    if (!readable) {
        const RunResult result = runProgram(TREE_BINARY, {"tree"}, folder.path());
        EXPECT_EQ(result.status, 1);
        expectBytes("standard output", result.out, ONE_C_FILE);
        expectBytes("standard error", result.err,
                    "zemlo-tree: tree/closed: Permission denied\n"
                    "zemlo-tree: tree/secret.c: Permission denied\n");
    }
    // Gives the folder its rights back so that x.c can be deleted again. secret.c needs none:
    // deleting a file takes rights on its folder, not on the file.
    fs::permissions(folder.pathOf("tree/closed"), fs::perms::owner_all);
    // Comes last because GTEST_SKIP returns at once; any earlier and the folder would stay closed.
    if (readable)
        GTEST_SKIP() << "this user reads folders whatever their mode";
}

// Each bad option is refused as a whole with status 2, even though a.c is there to be measured.
// 1000 is the first rate beyond the range, and a word in place of a number gets the same message.
// The last case is the counterpart: an argument that begins with a slash is taken as a path, so it
// ends with status 1 and without the hint about --help.
TEST(TreeErrors, UsageErrorsExitWith2) {
    const std::vector<File> files = {{"a.c", C_LINE}};
    checkTreeCases({
        {.name = "an unknown option",
         .args = {"--bogus", "a.c"},
         .files = files,
         .err = "zemlo-tree: The following argument was not expected: --bogus\n" + TRY_HELP,
         .status = 2},
        {.name = "a rate out of range",
         .args = {"-p1000"},
         .files = files,
         .err = "zemlo-tree: --price=1000: the rate must be 1 to 999 cents\n" + TRY_HELP,
         .status = 2},
        {.name = "a rate that is not a number",
         .args = {"--price=ten"},
         .files = files,
         .err = "zemlo-tree: --price=ten: the rate must be 1 to 999 cents\n" + TRY_HELP,
         .status = 2},
        {.name = "a bad --ext",
         .args = {"--ext", "cc"},
         .files = files,
         .err = "zemlo-tree: --ext cc: expected SUFFIX=SYNTAX, such as cc=c\n" + TRY_HELP,
         .status = 2},
        {.name = "a bad format",
         .args = {"--format=xml"},
         .files = files,
         .err = "zemlo-tree: --format xml: the format must be text, markdown, csv, json or html\n" +
                TRY_HELP,
         .status = 2},
        {.name = "no threads",
         .args = {"-j", "0"},
         .files = files,
         .err = "zemlo-tree: --jobs: Value 0 not in range 1 to 1024\n" + TRY_HELP,
         .status = 2},
        {.name = "an absolute path is no option",
         .args = {"/nonexistent-zemlo-tree-path"},
         .out = NOTHING,
         .err = "zemlo-tree: /nonexistent-zemlo-tree-path: No such file or directory\n",
         .status = 1},
    });
}

// Only the first line of the help is fixed here, so its text can change freely. What --help
// printed then serves as the expected output of -h, which keeps the two the same.
TEST(TreeErrors, HelpAndVersion) {
    const RunResult help = runProgram(TREE_BINARY, {"--help"}, ".");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: zemlo-tree [OPTION]... [PATH]...\n")) << help.out;
    EXPECT_EQ(help.err, "");
    checkTreeCases({{.name = "version", .args = {"--version"}, .out = "zemlo-tree 1.0\n"},
                    {.name = "-h", .args = {"-h"}, .out = help.out}});
}

// Two ways for standard output to fail. A reader that has gone away is no error worth a message,
// while a full disk means a lost report, which is said and gives status 1.
TEST(TreeErrors, AReportThatCannotBeWritten) {
    const std::vector<File> files = {{"a.c", C_LINE}};
    checkTreeCases({
        {.name = "a closed pipe ends the run quietly",
         .files = files,
         .wiring = Wiring::StdoutClosedPipe},
        {.name = "a full disk is said",
         .files = files,
         .wiring = Wiring::StdoutFull,
         .err = "zemlo-tree: standard output: No space left on device\n",
         .status = 1},
    });
}

} // namespace
} // namespace zemlo::e2e
