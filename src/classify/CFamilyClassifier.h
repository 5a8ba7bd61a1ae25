#pragma once

#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "common/TextSink.h"
#include "text/Line.h"

#include <string_view>

namespace zemlo {

// What the end of a block comment writes: two trace lines, always these.
inline constexpr std::string_view BLOCK_END_TRACES = "$$$\n@@@\n";

// Puts one line of a C-family source into a class: adds 1 to at most one of commentedLines,
// emptyLines and programLines, and carries the block state in state. The line has no line
// end and counters.checkedLines already counts it. When a block comment ends, writes
// BLOCK_END_TRACES to output, and nothing else ever.
void classifyCFamilyLine(const Line& line, LineCounters& counters, ClassifierState& state,
                         TextSink& output);

// Counts each of the lines as checked and classifies it, as classifyCFamilyLine would one
// by one; the lines that need more than the block's index are handed to it.
void classifyCFamilyLines(const WholeLines& lines, LineCounters& counters, ClassifierState& state,
                          TextSink& output);

} // namespace zemlo
