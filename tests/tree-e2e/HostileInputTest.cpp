// What zemlo-tree meets in a tree that someone else is writing, or in a list that names no
// file: FIFOs where files were, names with a NUL byte, and names that would steer a
// terminal. Each is named on standard error, in a form a terminal shows as text, and the
// rest is measured.

#include "TreeTesting.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zemlo::e2e {
namespace {

using namespace std::string_literals;

// Starts with a colon because each expected message is "zemlo-tree: ", the path as shown, then
// this ending.
const std::string NOT_REGULAR = ": not a regular file\n";
const std::string NUL_IN_NAME = ": no file has a name with a NUL byte in it\n";
const std::string ONE_C_ROW = CSV_HEADER + oneLineRow("a.c", "c");
// The counts are one program line and one checked line, so this fits only a case whose a.c holds
// C_LINE and has no earlier log.
const std::string A_LOG = logEntry("a.c", {.commented = 0, .empty = 0, .program = 1, .checked = 1});

// A case whose folder also holds FIFOs, which the harness's rows cannot make.
struct FifoCase {
    // The cases name only the members they need, and the rest keep these defaults. Designated
    // initializers must follow the order of declaration, so moving a member here breaks cases that
    // set it.
    std::string name{};
    std::vector<std::string> args{};
    std::vector<File> files{};
    std::vector<std::string> fifos{};
    std::string input{}; // the file given as standard input, or none
    std::string out{};
    std::string err{};
    int status = 0;
    // Only the logs listed here are compared; an extra log that a run leaves behind goes
    // unnoticed.
    std::vector<ExpectedFile> logs{};
};

// Must return void, since ASSERT_EQ leaves by a plain return. That ends this case alone, and the
// caller goes on to the next.
void checkFifoCase(const FifoCase& c) {
    SCOPED_TRACE("case: " + c.name);
    // A folder for each call: several cases make f.c or f.asm, and mkfifo fails on a name that
    // exists. For the same reason a path cannot be in both files and fifos.
    const CaseFolder folder;
    for (const File& file : c.files)
        folder.write(file.path, file.bytes);
    for (const std::string& fifo : c.fifos)
        ASSERT_EQ(mkfifo(folder.pathOf(fifo).c_str(), 0644), 0) << fifo;
    // A run that waits on a FIFO is stopped by the harness's time limit: a failure.
    const RunResult result =
        runProgram(TREE_BINARY, c.args, folder.path(), Wiring::SeparatePipes, c.input);
    EXPECT_EQ(result.status, c.status);
    expectBytes("standard output", result.out, c.out);
    expectBytes("standard error", result.err, c.err);
    for (const ExpectedFile& log : c.logs) {
        const std::optional<std::string> bytes = folder.read(log.path);
        EXPECT_EQ(bytes, log.bytes) << log.path;
    }
    // Asks for the file's type without opening it, so the check cannot wait for a writer. It fails
    // if the run removed the FIFO or put a regular file in its place.
    for (const std::string& fifo : c.fifos)
        EXPECT_TRUE(std::filesystem::is_fifo(folder.pathOf(fifo))) << fifo << " must stay a FIFO";
}

TEST(TreeHostileInput, WhatIsNotARegularFileWhenOpenedIsNamedAndSkipped) {
    if (testingWindowsBuild())
        GTEST_SKIP() << "a Windows program has no FIFOs in its folders";
    const std::vector<File> files = {{"a.c", C_LINE}};
    // How the path was found decides the outcome. A FIFO named in the arguments or in a list gives
    // a message and status 1, while one met on the walk gives neither. With several threads the
    // messages are still expected in the order f.asm, g.h.
    const std::vector<FifoCase> cases = {
        {.name = "a FIFO named in --files-from",
         .args = {"--format=csv", "--files-from=list"},
         .files = {{"a.c", C_LINE}, {"list", "f.c\na.c\n"}},
         .fifos = {"f.c"},
         .out = ONE_C_ROW,
         .err = "zemlo-tree: f.c" + NOT_REGULAR,
         .status = 1},
        {.name = "a file that became a FIFO before it was opened, on one thread",
         .args = {"--format=csv", "-j", "1", "f.asm", "a.c"},
         .files = files,
         .fifos = {"f.asm"},
         .out = ONE_C_ROW,
         .err = "zemlo-tree: f.asm" + NOT_REGULAR,
         .status = 1},
        {.name = "the same on several threads",
         .args = {"--format=csv", "-j", "4", "a.c", "f.asm", "g.h"},
         .files = files,
         .fifos = {"f.asm", "g.h"},
         .out = ONE_C_ROW,
         .err = "zemlo-tree: f.asm" + NOT_REGULAR + "zemlo-tree: g.h" + NOT_REGULAR,
         .status = 1},
        {.name = "its log is created, as for a file that cannot be read",
         .args = {"--format=csv", "--log", "--files-from=-"},
         .files = {{"a.c", C_LINE}, {"list", "a.c\nf.c\n"}},
         .fifos = {"f.c"},
         .input = "list",
         .out = ONE_C_ROW,
         .err = "zemlo-tree: f.c" + NOT_REGULAR,
         .status = 1,
         .logs = {{"a.log", A_LOG}, {"f.log", ""}}},
        {.name = "a FIFO found while walking is skipped quietly, as are devices",
         .args = {"--format=csv"},
         .files = files,
         .fifos = {"f.c"},
         .out = ONE_C_ROW},
        {.name = "a log that is a FIFO is not written",
         .args = {"--format=csv", "--log", "a.c", "b.c"},
         .files = {{"a.c", C_LINE}, {"b.c", C_LINE}},
         .fifos = {"a.log"},
         .out = ONE_C_ROW + oneLineRow("b.c", "c"),
         .logs = {{"b.log", logEntry("b.c", {.program = 1, .checked = 1})}}},
    };
    for (const FifoCase& c : cases)
        checkFifoCase(c);
}

// Taken as a C string, "Makefile\0.c" would pass for a C source by its suffix and yet open
// Makefile, which exists here, as b.asm does for the second name. The absent logs show that
// neither was measured.
TEST(TreeHostileInput, ANameWithANulByteInAListOfLinesNamesNoFile) {
    // The s suffix on the lists keeps the bytes after the first NUL, where a plain literal would
    // end. With -0 the closing NUL adds no empty third name, so gone.c is the only one reported.
    checkTreeCases({
        {.name = "never opened, never logged, the NUL shown escaped",
         .args = {"--format=csv", "--log", "--files-from=-"},
         .files = {{"Makefile", "all:\n"},
                   {"b.asm", ASM_LINE},
                   {"a.c", C_LINE},
                   {"list", "Makefile\0.c\nb.asm\0x.c\na.c\nnotes\0txt\n"s}},
         .out = ONE_C_ROW,
         .err = "zemlo-tree: Makefile\\x00.c" + NUL_IN_NAME + "zemlo-tree: b.asm\\x00x.c" +
                NUL_IN_NAME + "zemlo-tree: notes\\x00txt" + NUL_IN_NAME,
         .status = 1,
         .logs = {{"a.log", A_LOG}, absent("Makefile.log"), absent("b.log")},
         .input = "list"},
        {.name = "in a NUL-separated list a NUL ends a name",
         .args = {"--format=csv", "--files-from=list", "-0"},
         .files = {{"a.c", C_LINE}, {"list", "a.c\0gone.c\0"s}},
         .out = ONE_C_ROW,
         .err = "zemlo-tree: gone.c: No such file or directory\n",
         .status = 1},
    });
}

// Bytes such as 0x1b, 0x0a, 0x7f and 0x09 come out as \x and two hex digits, while the two UTF-8
// bytes of é pass unchanged. Messages are expected in byte order of the raw names, not of the
// arguments: 0x1b sorts before the letters, so red.c comes first.
TEST(TreeHostileInput, ControlBytesOfAPathAreShownEscapedOnStandardError) {
    if (testingWindowsBuild())
        GTEST_SKIP() << "Windows names hold no control bytes";
    // A hex escape in a literal takes every hex digit that follows, so a name changed here needs a
    // character outside 0-9 and a-f after the escape, like the o in "rub\x7fout.c".
    checkTreeCases({
        {.name = "missing paths that would recolour a terminal, break a line, or rub out",
         .args = {"a.c", "\x1b[31mred.c", "tab\there.c", "line\nbreak.c", "rub\x7fout.c",
                  "caf\xc3\xa9.c"},
         .files = {{"a.c", C_LINE}},
         .out = TEXT_HEADER +
                "    1        1          0      0        1     0         0  C family\n"
                "    0        0          0      0        0     0         0  assembler\n"
                "    1        1          0      0        1     0         0  total\n",
         .err = "zemlo-tree: \\x1b[31mred.c: No such file or directory\n"
                "zemlo-tree: caf\xc3\xa9.c: No such file or directory\n"
                "zemlo-tree: line\\x0abreak.c: No such file or directory\n"
                "zemlo-tree: rub\\x7fout.c: No such file or directory\n"
                "zemlo-tree: tab\\x09here.c: No such file or directory\n",
         .status = 1},
    });
}

} // namespace
} // namespace zemlo::e2e
