#pragma once

#include "common/TextSink.h"
#include "tree/TreeCommandLine.h"

#include <functional>
#include <string_view>

namespace zemlo {

inline constexpr int EXIT_TREE_MEASURED = 0;
inline constexpr int EXIT_TREE_PROBLEMS = 1; // a path unread, or the report not written
inline constexpr int EXIT_TREE_USAGE = 2;
inline constexpr int EXIT_TREE_UNMET = 3; // a condition of --require does not hold

// Measures what the command names, says on standard error what could not be read, writes
// the report to standard output or the file of -o, and returns the exit status.
int runTree(const TreeCommand& command);

// One line on standard error: "zemlo-tree: SUBJECT: REASON".
void writeTreeError(std::string_view subject, std::string_view reason);

// Where a report goes, and its name in a message.
struct ReportDestination {
    int file;
    std::string_view name;
};

// Hands writeOut the destination's stream, and returns status, or the status of a report
// that could not be written, said on standard error (a closed pipe is no failure).
int writeTreeReport(const ReportDestination& destination,
                    const std::function<void(TextSink&)>& writeOut, int status);

// A usage error on standard error; returns its exit status.
int reportUsageError(std::string_view reason);

} // namespace zemlo
