#pragma once

#include "tree/TreeCommandLine.h"

namespace zemlo {

inline constexpr int EXIT_TREE_MEASURED = 0;
inline constexpr int EXIT_TREE_PROBLEMS = 1; // a path unread, or the report not written
inline constexpr int EXIT_TREE_USAGE = 2;

// Measures what the command names, says on standard error what could not be read, writes
// the report to standard output, and returns the exit status.
int runTree(const TreeCommand& command);

// One line on standard error: "zemlo-tree: SUBJECT: REASON".
void writeTreeError(std::string_view subject, std::string_view reason);

// A usage error on standard error; returns its exit status.
int reportUsageError(std::string_view reason);

} // namespace zemlo
