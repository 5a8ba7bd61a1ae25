#include "tree/TreeRun.h"

#include "platform/System.h"
#include "tree/measure/ProgressLine.h"
#include "tree/report/ReportOutput.h"
#if ZEMLO_WITH_GIT
#include "tree/git/GitRun.h"
#endif

#include <string>

namespace zemlo {
namespace {

constexpr std::string_view MESSAGE_START = "zemlo-tree: ";
constexpr std::string_view TRY_HELP = "Try 'zemlo-tree --help' for more information.\n";
constexpr std::string_view STANDARD_OUTPUT_NAME = "standard output";

// A path as it is shown on standard error: a control byte, which could move a terminal's
// cursor or recolour it, is written as \x and two hexadecimal digits (\x1b, \x00).
std::string shownPath(std::string_view path) {
    constexpr std::string_view HEX_DIGITS = "0123456789abcdef";
    std::string shown;
    shown.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
            continue;
        }
        shown += "\\x";
        shown += HEX_DIGITS[byte >> 4];
        shown += HEX_DIGITS[byte & 0xf];
    }
    return shown;
}

void writeError(std::string_view subject, std::string_view reason) {
    std::string line(MESSAGE_START);
    line += subject;
    line += ": ";
    line += reason;
    line += '\n';
    // Deliberately unchecked: with standard error gone there is nowhere left to say it.
    static_cast<void>(system::writeAll(system::STANDARD_ERROR, line));
}

} // namespace

void writeTreeError(std::string_view subject, std::string_view reason) {
    writeError(subject, reason);
}

int reportUsageError(std::string_view reason) {
    std::string text(MESSAGE_START);
    text += reason;
    text += '\n';
    text += TRY_HELP;
    static_cast<void>(system::writeAll(system::STANDARD_ERROR, text)); // as in writeError
    return EXIT_TREE_USAGE;
}

int runTree(const TreeCommand& command) {
#if ZEMLO_WITH_GIT
    if (command.git.mode != GitMode::None)
        return runGit(command);
#endif
    TreeProgress progress;
    ProgressLine progressLine(progress);
    const TreeOutcome outcome = measureTree(command.measuring, progress);
    progressLine.stop();

    for (const Problem& problem : outcome.problems)
        writeError(shownPath(problem.path), problem.reason);
    int status = outcome.problems.empty() ? EXIT_TREE_MEASURED : EXIT_TREE_PROBLEMS;

    // A reader that went away, as `head` does, has all it wanted: that is no failure.
    ReportOutput output(system::STANDARD_OUTPUT);
    writeReport(outcome.report, command.report, output);
    output.flush();
    if (const std::error_code failure = output.failure();
        failure && !system::isClosedPipe(failure)) {
        writeError(STANDARD_OUTPUT_NAME, failure.default_error_condition().message());
        status = EXIT_TREE_PROBLEMS;
    }
    return status;
}

} // namespace zemlo
