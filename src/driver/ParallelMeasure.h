#pragma once

#include "classify/TraceSinks.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "common/TextSink.h"
#include "parallel/ChunkEngine.h"
#include "parallel/LineFeedTally.h"
#include "parallel/ParallelChunks.h"
#include "text/TextModeInput.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace zemlo {

struct ParallelSettings {
    ChunkSettings chunks;
    std::size_t workers;
};

// Measures a source as Syntax's classifier would line by line, with the chunks of the file
// read and classified ahead on several threads; the bytes between chunks, and any chunk
// whose outcome does not hold, go through one reader line by line.
template <ChunkSyntax Syntax, class Source>
void measureInParallel(const Source& source, const ParallelSettings& settings,
                       LineCounters& counters, Console& console) {
    ClassifierState state;
    std::atomic<typename Syntax::Hint> hint{Syntax::hintOf(state)};
    LineFeedTally lineFeeds(settings.chunks.slots);
    std::vector<ChunkWorker<Syntax>> workers;
    workers.reserve(settings.workers);
    for (std::size_t worker = 0; worker < settings.workers; ++worker)
        workers.emplace_back(hint, lineFeeds, settings.chunks.chunkSize);
    ConsoleTraces traces(console);
    // The syntax's own index, as a small file is read with, made for the delimiter in force.
    TextModeLines lines(Syntax::makeIndex(settings.chunks.chunkSize));
    const auto classify = Syntax::classifying(counters, state, traces);
    const auto feed = [&](std::string_view bytes) {
        Syntax::prepareIndex(lines.index(), Syntax::hintOf(state));
        return lines.feed(bytes, classify);
    };
    // The outcome of a chunk's whole lines, when one holds for the state the run is in.
    const auto takeOutcome = [&](std::string_view chunk, const ChunkSummary<Syntax>& summary) {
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
    };
    // The bytes around a chunk's whole lines, and all of it when its outcome does not hold,
    // go through lines one by one; the line that the chunk before began ends first, since it
    // may change the state. Stops once a 0x1A byte has ended the input.
    const auto take = [&](std::string_view chunk, const ChunkSummary<Syntax>& summary) {
        bool more = feed(chunk.substr(0, summary.lines.from));
        if (more) {
            const bool taken = takeOutcome(chunk, summary);
            more = feed(chunk.substr(taken ? summary.lines.to : summary.lines.from));
        }
        hint.store(Syntax::hintOf(state), std::memory_order_relaxed);
        traces.flush(); // no trace waits for longer than a chunk
        return more;
    };
    readChunksInParallel(source, settings.chunks, workers, take);
    lines.finish(classify);
}

} // namespace zemlo
