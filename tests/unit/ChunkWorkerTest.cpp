// A worker classifies an assembler chunk from the delimiter that the chunks right before it
// name, once they are classified, rather than from the run's older hint: the outcome then
// holds for the state the run reaches the chunk in. (Where they are classified only while
// the worker classifies its own, it classifies again; when that happens depends on the
// threads, and the tables of ParallelMeasureTest compare it with reading line by line.)

#include "classify/AssemblerSyntax.h"
#include "parallel/ChunkEngine.h"
#include "parallel/HintChain.h"
#include "parallel/LineFeedTally.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo {
namespace {

TEST(ChunkWorker, ClassifiesFromTheDelimiterThatTheChunksBeforeName) {
    constexpr char RUN_HINT = '@';
    struct Case {
        std::string name;
        std::optional<char> namedBefore; // by chunk 0, or nothing told
        std::string chunk;               // chunk 1: the end of a line, then whole lines
        char assumed;                    // the delimiter of the start states
        ClassifierState reached;         // the run's state at the chunk's first whole line
        LineCounters counters;           // of the outcome that holds for it
    };
    const std::vector<Case> cases = {
        {"the named delimiter ends the block",
         '~',
         "the end of a line\n  text of a block\n~ end\nmov ax, 1\n",
         '~',
         {.inBlockComment = true, .blockDelimiter = '~'},
         {.checkedLines = 3, .commentedLines = 2, .programLines = 1}},
        {"a stray one outside a block",
         '~',
         "x\nmov ax, 1\n~\n",
         '~',
         {.inBlockComment = false, .blockDelimiter = '~'},
         {.checkedLines = 2, .programLines = 1}},
        {"lines that neither delimiter tells apart",
         '~',
         "x\n  text of a block\n; ~ after a semicolon\n",
         '~',
         {.inBlockComment = true, .blockDelimiter = '~'},
         {.checkedLines = 2, .commentedLines = 2}},
        {"the run's own hint named again",
         RUN_HINT,
         "x\n  text of a block\n@\n",
         RUN_HINT,
         {.inBlockComment = true, .blockDelimiter = RUN_HINT},
         {.checkedLines = 2, .commentedLines = 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr std::size_t CHUNK_SIZE = 4096;
        const RunHints<char> hints{RUN_HINT};
        LineFeedTally lineFeeds(4);
        HintChain<char> chain(4, '#');
        if (c.namedBefore)
            chain.tell(0, true, c.namedBefore);
        ChunkWorker<AssemblerSyntax> worker(hints, lineFeeds, chain, CHUNK_SIZE);
        ChunkSummary<AssemblerSyntax> summary(CHUNK_SIZE);
        worker.lookOver(c.chunk, 1, summary);
        ASSERT_TRUE(summary.classifiedAhead);
        EXPECT_EQ(summary.starts[0].blockDelimiter, c.assumed);
        const std::string_view lines = summary.lines.of(c.chunk);
        const auto* outcome = summary.outcomeFor(c.reached, [&] { return lines; });
        ASSERT_NE(outcome, nullptr);
        EXPECT_EQ(outcome->counters, c.counters);
        // What the chunk names itself is told for the chunks after it.
        EXPECT_EQ(chain.hintFor(2), c.namedBefore);
    }
}

// Where the chunks before are not all told yet, the run's hint is what the worker assumes.
TEST(ChunkWorker, AssumesTheRunsHintWhereTheChunksBeforeAreNotTold) {
    constexpr std::size_t CHUNK_SIZE = 4096;
    const RunHints<char> hints{'@'};
    LineFeedTally lineFeeds(4);
    HintChain<char> chain(4, '#');
    chain.tell(0, true, '~');
    ChunkWorker<AssemblerSyntax> worker(hints, lineFeeds, chain, CHUNK_SIZE);
    ChunkSummary<AssemblerSyntax> summary(CHUNK_SIZE);
    const std::string chunk = "x\n~\ncomment !\n";
    worker.lookOver(chunk, 2, summary); // chunk 1 is not told
    ASSERT_TRUE(summary.classifiedAhead);
    EXPECT_EQ(summary.starts[0].blockDelimiter, '@');
    EXPECT_EQ(chain.hintFor(3), '!');
}

} // namespace
} // namespace zemlo
