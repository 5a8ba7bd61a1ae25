/*
 * Picks one of three measuring runs by the command's git mode and turns its result into messages,
 * a report and an exit status. Each run hands back a variant: a failure becomes one message and no
 * report, while an outcome has its notes, its problems and the optional blob count said before the
 * report is written. The templates keep that order the same for the three report types, and the
 * lambdas differ only in the writer they call.
 */
#include "tree/git/GitRun.h"

#include "platform/System.h"
#include "tree/TreeRun.h"
#include "tree/git/GitRuns.h"

namespace zemlo {
namespace {

constexpr std::string_view STATS_SUBJECT = "stats";
constexpr std::string_view BLOBS_MEASURED = " blobs measured";

// The notes and problems, the report, and the status they make.
template <class Report, class WriteReport>
int finish(const git::GitOutcome<Report>& outcome, bool stats, const ReportDestination& destination,
           WriteReport writeOut) {
    for (const Problem& note : outcome.notes.notes)
        writeTreeError(note.path, note.reason);
    for (const Problem& problem : outcome.notes.problems)
        writeTreeError(problem.path, problem.reason);
    if (stats)
        writeTreeError(STATS_SUBJECT,
                       std::to_string(outcome.notes.blobsMeasured) + std::string(BLOBS_MEASURED));
    // Only problems change the status, not notes. The report is written either way, so a run with
    // problems still shows what it could read.
    const int status = outcome.notes.problems.empty() ? EXIT_TREE_MEASURED : EXIT_TREE_PROBLEMS;
    return writeTreeReport(
        destination, [&](TextSink& out) { writeOut(outcome.report, out); }, status);
}

template <class Report, class WriteReport>
int finishOrFail(const std::variant<git::GitOutcome<Report>, git::GitFailure>& result, bool stats,
                 const ReportDestination& destination, WriteReport writeOut) {
    // A failure carries no report, so destination is not used and the blob count is not said, even
    // when stats is set.
    if (const auto* failure = std::get_if<git::GitFailure>(&result)) {
        writeTreeError(failure->subject, failure->reason);
        return EXIT_TREE_PROBLEMS;
    }
    return finish(std::get<git::GitOutcome<Report>>(result), stats, destination, writeOut);
}

} // namespace

int runGit(const TreeCommand& command, const ReportDestination& destination) {
    const GitSettings& git = command.git;
    const ReportSettings& settings = command.report;
    switch (git.mode) {
    case GitMode::Revision:
        return finishOrFail(
            git::measureRevision(command.measuring, git), git.stats, destination,
            [&](const TreeReport& report, TextSink& out) { writeReport(report, settings, out); });
    case GitMode::Change:
        return finishOrFail(git::measureChange(command.measuring, git), git.stats, destination,
                            [&](const ChangeReport& report, TextSink& out) {
                                writeChangeReport(report, settings, out);
                            });
    case GitMode::History:
        return finishOrFail(git::measureHistory(command.measuring, git), git.stats, destination,
                            [&](const HistoryReport& report, TextSink& out) {
                                writeHistoryReport(report, settings, out);
                            });
    case GitMode::None:
        // Without a git mode nothing is measured or written, and the caller gets the problem
        // status.
        break;
    }
    return EXIT_TREE_PROBLEMS;
}

} // namespace zemlo
