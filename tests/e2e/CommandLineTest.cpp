// The command line: options, file names, the usage text and the argument messages.

#include "Harness.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// Checks how the tool reads its arguments: which option or file name it accepts, which message it
// writes and on which stream, and whether a file is measured at all. The cases pair an argument
// list with the expected standard output, standard error and logs. Where both streams are written,
// merged also fixes the order in which the texts appear. Refused command lines end in the usage
// text, and an absent log shows that the named file was not measured. The sources are one line
// long, so that the summaries stay fixed and only the arguments matter.
const File PROG_C{"prog.c", "int main;\n"};
// The order of the fields is the one that the short form relies on elsewhere: {1, 0, 0, 1} is one
// commented line out of one checked.
const Counts ONE_PROGRAM_LINE{.commented = 0, .empty = 0, .program = 1, .checked = 1};
const std::string PROG_C_SUMMARY = consoleSummary(ONE_PROGRAM_LINE);
const std::string PROG_C_LOG = logEntry("prog.c", ONE_PROGRAM_LINE);

// One line that tells the two comment syntaxes apart.
const std::string PROBE = "; probe\n";
// Under the assembler syntax the probe is a comment and also draws a trace line ahead of the
// summary, so the choice of syntax shows in both the trace and the counts.
const std::string PROBE_AS_ASSEMBLER =
    crlf(";find in pos=0lRead=1\n") +
    consoleSummary({.commented = 1, .empty = 0, .program = 0, .checked = 1});
// Under the C syntax the semicolon has no special meaning: the same line is a program line and
// there is no trace.
const std::string PROBE_AS_C =
    consoleSummary({.commented = 0, .empty = 0, .program = 1, .checked = 1});

// Wording, spelling and spacing belong to the expected bytes, so a change here changes what the
// tool has to print. The message ends with an empty line of its own.
const std::string NO_INPUT_FILE = crlf("Error: no input file specifed\n\n");
const std::string TOO_MANY_FILENAMES = crlf("Error: too many filenames \n\n");
// Unlike the other messages this one is expected on standard output, and it does not stop the
// examination: with -p1000 -x the illegal option is still reported after it.
const std::string RATE_REFUSED = crlf("Error: rate must be 1-999 cents per line!\n");
// After an illegal option or a missing file name the usage text follows an empty line.
const std::string EMPTY_LINE_AND_USAGE = crlf("\n") + USAGE;

// The argument is quoted in full, so -xyz gives illegal option:-xyz. A single line end follows,
// which lets NO_INPUT_FILE or the empty line before the usage text come directly after it.
std::string illegalOption(const std::string& argument) {
    return crlf("Error: illegal option:" + argument + "\n");
}

void checkAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        checkCase(c);
    }
}

// Asked-for usage text follows the banner without an empty line and goes with no message, even if
// no file is named. Once an illegal option comes after -h, the empty line appears as well, but the
// missing file name is still not reported.
TEST(CommandLine, UsageTextWhenAskedFor) {
    checkAll({
        {.name = "-h with a file: the file is neither measured nor logged",
         .args = {"-h", "prog.c"},
         .files = {PROG_C},
         .out = BANNER + USAGE,
         .logs = {absent("prog.log")}},
        {.name = "-h after the file name",
         .args = {"prog.c", "-h"},
         .files = {PROG_C},
         .out = BANNER + USAGE,
         .logs = {absent("prog.log")}},
        {.name = "/? alone", .args = {"/?"}, .out = BANNER + USAGE},
        {.name = "-H alone", .args = {"-H"}, .out = BANNER + USAGE},
        {.name = "-help acts as -h",
         .args = {"-help", "prog.c"},
         .files = {PROG_C},
         .out = BANNER + USAGE,
         .logs = {absent("prog.log")}},
        {.name = "the c letter stands before the usage text",
         .args = {"-c", "-h"},
         .out = BANNER + "c" + USAGE},
        {.name = "an illegal option after -h: empty line, usage, no missing-file message",
         .args = {"-h", "-x"},
         .out = BANNER + EMPTY_LINE_AND_USAGE,
         .err = illegalOption("-x"),
         .merged = BANNER + illegalOption("-x") + EMPTY_LINE_AND_USAGE},
    });
}

// The message goes to standard error and the usage text to standard output, so merged is needed to
// show that the message comes between the banner or the c letter and the usage text.
TEST(CommandLine, MissingFileName) {
    checkAll({
        {.name = "no arguments",
         .args = {},
         .out = BANNER + EMPTY_LINE_AND_USAGE,
         .err = NO_INPUT_FILE,
         .merged = BANNER + NO_INPUT_FILE + EMPTY_LINE_AND_USAGE},
        {.name = "a single space names no file",
         .args = {" "},
         .out = BANNER + EMPTY_LINE_AND_USAGE,
         .err = NO_INPUT_FILE,
         .merged = BANNER + NO_INPUT_FILE + EMPTY_LINE_AND_USAGE},
        {.name = "the c letter is on the console before the message",
         .args = {"/cpp"},
         .out = BANNER + "c" + EMPTY_LINE_AND_USAGE,
         .err = NO_INPUT_FILE,
         .merged = BANNER + "c" + NO_INPUT_FILE + EMPTY_LINE_AND_USAGE},
    });
}

// The examination stops at the first illegal option, so the order of the arguments decides which
// messages appear. For -x prog.c the file name is not reached and NO_INPUT_FILE is added; for
// prog.c -x the name is already known and only the option is reported. A leading slash marks an
// option too, which is why an absolute path is refused here.
TEST(CommandLine, IllegalOptionEndsTheExamination) {
    checkAll({
        {.name = "before the file name: the file name is never seen",
         .args = {"-x", "prog.c"},
         .files = {PROG_C},
         .out = BANNER + EMPTY_LINE_AND_USAGE,
         .err = illegalOption("-x") + NO_INPUT_FILE,
         .logs = {absent("prog.log")},
         .merged = BANNER + illegalOption("-x") + NO_INPUT_FILE + EMPTY_LINE_AND_USAGE},
        {.name = "after the file name",
         .args = {"prog.c", "-x"},
         .files = {PROG_C},
         .out = BANNER + EMPTY_LINE_AND_USAGE,
         .err = illegalOption("-x"),
         .logs = {absent("prog.log")},
         .merged = BANNER + illegalOption("-x") + EMPTY_LINE_AND_USAGE},
        {.name = "the whole argument is quoted and nothing after it is examined",
         .args = {"-xyz", "-c", "prog.c"},
         .files = {PROG_C},
         .out = BANNER + EMPTY_LINE_AND_USAGE,
         .err = illegalOption("-xyz") + NO_INPUT_FILE,
         .logs = {absent("prog.log")},
         .merged = BANNER + illegalOption("-xyz") + NO_INPUT_FILE + EMPTY_LINE_AND_USAGE},
        {.name = "a lone dash",
         .args = {"-"},
         .out = BANNER + EMPTY_LINE_AND_USAGE,
         .err = illegalOption("-") + NO_INPUT_FILE,
         .merged = BANNER + illegalOption("-") + NO_INPUT_FILE + EMPTY_LINE_AND_USAGE},
        {.name = "a lone slash after the file name",
         .args = {"prog.c", "/"},
         .files = {PROG_C},
         .out = BANNER + EMPTY_LINE_AND_USAGE,
         .err = illegalOption("/"),
         .logs = {absent("prog.log")},
         .merged = BANNER + illegalOption("/") + EMPTY_LINE_AND_USAGE},
        {.name = "an absolute path is an option told by its s",
         .args = {"/src/prog.c"},
         .out = BANNER + EMPTY_LINE_AND_USAGE,
         .err = illegalOption("/src/prog.c") + NO_INPUT_FILE,
         .merged = BANNER + illegalOption("/src/prog.c") + NO_INPUT_FILE + EMPTY_LINE_AND_USAGE},
        {.name = "an absolute path after a file name",
         .args = {"prog.c", "/src/prog.c"},
         .files = {PROG_C},
         .out = BANNER + EMPTY_LINE_AND_USAGE,
         .err = illegalOption("/src/prog.c"),
         .logs = {absent("prog.log")},
         .merged = BANNER + illegalOption("/src/prog.c") + EMPTY_LINE_AND_USAGE},
        {.name = "the rate message on the console comes before the option message",
         .args = {"-p1000", "-x"},
         .out = BANNER + RATE_REFUSED + EMPTY_LINE_AND_USAGE,
         .err = illegalOption("-x") + NO_INPUT_FILE,
         .merged =
             BANNER + RATE_REFUSED + illegalOption("-x") + NO_INPUT_FILE + EMPTY_LINE_AND_USAGE},
    });
}

// Each file name after the first draws one message, and the examination goes on: a.c b.c -x gives
// the message for b.c and then the one for -x. The usage text follows without the extra empty line
// unless an illegal option was met. The names a.c, b.c and c.c stand for no files, yet no message
// says they are not found, so the number of names is settled before a file is opened. A rate has
// to be joined to its option, as in -p25, or it is taken for a file name.
TEST(CommandLine, MoreThanOneFileName) {
    // Both files exist, so the absent logs show that neither was measured, not even the first one.
    const File other{"other.c", "int other;\n"};
    checkAll({
        {.name = "two file names",
         .args = {"prog.c", "other.c"},
         .files = {PROG_C, other},
         .out = BANNER + USAGE,
         .err = TOO_MANY_FILENAMES,
         .logs = {absent("prog.log"), absent("other.log")},
         .merged = BANNER + TOO_MANY_FILENAMES + USAGE},
        {.name = "three file names: one message each for the second and the third",
         .args = {"a.c", "b.c", "c.c"},
         .out = BANNER + USAGE,
         .err = TOO_MANY_FILENAMES + TOO_MANY_FILENAMES,
         .merged = BANNER + TOO_MANY_FILENAMES + TOO_MANY_FILENAMES + USAGE},
        {.name = "a second file name, then an illegal option",
         .args = {"a.c", "b.c", "-x"},
         .out = BANNER + EMPTY_LINE_AND_USAGE,
         .err = TOO_MANY_FILENAMES + illegalOption("-x"),
         .merged = BANNER + TOO_MANY_FILENAMES + illegalOption("-x") + EMPTY_LINE_AND_USAGE},
        {.name = "-p 25 prog.c: 25 is the file name and prog.c the second one",
         .args = {"-p", "25", "prog.c"},
         .files = {PROG_C},
         .out = BANNER + USAGE,
         .err = TOO_MANY_FILENAMES,
         .logs = {absent("prog.log"), absent("25.log")},
         .merged = BANNER + TOO_MANY_FILENAMES + USAGE},
        {.name = "a single space after a file name is a second file name",
         .args = {"prog.c", " "},
         .files = {PROG_C},
         .out = BANNER + USAGE,
         .err = TOO_MANY_FILENAMES,
         .logs = {absent("prog.log")},
         .merged = BANNER + TOO_MANY_FILENAMES + USAGE},
        {.name = "a file name after a single space is still taken",
         .args = {" ", "prog.c"},
         .files = {PROG_C},
         .out = BANNER + PROG_C_SUMMARY,
         .logs = {{"prog.log", PROG_C_LOG}}},
    });
}

// The name is put into the message without spaces around it, so an empty name gives input filenot
// found. The log is created although the input cannot be opened: the empty name leads to .log, and
// the log stays empty. The exit status is 255, and no usage text is written.
TEST(CommandLine, FileNamesAreTakenAsTyped) {
    checkAll({
        {.name = "an empty argument names a file that cannot be opened",
         .args = {""},
         .out = BANNER,
         .err = crlf("Error 1: input filenot found\n"),
         .status = 255,
         .logs = {{".log", ""}},
         .merged = BANNER + crlf("Error 1: input filenot found\n")},
        {.name = "wildcards are not expanded",
         .args = {"*.c"},
         .files = {PROG_C},
         .out = BANNER,
         .err = crlf("Error 1: input file*.cnot found\n"),
         .status = 255,
         // A Windows file name cannot hold "*": there the log cannot be created either.
         .logs = testingWindowsBuild()
                     ? std::vector<ExpectedFile>{absent("prog.log")}
                     : std::vector<ExpectedFile>{{"*.log", ""}, absent("prog.log")},
         .merged = BANNER + crlf("Error 1: input file*.cnot found\n")},
    });
}

// Only the C option echoes its letter, as typed and at the moment it is read, so -c -A prints c
// although the assembler syntax is the one used in the end. The probe has the extension .txt,
// which belongs to neither family, so the option alone decides how it is read. The log is named
// after the input with its extension replaced: probe.txt gives probe.log.
TEST(CommandLine, ModeOptions) {
    checkAll({
        {.name = "-c: its letter stands directly before the first summary line",
         .args = {"-c", "prog.c"},
         .files = {PROG_C},
         .out = BANNER + "c" + PROG_C_SUMMARY,
         .logs = {{"prog.log", PROG_C_LOG}}},
        {.name = "-C is echoed as typed",
         .args = {"-C", "prog.c"},
         .files = {PROG_C},
         .out = BANNER + "C" + PROG_C_SUMMARY,
         .logs = {{"prog.log", PROG_C_LOG}}},
        {.name = "/cpp acts as /c",
         .args = {"/cpp", "prog.c"},
         .files = {PROG_C},
         .out = BANNER + "c" + PROG_C_SUMMARY,
         .logs = {{"prog.log", PROG_C_LOG}}},
        {.name = "-a selects the assembler syntax",
         .args = {"-a", "probe.txt"},
         .files = {{"probe.txt", PROBE}},
         .out = BANNER + PROBE_AS_ASSEMBLER,
         .logs = {{"probe.log", logEntry("probe.txt", {1, 0, 0, 1})}}},
        {.name = "-a then -c: the later wins",
         .args = {"-a", "-c", "probe.txt"},
         .files = {{"probe.txt", PROBE}},
         .out = BANNER + "c" + PROBE_AS_C,
         .logs = {{"probe.log", logEntry("probe.txt", {0, 0, 1, 1})}}},
        {.name = "-c then -A: the later wins",
         .args = {"-c", "-A", "probe.txt"},
         .files = {{"probe.txt", PROBE}},
         .out = BANNER + "c" + PROBE_AS_ASSEMBLER,
         .logs = {{"probe.log", logEntry("probe.txt", {1, 0, 0, 1})}}},
        {.name = "options may follow the file name",
         .args = {"probe.txt", "-a"},
         .files = {{"probe.txt", PROBE}},
         .out = BANNER + PROBE_AS_ASSEMBLER,
         .logs = {{"probe.log", logEntry("probe.txt", {1, 0, 0, 1})}}},
    });
}

} // namespace
} // namespace zemlo::e2e
