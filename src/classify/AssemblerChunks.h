#pragma once

#include "classify/AssemblerClassifier.h"
#include "classify/AssemblerTraces.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "parallel/LineFeedTally.h"
#include "text/ByteIndex.h"
#include "text/ChunkLines.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace zemlo {

// An assembler line depends on the lines before it through the open block, the delimiter
// in force and its number, which its traces show. So a chunk of a large file is classified
// before the chunks ahead of it are from both sides of the open block, with the delimiter
// that the run last had assumed to be in force. That outcome also holds for the delimiter
// really in force whenever neither of the two stands in the lines that were looked at
// before a directive named a new one, as is usual. The traces are kept with line numbers
// that count from the chunk's first whole line, and the run, once it knows where the chunk
// begins, takes the outcome that matches its state and writes them.
//
// Writing millions of traces is most of a run's work, so the traces from outside a block
// are also made into text ahead, numbered as they are when every line before the chunk was
// a whole line: then each line feed before it ended one line. The run writes that text
// when it has read that many lines, and the kept traces otherwise.

// One trace or message kept for later.
struct AssemblerTrace {
    enum class Kind : std::uint8_t {
        SemicolonFound,
        BlockOpened,
        DelimiterFound,
        NestedDirective,
        StrayDelimiter
    };
    Kind kind;
    char delimiter;
    std::uint16_t position; // of the ";", below MAX_PIECE_LENGTH
    std::uint32_t line;     // counted from the chunk's first whole line, which is 1
};

// The traces of some lines, kept in place of being written; room for CAPACITY of them,
// allocated once.
class AssemblerTraceLog {
public:
    static constexpr std::size_t CAPACITY = 8192;

    AssemblerTraceLog() : traces_(std::make_unique_for_overwrite<AssemblerTrace[]>(CAPACITY)) {}

    void clear() {
        count_ = 0;
        overflowed_ = false;
    }
    // Whether every trace found room.
    bool complete() const { return !overflowed_; }
    std::span<const AssemblerTrace> traces() const { return {traces_.get(), count_}; }

    void semicolonFound(std::int32_t position, std::int64_t lineNumber) {
        keep(AssemblerTrace::Kind::SemicolonFound, 0, position, lineNumber);
    }
    void blockOpened(char delimiter) { keep(AssemblerTrace::Kind::BlockOpened, delimiter, 0, 0); }
    void delimiterFound(char delimiter) {
        keep(AssemblerTrace::Kind::DelimiterFound, delimiter, 0, 0);
    }
    void nestedDirective(std::int64_t lineNumber) {
        keep(AssemblerTrace::Kind::NestedDirective, 0, 0, lineNumber);
    }
    void strayDelimiter(std::int64_t lineNumber) {
        keep(AssemblerTrace::Kind::StrayDelimiter, 0, 0, lineNumber);
    }

private:
    void keep(AssemblerTrace::Kind kind, char delimiter, std::int32_t position,
              std::int64_t lineNumber) {
        if (count_ == CAPACITY) {
            overflowed_ = true;
            return;
        }
        traces_[count_++] = {kind, delimiter, static_cast<std::uint16_t>(position),
                             static_cast<std::uint32_t>(lineNumber)};
    }

    std::unique_ptr<AssemblerTrace[]> traces_;
    std::size_t count_ = 0;
    bool overflowed_ = false;
};

// Hands the kept traces to traces, their lines numbered from firstLine on.
template <AssemblerTraces Traces>
void replay(std::span<const AssemblerTrace> kept, std::int64_t firstLine, Traces& traces) {
    const std::int64_t offset = firstLine - 1;
    for (const AssemblerTrace& trace : kept) {
        switch (trace.kind) {
        case AssemblerTrace::Kind::SemicolonFound:
            traces.semicolonFound(trace.position, offset + trace.line);
            break;
        case AssemblerTrace::Kind::BlockOpened:
            traces.blockOpened(trace.delimiter);
            break;
        case AssemblerTrace::Kind::DelimiterFound:
            traces.delimiterFound(trace.delimiter);
            break;
        case AssemblerTrace::Kind::NestedDirective:
            traces.nestedDirective(offset + trace.line);
            break;
        case AssemblerTrace::Kind::StrayDelimiter:
            traces.strayDelimiter(offset + trace.line);
            break;
        }
    }
}

// What classifying some lines from one state on came to; counters.checkedLines counts
// the lines.
struct AssemblerOutcome {
    LineCounters counters;
    ClassifierState state; // after the last line
    AssemblerTraceLog log;
    // The lines before this position were looked at with the delimiter the run began with;
    // some of them held it when firstDelimiterFound. When no directive named a new one,
    // firstDelimiterNamed is false and the position is the end of the lines.
    std::size_t firstDelimiterUntil = 0;
    bool firstDelimiterFound = false;
    bool firstDelimiterNamed = false;

    // The state after the lines, for a run that came to them in state before.
    ClassifierState stateAfter(const ClassifierState& before) const {
        ClassifierState after = state;
        if (!firstDelimiterNamed)
            after.blockDelimiter = before.blockDelimiter; // still in force
        return after;
    }
};

// A chunk of a file looked over ahead: when worked, its whole lines are classified from
// either side of the open block, with assumedDelimiter in force. A chunk that is not
// worked is to be read line by line.
struct AssemblerChunkSummary {
    static constexpr std::size_t TEXT_CAPACITY = 64 * 1024;

    bool worked = false;
    ChunkLines lines;
    char assumedDelimiter = 0;
    AssemblerOutcome fromOutsideBlock;
    AssemblerOutcome fromInsideBlock;
    // The traces of fromOutsideBlock as text, when ready, for a run that has read
    // textLinesBefore lines by the chunk's first whole line.
    bool textReady = false;
    std::int64_t textLinesBefore = 0;
    AssemblerTraceText text{TEXT_CAPACITY};

    // The outcome that follows from state for the chunk's lines, or nullptr when none was
    // worked out from it.
    const AssemblerOutcome* outcomeFrom(const ClassifierState& state, std::string_view lines) const;
};

// Looks over chunks on a thread of its own, each on a cache line of its own, so that no
// two threads ever write to one line. The delimiter the run last had is read from
// delimiterInForce, which the run keeps up to date; the line feeds of every chunk go to
// lineFeeds, shared by all workers.
class alignas(64) AssemblerChunkWorker {
public:
    using Summary = AssemblerChunkSummary;

    AssemblerChunkWorker(const std::atomic<char>& delimiterInForce, LineFeedTally& lineFeeds)
        : delimiterInForce_(&delimiterInForce), lineFeeds_(&lineFeeds) {}

    // Chunk 0 begins the file, and a line; any other begins wherever the chunk before it
    // stopped.
    void lookOver(std::string_view chunk, std::uint64_t number, AssemblerChunkSummary& summary);

private:
    const std::atomic<char>* delimiterInForce_;
    LineFeedTally* lineFeeds_;
    ByteIndex index_{';', {'c', 'o'}}; // ";", and where "comment" may begin
};

} // namespace zemlo
