#pragma once

#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "common/TextSink.h"
#include "text/Line.h"

namespace zemlo {

// Puts one line of an assembler source into a class: adds 1 to at most one of
// commentedLines, emptyLines and programLines, and carries the block state in state. The
// line has no line end and counters.checkedLines, already counting it, is its number in the
// traces (on console.output) and the messages (on console.error).
void classifyAssemblerLine(const Line& line, LineCounters& counters, ClassifierState& state,
                           Console& console);

} // namespace zemlo
