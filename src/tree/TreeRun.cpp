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
        writeError(problem.path, problem.reason);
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
