#pragma once

// Measuring the files found: each file on one of the run's threads, as zemlo would count
// it, a large one in chunks on threads lent to it; the totals, and a progress line.

#include "tree/measure/FileMeasure.h"
#include "tree/measure/TreeTotals.h"
#include "tree/select/Suffixes.h"
#include "tree/select/Walk.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zemlo {

// A path that could not be measured, and why.
struct Problem {
    std::string path;
    std::string reason;

    friend bool operator==(const Problem&, const Problem&) = default;
};

// Where the names of the files to measure come from, when not from walking.
struct FileList {
    std::string name; // "-" for standard input
    char separator = '\n';
};

struct TreeMeasureSettings {
    std::vector<std::string> paths; // empty: the current folder
    std::optional<FileList> fileList;
    Suffixes suffixes;
    HiddenEntries hidden = HiddenEntries::Skipped;
    SelectionRules selection;
    std::size_t jobs = 1;
    FileMeasureSettings measuring;
    bool listFiles = false; // the report needs every file, not the totals alone
    // A walk sums the files by folder instead of listing them: the report's folder rows
    // need no more.
    bool sumsFolders = false;
};

// How far a run has come, for a progress line.
struct TreeProgress {
    std::atomic<std::int64_t> files{0};
    std::atomic<std::uint64_t> bytes{0};
};

struct TreeOutcome {
    TreeReport report;             // files sorted by path, or the folders' sums
    std::vector<Problem> problems; // sorted by path
};

// Walks the paths, or reads the list, while `jobs` threads measure the files found.
TreeOutcome measureTree(const TreeMeasureSettings& settings, TreeProgress& progress);

} // namespace zemlo
