// A worker classifies an assembler chunk from the delimiter that the chunks right before it
// name, once they are classified, rather than from the run's older hint: the outcome then
// holds for the state the run reaches the chunk in. Where they are classified only while
// the worker classifies its own, it classifies again where their delimiter would change
// its lines; when that happens on a run depends on the threads, so a syntax here tells the
// chain while the worker classifies, as another thread may.

#include "classify/AssemblerSyntax.h"
#include "parallel/ChunkEngine.h"
#include "parallel/HintChain.h"
#include "parallel/LineFeedTally.h"

#include <array>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zemlo {
namespace {

// Assembler, whose chunks before are told by `meanwhile` as soon as a worker begins to
// classify its own: the threads that classify them finish just then.
struct ToldMeanwhile : AssemblerSyntax {
    static inline std::function<void()> meanwhile;
    static inline int classified = 0; // times the chunk's lines were classified

    static void classifyFromEachState(const WholeLines& lines, std::array<Outcome, 2>& outcomes) {
        ++classified;
        if (meanwhile)
            std::exchange(meanwhile, nullptr)();
        AssemblerSyntax::classifyFromEachState(lines, outcomes);
    }
};

TEST(ChunkWorker, ClassifiesFromTheDelimiterThatTheChunksBeforeName) {
    constexpr char RUN_HINT = '@';
    enum class Told { Before, Meanwhile };
    struct Case {
        std::string name;
        Told told;               // chunk 0: before chunk 1 is looked over, or while
        char named;              // by chunk 0
        std::string chunk;       // chunk 1: the end of a line, then whole lines
        int classified;          // times its lines are classified
        char assumed;            // the delimiter of the start states at the end
        ClassifierState reached; // the run's state at the chunk's first whole line
        LineCounters counters;   // of the outcome that holds for it
    };
    const std::vector<Case> cases = {
        {"the named delimiter ends the block",
         Told::Before,
         '~',
         "the end of a line\n  text of a block\n~ end\nmov ax, 1\n",
         1,
         '~',
         {.inBlockComment = true, .blockDelimiter = '~'},
         {.checkedLines = 3, .commentedLines = 2, .programLines = 1}},
        {"a stray one outside a block",
         Told::Before,
         '~',
         "x\nmov ax, 1\n~\n",
         1,
         '~',
         {.inBlockComment = false, .blockDelimiter = '~'},
         {.checkedLines = 2, .programLines = 1}},
        {"lines that neither delimiter tells apart",
         Told::Before,
         '~',
         "x\n  text of a block\n; ~ after a semicolon\n",
         1,
         '~',
         {.inBlockComment = true, .blockDelimiter = '~'},
         {.checkedLines = 2, .commentedLines = 2}},
        {"the run's own hint named again",
         Told::Before,
         RUN_HINT,
         "x\n  text of a block\n@\n",
         1,
         RUN_HINT,
         {.inBlockComment = true, .blockDelimiter = RUN_HINT},
         {.checkedLines = 2, .commentedLines = 2}},
        // Told only once the worker has begun: it classifies again, where that matters.
        {"told meanwhile, a delimiter that ends the block in these lines",
         Told::Meanwhile,
         '~',
         "the end of a line\n  text of a block\n~ end\nmov ax, 1\n",
         2,
         '~',
         {.inBlockComment = true, .blockDelimiter = '~'},
         {.checkedLines = 3, .commentedLines = 2, .programLines = 1}},
        {"told meanwhile, one that these lines lack",
         Told::Meanwhile,
         '~',
         "x\n  text of a block\n  more of it\n",
         1,
         RUN_HINT,
         {.inBlockComment = true, .blockDelimiter = '~'},
         {.checkedLines = 2, .commentedLines = 2}},
        {"told meanwhile, the run's own hint",
         Told::Meanwhile,
         RUN_HINT,
         "x\n  text of a block\n@ end\n",
         1,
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
        const auto tell = [&] { chain.tell(0, true, c.named); };
        if (c.told == Told::Before)
            tell();
        ToldMeanwhile::meanwhile =
            c.told == Told::Meanwhile ? std::function<void()>(tell) : nullptr;
        ToldMeanwhile::classified = 0;
        ChunkWorker<ToldMeanwhile> worker(hints, lineFeeds, chain, CHUNK_SIZE);
        ChunkSummary<ToldMeanwhile> summary(CHUNK_SIZE);
        worker.lookOver(c.chunk, 1, summary);
        ASSERT_TRUE(summary.classifiedAhead);
        EXPECT_EQ(ToldMeanwhile::classified, c.classified);
        EXPECT_EQ(summary.starts[0].blockDelimiter, c.assumed);
        const std::string_view lines = summary.lines.of(c.chunk);
        const auto* outcome = summary.outcomeFor(c.reached, [&] { return lines; });
        ASSERT_NE(outcome, nullptr);
        EXPECT_EQ(outcome->counters, c.counters);
        // What the chunk names itself is told for the chunks after it.
        EXPECT_EQ(chain.hintFor(2), c.named);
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
