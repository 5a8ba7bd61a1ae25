#pragma once

#include "classify/TraceSinks.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "common/ReadBuffer.h"
#include "common/TextSink.h"
#include "parallel/ChunkEngine.h"
#include "parallel/LineFeedTally.h"
#include "parallel/ParallelChunks.h"
#include "text/TextModeInput.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zemlo {

struct ParallelSettings {
    ChunkSettings chunks;
    std::size_t workers;
};

// Measures a source as Syntax's classifier would line by line, with the chunks of the file
// read and classified ahead on several threads; the bytes between chunks, and any chunk
// whose outcome does not hold, go through one reader line by line. The bytes around a
// chunk's whole lines go through it first, since the line that the chunk before began ends
// there and may change the state; reading stops once a 0x1A byte has ended the input.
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
    // A chunk is read again only when more of it is wanted than its summary kept, into one
    // buffer, since one thread at a time takes chunks. Should the file have changed since,
    // what is read now is what counts.
    const ReadBuffer reread(settings.chunks.chunkSize);
    const auto take = [&](std::uint64_t number, std::size_t size,
                          const ChunkSummary<Syntax>& summary) {
        std::string_view chunk;
        const auto bytes = [&](std::size_t from, std::size_t to) {
            if (chunk.data() == nullptr)
                chunk = {reread.data(),
                         source.readAt(reread.data(), size, number * settings.chunks.chunkSize)};
            return chunk.substr(std::min(from, chunk.size()), to - from);
        };
        const ChunkLines& whole = summary.lines;
        bool more = feed(summary.edgesKept ? summary.head() : bytes(0, whole.from));
        if (more) {
            const auto* outcome =
                summary.outcomeFor(state, [&] { return bytes(whole.from, whole.to); });
            if (outcome != nullptr) {
                // The outcome of the chunk's whole lines holds for the state the run is in.
                if (summary.textHolds(*outcome, counters.checkedLines))
                    traces.writeText(summary.text.text());
                else
                    replay(outcome->traces().kept(), counters.checkedLines + 1, traces);
                counters += outcome->counters;
                state = Syntax::stateAfter(*outcome, state);
            }
            more = feed(outcome == nullptr  ? bytes(whole.from, size)
                        : summary.edgesKept ? summary.tail()
                                            : bytes(whole.to, size));
        }
        hint.store(Syntax::hintOf(state), std::memory_order_relaxed);
        traces.flush(); // no trace waits for longer than a chunk
        return more;
    };
    readChunksInParallel(source, settings.chunks, workers, take);
    lines.finish(classify);
}

} // namespace zemlo
