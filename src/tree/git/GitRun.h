#pragma once

#include "tree/TreeCommandLine.h"
#include "tree/TreeRun.h"

namespace zemlo {

// Runs a command that reads git's objects (--rev, --diff, --history): says on standard
// error what could not be read, writes the report to destination, and returns the exit
// status.
int runGit(const TreeCommand& command, const ReportDestination& destination);

} // namespace zemlo
