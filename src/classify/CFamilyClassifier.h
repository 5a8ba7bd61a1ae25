#pragma once

#include "classify/Traces.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "text/Line.h"

namespace zemlo {

// Puts one line of a C-family source into a class: adds 1 to at most one of commentedLines,
// emptyLines and programLines, and carries the block state in state. The line has no line
// end and counters.checkedLines already counts it, and is its number. When a block comment
// ends, writes the trace BlockEnded, and nothing else ever.
void classifyCFamilyLine(const Line& line, LineCounters& counters, ClassifierState& state,
                         TraceSink& traces);

// Counts each of the lines as checked and classifies it, as classifyCFamilyLine would one
// by one, from the block's index and the few bytes beside each "/" (src/classify/CFamilyLines.cpp).
void classifyCFamilyLines(const WholeLines& lines, LineCounters& counters, ClassifierState& state,
                          TraceSink& traces);

} // namespace zemlo
