#pragma once

#include "classify/TraceSinks.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "common/TextSink.h"
#include "parallel/ChunkEngine.h"
#include "parallel/LineFeedTally.h"
#include "parallel/ParallelChunks.h"
#include "platform/TextModeInput.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace zemlo {

struct ParallelSettings {
    ChunkSettings chunks;
    std::size_t workers;
};

// Takes a chunk that a worker looked over: the bytes around its whole lines, and all of it
// when it was not worked, go through lines one by one. takeWholeLines, called once the line
// that the previous chunk began has ended, since that line may change the state, takes the
// outcome of the whole lines and returns true, or returns false to have them read one by
// one too. Returns false once a 0x1A byte has ended the input.
template <class Classify, class TakeWholeLines>
bool takeChunk(std::string_view chunk, bool worked, const ChunkLines& whole, TextModeLines& lines,
               const Classify& classify, TakeWholeLines takeWholeLines) {
    if (!worked)
        return lines.feed(chunk, classify);
    if (!lines.feed(chunk.substr(0, whole.from), classify))
        return false;
    if (!takeWholeLines())
        return lines.feed(chunk.substr(whole.from), classify);
    return lines.feed(chunk.substr(whole.to), classify);
}

// Measures a source as Syntax's classifier would line by line, with the chunks of the file
// read and classified ahead on several threads. Each chunk's outcome is taken for the state
// that the chunks before it left, and its traces are written once the run knows the number
// of its first line: as text made ahead when that number is the one the text was made for,
// else from the traces kept. The bytes between chunks, and any chunk whose outcome does not
// hold, go through one reader line by line. Returns false, having read nothing, when no
// thread could be started.
template <ChunkSyntax Syntax, class Source>
bool measureInParallel(const Source& source, const ParallelSettings& settings,
                       LineCounters& counters, Console& console) {
    ClassifierState state;
    std::atomic<typename Syntax::Hint> hint{Syntax::hintOf(state)};
    LineFeedTally lineFeeds(settings.chunks.slots);
    std::vector<ChunkWorker<Syntax>> workers;
    workers.reserve(settings.workers);
    for (std::size_t worker = 0; worker < settings.workers; ++worker)
        workers.emplace_back(hint, lineFeeds);
    ConsoleTraces traces(console);
    TextModeLines lines(Syntax::KEY_BYTE);
    const auto classify = Syntax::classifying(counters, state, traces);
    const auto take = [&](std::string_view chunk, const ChunkSummary<Syntax>& summary) {
        const bool more = takeChunk(chunk, summary.worked, summary.lines, lines, classify, [&] {
            const auto* outcome = summary.outcomeFor(state, chunk);
            if (outcome == nullptr)
                return false;
            if (summary.textHolds(*outcome, counters.checkedLines))
                traces.writeText(summary.text.text());
            else
                replay(outcome->log.kept(), counters.checkedLines + 1, traces);
            counters += outcome->counters;
            state = Syntax::stateAfter(*outcome, state);
            return true;
        });
        hint.store(Syntax::hintOf(state), std::memory_order_relaxed);
        return more;
    };
    if (!readChunksInParallel(source, settings.chunks, workers, take))
        return false;
    lines.finish(classify);
    return true;
}

} // namespace zemlo
