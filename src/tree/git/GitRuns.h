#pragma once

#include "tree/git/GitSettings.h"
#include "tree/measure/TreeMeasure.h"
#include "tree/report/ChangeReport.h"
#include "tree/report/HistoryReport.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zemlo::git {

// A failure that ends a run before there is anything to report: not a repository, an
// unknown revision. What it names, and why.
struct GitFailure {
    std::string subject;
    std::string reason;
};

// What a run over git's objects says besides its report.
struct GitNotes {
    std::vector<Problem> problems;  // paths and objects that could not be read: status 1
    std::vector<Problem> notes;     // said on standard error, the status unchanged
    std::int64_t blobsMeasured = 0; // each blob once, however many files hold it
};

template <class Report> struct GitOutcome {
    Report report;
    GitNotes notes;
};

// --rev: the files of a commit, as a checkout of it would be measured.
std::variant<GitOutcome<TreeReport>, GitFailure>
measureRevision(const TreeMeasureSettings& measuring, const GitSettings& git);

// --diff: what changed between two versions, each a revision or a folder.
std::variant<GitOutcome<ChangeReport>, GitFailure>
measureChange(const TreeMeasureSettings& measuring, const GitSettings& git);

// --history: the totals of each commit of a range.
std::variant<GitOutcome<HistoryReport>, GitFailure>
measureHistory(const TreeMeasureSettings& measuring, const GitSettings& git);

} // namespace zemlo::git
