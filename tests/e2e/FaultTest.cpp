// Runs that meet trouble: an input that cannot be opened, a log that cannot be written, and
// standard streams that refuse every write.

#include "Harness.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// Checks what the tool still delivers when the input, the log or a standard stream fails it. An
// input that cannot be opened ends the run with status 255 and the message built here, in which
// the name stands without spaces around it. Trouble with the log is expected to go unmentioned,
// with the console text unchanged, and a failing stream must not cost the other stream or the log
// its text. Most runs are described as cases and pass through checkAll; the two that need special
// folders call runZemlo themselves.
std::string notFound(const std::string& name) {
    return crlf("Error 1: input file" + name + "not found\n");
}

void checkAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        checkCase(c);
    }
}

// The log is created even though the input cannot be opened, and it stays empty; one that already
// exists keeps its old bytes. Only a missing folder prevents it. A folder given as input counts as
// a file that cannot be opened. For the current folder the dot is kept as the name, which gives
// ..log. With -p25 no price is written, since the run ends before there is anything to count.
TEST(Fault, InputThatCannotBeOpened) {
    checkAll({
        {.name = "a missing file leaves an empty log behind",
         .args = {"missing.c"},
         .out = BANNER,
         .err = notFound("missing.c"),
         .status = 255,
         .logs = {{"missing.log", ""}},
         .merged = BANNER + notFound("missing.c")},
        {.name = "an existing log is not written to",
         .args = {"missing.c"},
         .earlierLogs = {{"missing.log", "old\r\n"}},
         .out = BANNER,
         .err = notFound("missing.c"),
         .status = 255,
         .logs = {{"missing.log", "old\r\n"}},
         .merged = BANNER + notFound("missing.c")},
        {.name = "option output stands before the message",
         .args = {"-c", "-p25", "missing.asm"},
         .out = BANNER + "c",
         .err = notFound("missing.asm"),
         .status = 255,
         .logs = {{"missing.log", ""}},
         .merged = BANNER + "c" + notFound("missing.asm")},
        {.name = "a file in a missing folder: no log either",
         .args = {"nodir/prog.c"},
         .out = BANNER,
         .err = notFound("nodir/prog.c"),
         .status = 255,
         .logs = {absent("nodir/prog.log")},
         .merged = BANNER + notFound("nodir/prog.c")},
        {.name = "a folder named as the input",
         .args = {"dir.c"},
         .folders = {"dir.c"},
         .out = BANNER,
         .err = notFound("dir.c"),
         .status = 255,
         .logs = {{"dir.log", ""}},
         .merged = BANNER + notFound("dir.c")},
        {.name = "a folder without a dot in its name",
         .args = {"src"},
         .folders = {"src"},
         .out = BANNER,
         .err = notFound("src"),
         .status = 255,
         .logs = {{"src.log", ""}},
         .merged = BANNER + notFound("src")},
        {.name = "the current folder",
         .args = {"."},
         .out = BANNER,
         .err = notFound("."),
         .status = 255,
         .logs = {{"..log", ""}},
         .merged = BANNER + notFound(".")},
    });
}

const File PROG_C{"prog.c", "// a\nint a;\n"};
const Counts PROG_C_COUNTS{1, 0, 1, 2};
const std::string PROG_C_CONSOLE = BANNER + consoleSummary(PROG_C_COUNTS);

// The three logs fail at different points. A folder cannot be opened for writing, and a link into
// a missing folder cannot be created, but /dev/full opens normally and refuses the bytes when they
// are written. With -p and no number the rate is 10 cents, and one program line comes to less than
// a dollar, so the price shown is 0.
TEST(Fault, LogThatCannotBeWrittenIsNotReported) {
    checkAll({
        {.name = "the log name is a folder",
         .args = {"prog.c"},
         .files = {PROG_C},
         .folders = {"prog.log"},
         .out = PROG_C_CONSOLE},
        {.name = "the log is a full device",
         .args = {"-p", "prog.c"},
         .files = {PROG_C},
         .links = {{"prog.log", "/dev/full"}},
         .out = PROG_C_CONSOLE + consolePrice(10, "0")},
        {.name = "the log links into a missing folder",
         .args = {"prog.c"},
         .files = {PROG_C},
         .links = {{"prog.log", "missing/prog.log"}},
         .out = PROG_C_CONSOLE},
    });
}

TEST(Fault, LogFolderWithoutWritePermission) {
    const CaseFolder folder;
    // The input has to be written before the folder loses its write permission.
    folder.write("ro/prog.c", PROG_C.bytes);
    namespace fs = std::filesystem;
    // Execute permission is kept because the tool needs it to reach prog.c inside the folder.
    fs::permissions(folder.pathOf("ro"), fs::perms::owner_read | fs::perms::owner_exec);
    // Some users, root above all, are not held back by permission bits. The probe finds this out
    // by trying, and the test is skipped, because the log could then be created after all.
    if (std::ofstream(folder.pathOf("ro/probe")).is_open()) {
        GTEST_SKIP() << "this user may write into any folder";
    }
    const RunResult result = runZemlo({"ro/prog.c"}, folder.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, PROG_C_CONSOLE);
    EXPECT_EQ(result.err, "");
    // No value means that there is no such file.
    EXPECT_FALSE(folder.read("ro/prog.log").has_value());
}

TEST(Fault, LogFolderOnAFileSystemThatRefusesNewFiles) {
    // No new file can be made in /proc, not even by root. The console must show the same as
    // for a copy of the input in a folder where the log can be written.
    const CaseFolder folder;
    const std::optional<std::string> version = CaseFolder::readAbsolute("/proc/version");
    if (!version) {
        GTEST_SKIP() << "no /proc/version here";
    }
    folder.write("version", *version);
    // The link gives a relative path to /proc/version. The path itself begins with a slash and
    // would be taken for an option.
    std::filesystem::create_symlink("/proc", folder.pathOf("proc"));
    const RunResult refused = runZemlo({"proc/version"}, folder.path());
    const RunResult written = runZemlo({"version"}, folder.path());
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.err, "");
    // The two runs name their input differently, but the console summary does not contain the
    // name, so the outputs can be compared directly.
    EXPECT_EQ(refused.out, written.out);
    // Shows that the second run did write its log, so the comparison really is between a refused
    // log and a written one.
    EXPECT_TRUE(folder.read("version.log").has_value());
}

// One of each: a console trace, a message on standard error, and the summary.
const File MIXED_ASM{"mixed.asm", "; note\n#\n"};
// The line with # is checked but gets no class, so the first three counts add up to 1 and the last
// is 2.
const Counts MIXED_COUNTS{1, 0, 0, 2};
// One trace belongs to each line of the source, and both come before the summary.
const std::string MIXED_CONSOLE =
    crlf(";find in pos=0lRead=1\nfind BlckCmntSymb=#\n") + consoleSummary(MIXED_COUNTS);
const std::string MIXED_ERROR = crlf("Error:  in 2\n");
// The log holds the entry and the price but neither the traces nor the error message, so it is the
// same whichever stream fails.
const std::string MIXED_LOG = logEntry("mixed.asm", MIXED_COUNTS) + logPrice(10, "0");

// Each case expects the full text on the stream that still works and, where an input is measured,
// the complete log. Writing to a pipe without a reader raises SIGPIPE, which by default ends a
// program, so the log entry and price also show that the run carried on. /dev/full reports an
// error for each write instead. The text of the failing stream is lost and has no expectation
// here.
TEST(Fault, StandardStreamsThatFail) {
    checkAll({
        {.name = "standard output is a pipe nobody reads",
         .args = {"-p", "mixed.asm"},
         .files = {MIXED_ASM},
         .wiring = Wiring::StdoutClosedPipe,
         .err = MIXED_ERROR,
         .logs = {{"mixed.log", MIXED_LOG}}},
        {.name = "standard output is a full device",
         .args = {"-p", "mixed.asm"},
         .files = {MIXED_ASM},
         .wiring = Wiring::StdoutFull,
         .err = MIXED_ERROR,
         .logs = {{"mixed.log", MIXED_LOG}}},
        {.name = "standard error is a pipe nobody reads",
         .args = {"-p", "mixed.asm"},
         .files = {MIXED_ASM},
         .wiring = Wiring::StderrClosedPipe,
         .out = BANNER + MIXED_CONSOLE + consolePrice(10, "0"),
         .logs = {{"mixed.log", MIXED_LOG}}},
        {.name = "standard error is a full device",
         .args = {"-p", "mixed.asm"},
         .files = {MIXED_ASM},
         .wiring = Wiring::StderrFull,
         .out = BANNER + MIXED_CONSOLE + consolePrice(10, "0"),
         .logs = {{"mixed.log", MIXED_LOG}}},
        {.name = "a missing file with standard error unread",
         .args = {"missing.c"},
         .wiring = Wiring::StderrClosedPipe,
         .out = BANNER,
         .status = 255,
         .logs = {{"missing.log", ""}}},
        // A closed descriptor must stay closed to console text: the log, opened first, would
        // otherwise take its number.
        {.name = "standard output closed: the log holds its entry alone",
         .args = {"-p", "mixed.asm"},
         .files = {MIXED_ASM},
         .wiring = Wiring::StdoutClosed,
         .err = MIXED_ERROR,
         .logs = {{"mixed.log", MIXED_LOG}}},
        {.name = "standard error closed: the log holds no message",
         .args = {"-p", "mixed.asm"},
         .files = {MIXED_ASM},
         .wiring = Wiring::StderrClosed,
         .out = BANNER + MIXED_CONSOLE + consolePrice(10, "0"),
         .logs = {{"mixed.log", MIXED_LOG}}},
        {.name = "a missing file with standard output closed leaves the log empty",
         .args = {"missing.c"},
         .wiring = Wiring::StdoutClosed,
         .err = notFound("missing.c"),
         .status = 255,
         .logs = {{"missing.log", ""}}},
        {.name = "usage text with standard output unread",
         .args = {"-x"},
         .wiring = Wiring::StdoutClosedPipe,
         .err = crlf("Error: illegal option:-x\nError: no input file specifed\n\n")},
    });
}

} // namespace
} // namespace zemlo::e2e
