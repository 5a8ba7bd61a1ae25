#pragma once

#include "classify/CFamilyClassifier.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "text/ByteIndex.h"
#include "text/ChunkLines.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zemlo {

// The lines of a C-family source depend on the lines before them through one fact only:
// whether a block comment is open. So a chunk of a large file can be classified before the
// chunks ahead of it are, once from each side of that fact, and the run later takes the
// outcome that matches its state.

// What classifying some lines from one state on came to.
struct CFamilyOutcome {
    LineCounters counters;
    ClassifierState state;        // after the last line
    std::int64_t blocksEnded = 0; // each wrote BLOCK_END_TRACES
};

// A chunk of a file looked over ahead: when worked, its whole lines are classified from
// either state. A chunk that is not worked is to be read line by line.
struct CFamilyChunkSummary {
    bool worked = false;
    ChunkLines lines;
    CFamilyOutcome fromOutsideBlock;
    CFamilyOutcome fromInsideBlock;

    // The outcome that follows from state, or nullptr when neither was worked out from it.
    const CFamilyOutcome* outcomeFrom(const ClassifierState& state) const;
};

// Looks over chunks on a thread of its own.
// Each on a cache line of its own, so that no two threads ever write to one line.
class alignas(64) CFamilyChunkWorker {
public:
    using Summary = CFamilyChunkSummary;

    // Chunk 0 begins the file, and a line; any other begins wherever the chunk before it
    // stopped.
    void lookOver(std::string_view chunk, std::uint64_t number, CFamilyChunkSummary& summary);

private:
    ByteIndex index_{'/'};
};

} // namespace zemlo
