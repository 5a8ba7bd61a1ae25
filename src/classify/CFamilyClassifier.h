#pragma once

#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "common/TextSink.h"
#include "text/Line.h"

namespace zemlo {

// Puts one line of a C-family source into a class: adds 1 to at most one of commentedLines,
// emptyLines and programLines, and carries the block state in state. The line has no line
// end and counters.checkedLines already counts it. When a block comment ends, writes the
// trace lines "$$$" and "@@@" to output.
void classifyCFamilyLine(const Line& line, LineCounters& counters, ClassifierState& state,
                         TextSink& output);

} // namespace zemlo
