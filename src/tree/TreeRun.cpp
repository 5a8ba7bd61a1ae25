#include "tree/TreeRun.h"

#include "platform/Clock.h"
#include "platform/System.h"
#include "tree/measure/ProgressLine.h"
#include "tree/report/ReportOutput.h"
#if ZEMLO_WITH_GIT
#include "tree/git/GitRun.h"
#endif

#include <functional>
#include <string>

namespace zemlo {
namespace {

constexpr std::string_view MESSAGE_START = "zemlo-tree: ";
constexpr std::string_view TRY_HELP = "Try 'zemlo-tree --help' for more information.\n";
constexpr std::string_view STANDARD_OUTPUT_NAME = "standard output";
constexpr std::string_view UNMET_START = "--require=";
constexpr std::string_view UNMET_END = " not met";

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

// Says each condition of --require that does not hold, with the figure found; returns
// whether all of them hold.
bool saysRequirementsMet(const TreeTotals& totals, const ReportSettings& report) {
    bool met = true;
    for (const CheckOutcome& outcome :
         checkRequirements(report.requirements, totals, report.rateCents)) {
        if (outcome.met)
            continue;
        writeError(std::string(UNMET_START) + outcome.requirement->text + std::string(UNMET_END),
                   outcome.shown);
        met = false;
    }
    return met;
}

std::string reasonOf(const std::error_code& failure) {
    return failure.default_error_condition().message();
}

int measureAndReport(const TreeCommand& command, const ReportDestination& destination) {
#if ZEMLO_WITH_GIT
    if (command.git.mode != GitMode::None)
        return runGit(command, destination);
#endif
    TreeProgress progress;
    ProgressLine progressLine(progress);
    const TreeOutcome outcome = measureTree(command.measuring, progress);
    progressLine.stop();

    for (const Problem& problem : outcome.problems)
        writeError(shownPath(problem.path), problem.reason);
    int status = outcome.problems.empty() ? EXIT_TREE_MEASURED : EXIT_TREE_PROBLEMS;
    // The report is written whole whatever the checks say; a path that could not be read
    // is the greater failure, since the figures miss it.
    if (!saysRequirementsMet(outcome.report.totals, command.report) && status == EXIT_TREE_MEASURED)
        status = EXIT_TREE_UNMET;
    return writeTreeReport(
        destination, [&](TextSink& out) { writeReport(outcome.report, command.report, out); },
        status);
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

int runTree(const TreeCommand& given) {
    TreeCommand command = given;
    command.report.measuredAt = system::currentTime(); // the date on a page
    if (command.outputPath.empty())
        return measureAndReport(command, {system::STANDARD_OUTPUT, STANDARD_OUTPUT_NAME});
    // The report's file is made first, so that a name that cannot be written costs no
    // measuring.
    const int outputFile = system::openForWriting(command.outputPath);
    if (outputFile == system::NO_FILE) {
        writeError(shownPath(command.outputPath), reasonOf(system::lastError()));
        return EXIT_TREE_PROBLEMS;
    }
    const std::string outputName = shownPath(command.outputPath);
    const int status = measureAndReport(command, {outputFile, outputName});
    system::closeFile(outputFile);
    return status;
}

int writeTreeReport(const ReportDestination& destination,
                    const std::function<void(TextSink&)>& writeOut, int status) {
    ReportOutput output(destination.file);
    writeOut(output);
    output.flush();
    // A reader that went away, as `head` does, has all it wanted: that is no failure.
    if (const std::error_code failure = output.failure();
        failure && !system::isClosedPipe(failure)) {
        writeError(destination.name, reasonOf(failure));
        return EXIT_TREE_PROBLEMS;
    }
    return status;
}

} // namespace zemlo
