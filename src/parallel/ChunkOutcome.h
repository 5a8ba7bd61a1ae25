#pragma once

#include "classify/TraceSinks.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"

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
    Notes notes;

    void startFrom(const ClassifierState& start) {
        counters = {};
        state = start;
        log.clear();
        notes = {};
    }
};

// For a syntax whose outcome holds for the state it was worked out from alone.
struct NoNotes {};

} // namespace zemlo
