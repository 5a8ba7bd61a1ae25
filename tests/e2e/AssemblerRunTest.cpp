// Measuring assembler sources through the built tool: ";" comments and their trace, blocks
// opened by the comment directive, and the two messages on standard error.

#include "Harness.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// One line of the run's output: on the console, or a message on standard error.
struct Output {
    // Decides which of the two expected streams the text is added to.
    enum Stream { Console, Error } stream;
    std::string text; // line ends as "\n"
};

Output console(std::string text) {
    return {Output::Console, std::move(text)};
}
Output error(std::string text) {
    return {Output::Error, std::move(text)};
}

// The outputs are listed in the order the run writes them, which is what one pipe shows.
Case measured(std::string name, std::string inputName, std::string source,
              const std::vector<Output>& outputs, Counts counts,
              std::vector<std::string> options = {}, std::string consoleFirst = "") {
    // Cut at the first dot: src.asm gives src.log.
    const std::string logName = inputName.substr(0, inputName.find('.')) + ".log";
    // Three texts grow side by side: standard output, standard error, and both as one pipe would
    // show them. consoleFirst comes straight after the banner, ahead of any trace.
    std::string out = BANNER + consoleFirst;
    std::string err;
    std::string merged = out;
    for (const Output& output : outputs) {
        (output.stream == Output::Console ? out : err) += crlf(output.text);
        merged += crlf(output.text);
    }
    // The summary closes the run, so in the merged text it follows the last message too.
    out += consoleSummary(counts);
    merged += consoleSummary(counts);
    options.push_back(inputName);
    // The merged text is expected only if something goes to standard error; otherwise standard
    // output alone already fixes the order.
    return Case{.name = std::move(name),
                .args = std::move(options),
                .files = {{inputName, std::move(source)}},
                .out = out,
                .err = err,
                .logs = {{logName, logEntry(inputName, counts)}},
                .merged = err.empty() ? std::nullopt : std::optional<std::string>(merged)};
}

// The short form for most cases: src.asm, with no options.
Case measured(std::string name, std::string source, const std::vector<Output>& outputs,
              Counts counts) {
    return measured(std::move(name), "src.asm", std::move(source), outputs, counts);
}

void checkAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        checkCase(c);
    }
}

const std::string LINE_COMMENTS_AND_CODE = "; listing header\n"
                                           "\n"
                                           "    ; indented note\n"
                                           "start:  mov ax, 1\n"
                                           "        add ax, bx ; sum\n"
                                           "        ret;\n"
                                           "   \n"
                                           ";\n";

const std::string ONE_BLOCK = "comment ~\n"
                              "  any text\n"
                              "\n"
                              "  more ; text\n"
                              "~ end\n"
                              "mov ax, 1\n"
                              "db '~'\n";

const std::string DIRECTIVES_AND_ERRORS = "db '#'\n"
                                          "COMMENT +\n"
                                          "comment   + first + same line\n"
                                          "comment ! nested\n"
                                          "add ax, 2+3\n"
                                          "add bx, 4+5\n"
                                          "comment\n"
                                          "+\n"
                                          "comment+\n"
                                          "+\n"
                                          "comment ~ ; note\n"
                                          "x ~\n";

TEST(AssemblerRun, Sequences) {
    checkAll({
        measured("line comments, code and blanks", LINE_COMMENTS_AND_CODE,
                 {console(";find in pos=0lRead=1\n"), console(";find in pos=4lRead=3\n"),
                  console(";find in pos=19lRead=5\n"), console(";find in pos=11lRead=6\n"),
                  console(";find in pos=0lRead=8\n")},
                 {3, 1, 2, 8}),
        measured("one block comment", ONE_BLOCK,
                 {console("BlckCmntSymb=~\n"), console(";find in pos=7lRead=4\n"),
                  console("find BlckCmntSymb=~\n"), console("find BlckCmntSymb=~\n"),
                  error("Error:  in 7\n")},
                 {3, 1, 1, 7}),
        measured("directive forms and errors", DIRECTIVES_AND_ERRORS,
                 {console("find BlckCmntSymb=#\n"), error("Error:  in 1\n"),
                  console("BlckCmntSymb=+\n"),
                  error("Error:  in 4enclosed block comment are not supposed\n"),
                  console("find BlckCmntSymb=+\n"), console("find BlckCmntSymb=+\n"),
                  error("Error:  in 6\n"), console("find BlckCmntSymb=+\n"),
                  console("find BlckCmntSymb=+\n"), console(";find in pos=10lRead=11\n")},
                 {7, 0, 2, 12}),
    });
}

TEST(AssemblerRun, NamingTheDelimiter) {
    // One character after the word is passed over, then blanks, and the next character is the
    // delimiter; if there is none, the one in force stays, at first #. So "commentary" skips its a
    // and takes r, and "mov r1" closes the block. The two cases with extra c's fit a search that
    // drops the character breaking a partial match: in "ccomment" that is the second c, which
    // leaves only "omment", while "cccomment" still has a c to begin again with.
    checkAll({
        measured("the character straight after the word is passed over", "comment~x\nbody\nx\n",
                 {console("BlckCmntSymb=x\n"), console("find BlckCmntSymb=x\n")}, {3, 0, 0, 3}),
        measured("comment~ names none, so # closes", "comment~\nbody\n#\n",
                 {console("find BlckCmntSymb=#\n")}, {3, 0, 0, 3}),
        measured("commentary names its r", "commentary\nnop\nmov r1\n",
                 {console("BlckCmntSymb=r\n"), console("find BlckCmntSymb=r\n")}, {3, 0, 0, 3}),
        measured("the word inside a longer one", "nocomment x\nbody\nx\n",
                 {console("BlckCmntSymb=x\n"), console("find BlckCmntSymb=x\n")}, {3, 0, 0, 3}),
        measured("cccomment is found after a broken partial match", "cccomment\n  \n#\n",
                 {console("find BlckCmntSymb=#\n")}, {3, 0, 0, 3}),
        measured("ccomment is not found: the line is code", "ccomment ~\n~\n", {}, {0, 0, 2, 2}),
        measured("a byte above 0x7F is written as itself", "comment \xA7\nx\n\xA7\n",
                 {console("BlckCmntSymb=\xA7\n"), console("find BlckCmntSymb=\xA7\n")},
                 {3, 0, 0, 3}),
    });
}

TEST(AssemblerRun, BlocksAndSemicolons) {
    // A semicolon is looked at before the delimiter, so a line with both neither opens nor closes
    // a block. Of the three lines in the case on semicolon positions only the first is commented:
    // " ;" has nothing after its semicolon and falls in no class, although a lone ; at position 0
    // is counted as commented in the first sequence above.
    checkAll({
        measured("a second directive keeps the first delimiter", "comment + a\ncomment ! b\n!\n+\n",
                 {console("BlckCmntSymb=+\n"),
                  error("Error:  in 2enclosed block comment are not supposed\n"),
                  console("find BlckCmntSymb=+\n")},
                 {4, 0, 0, 4}),
        measured("an open block at the end draws no message", "comment ~\ntext\n",
                 {console("BlckCmntSymb=~\n")}, {2, 0, 0, 2}),
        measured("blank lines: code outside a block, commented inside", " \t\ncomment ~\n\t \n~\n",
                 {console("BlckCmntSymb=~\n"), console("find BlckCmntSymb=~\n")}, {3, 0, 1, 4}),
        measured("a line with ; inside a block never closes it", "comment ~\nx ~ ;\n~\n",
                 {console("BlckCmntSymb=~\n"), console(";find in pos=4lRead=2\n"),
                  console("find BlckCmntSymb=~\n")},
                 {2, 0, 0, 3}),
        measured("a ; after blanks, at the last position, after code", "\t; x\n ;\nret;\n",
                 {console(";find in pos=1lRead=1\n"), console(";find in pos=1lRead=2\n"),
                  console(";find in pos=3lRead=3\n")},
                 {1, 0, 0, 3}),
        measured("the initial # on an ordinary line", "#define X\nmov ax, 1\n",
                 {console("find BlckCmntSymb=#\n"), error("Error:  in 1\n")}, {0, 0, 1, 2}),
        measured("line numbers count lines of no class and empty lines", "x;y\n\n#\n",
                 {console(";find in pos=1lRead=1\n"), console("find BlckCmntSymb=#\n"),
                  error("Error:  in 3\n")},
                 {0, 1, 0, 3}),
        // 0xBB and 0xA3 would be ";" and "#" with their top bit lost.
        measured("bytes above 0x7F are ordinary characters", "\xBB\xA3\n", {}, {0, 0, 1, 1}),
    });
}

// Its trace line shows that the assembler rules were the ones applied, whatever the file is
// called.
const std::string PROBE = "; probe\n";

TEST(AssemblerRun, ChosenByExtensionOrOption) {
    const std::vector<Output> probeTrace{console(";find in pos=0lRead=1\n")};
    const Counts probeCounts{1, 0, 0, 1};
    // With -c on a .asm file the console still gets the letter c after the banner, yet the trace
    // and counts are those of assembler. The last case also draws a message, so its merged text is
    // checked and fixes the letter's place before it.
    checkAll({
        measured(".inc", "src.inc", PROBE, probeTrace, probeCounts),
        measured("-a on a .txt file", "src.txt", PROBE, probeTrace, probeCounts, {"-a"}),
        measured("-A on a .txt file", "src.txt", PROBE, probeTrace, probeCounts, {"-A"}),
        measured("-c does not override .asm", "src.asm", PROBE, probeTrace, probeCounts, {"-c"},
                 "c"),
        measured("the c letter stands before the first message", "src.asm", "#\n",
                 {console("find BlckCmntSymb=#\n"), error("Error:  in 1\n")}, {0, 0, 0, 1}, {"-c"},
                 "c"),
    });
}

} // namespace
} // namespace zemlo::e2e
