#pragma once

#include "classify/TraceSinks.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"

#include <cstddef>

namespace zemlo {

// What classifying a chunk's whole lines from one state came to: the counters
// (checkedLines counts the lines), the state after the last line, the traces kept with
// their lines counted in the chunk, and what the syntax noted to tell later whether the
// outcome also holds for a state other than the one it was worked out from.
template <class Notes> struct ChunkOutcome {
    explicit ChunkOutcome(std::size_t logCapacity) : log(logCapacity) {}

    LineCounters counters;
    ClassifierState state;
    TraceLog log;
    // Set while the outcome has written just the traces that another outcome kept, which
    // then stand for its own, so that the same traces are not kept twice; its log is empty.
    const TraceLog* sameTracesAs = nullptr;
    Notes notes;

    const TraceLog& traces() const { return sameTracesAs != nullptr ? *sameTracesAs : log; }

    void startFrom(const ClassifierState& start) {
        counters = {};
        state = start;
        log.clear();
        sameTracesAs = nullptr;
        notes = {};
    }
};

// For a syntax whose outcome holds for the state it was worked out from alone.
struct NoNotes {};

// A line of a chunk's whole lines from which an outcome holds for a run that reaches the
// line in a state the syntax accepts, whatever state the chunk began in: the line begins
// at `at` in the whole lines, and the lines before it came to countersBefore and to the
// first tracesBefore traces kept.
struct ResumePoint {
    std::size_t at = 0;
    LineCounters countersBefore;
    std::size_t tracesBefore = 0;
};

} // namespace zemlo
