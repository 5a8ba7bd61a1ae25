#pragma once

#include "classify/TraceSinks.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "common/ReadBuffer.h"
#include "common/TextSink.h"
#include "parallel/ChunkEngine.h"
#include "parallel/HintChain.h"
#include "parallel/LineFeedTally.h"
#include "parallel/ParallelChunks.h"
#include "text/TextModeInput.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zemlo {

struct ParallelSettings {
    ChunkSettings chunks;
    std::size_t workers;
};

// How the chunks of a run were taken: with the text made ahead, with their kept traces
// written anew, line by line up to a resume point and from the outcome after it, or line
// by line, the outcome from a guessed state not holding.
struct ChunksTaken {
    std::uint64_t withTextAhead = 0;
    std::uint64_t replayed = 0;
    std::uint64_t resumed = 0;
    std::uint64_t lineByLine = 0;
};

// Measures a source as Syntax's classifier would line by line, with the chunks of the file
// read and classified ahead on several threads; the bytes between chunks, and any chunk
// whose outcome does not hold, go through one reader line by line. The bytes around a
// chunk's whole lines go through it first, since the line that the chunk before began ends
// there and may change the state; reading stops once a 0x1A byte has ended the input.
template <ChunkSyntax Syntax, class Source>
ChunksTaken measureInParallel(const Source& source, const ParallelSettings& settings,
                              LineCounters& counters, Console& console) {
    ClassifierState state;
    RunHints<typename Syntax::Hint> hints{Syntax::hintOf(state)};
    LineFeedTally lineFeeds(settings.chunks.slots);
    HintChain<typename Syntax::Hint> chain(settings.chunks.slots, Syntax::hintOf(state));
    std::vector<ChunkWorker<Syntax>> workers;
    workers.reserve(settings.workers);
    for (std::size_t worker = 0; worker < settings.workers; ++worker)
        workers.emplace_back(hints, lineFeeds, chain, settings.chunks.chunkSize);
    ChunksTaken taken;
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
    using Outcome = typename ChunkSummary<Syntax>::Outcome;
    // The outcome of the chunk's whole lines holds for the state the run is in.
    const auto takeWhole = [&](const ChunkSummary<Syntax>& summary, const Outcome& outcome) {
        if (summary.textHolds(outcome, counters.checkedLines)) {
            traces.writeText(summary.text);
            ++taken.withTextAhead;
        } else {
            replay(outcome.traces().kept(), counters.checkedLines + 1, traces);
            ++taken.replayed;
        }
        counters += outcome.counters;
        state = Syntax::stateAfter(outcome, state);
    };
    // The outcome holds from point on, which the run has reached in a state to resume from.
    const auto takeFrom = [&](const ChunkSummary<Syntax>& summary, const ResumePoint& point,
                              const Outcome& outcome) {
        const std::int64_t linesBefore = counters.checkedLines - point.countersBefore.checkedLines;
        if (summary.textHolds(outcome, linesBefore))
            traces.writeText(summary.text, summary.resumeMark);
        else
            replay(outcome.traces().kept().subspan(point.tracesBefore), linesBefore + 1, traces);
        counters += outcome.counters - point.countersBefore;
        state = Syntax::stateAfter(outcome, state);
        ++taken.resumed;
    };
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
        if (more && summary.classifiedAhead) {
            // The lines in pieces so far, which later chunks' text counts in. The line feeds
            // of every chunk before this one have been counted.
            if (const std::optional<std::uint64_t> before = lineFeeds.lineFeedsBefore(number))
                hints.piecesBeyond.store(counters.checkedLines - wholeLinesBefore(number, *before),
                                         std::memory_order_relaxed);
        }
        // Where the bytes to read line by line begin, once an outcome is taken or not.
        std::size_t readFrom = whole.from;
        bool outcomeTaken = false;
        if (more) {
            if (const Outcome* outcome =
                    summary.outcomeFor(state, [&] { return bytes(whole.from, whole.to); })) {
                takeWhole(summary, *outcome);
                outcomeTaken = true;
            } else if (const Outcome* partial = summary.resumableOutcome()) {
                // The lines before the resume point line by line, then the outcome, when the
                // run has come there in a state to resume from.
                const ResumePoint point = *Syntax::resumePoint(*partial);
                readFrom = whole.from + point.at;
                more = feed(bytes(whole.from, readFrom));
                if (more && Syntax::mayResume(state)) {
                    takeFrom(summary, point, *partial);
                    outcomeTaken = true;
                }
            }
            if (!outcomeTaken && size > 0)
                ++taken.lineByLine;
        }
        if (more)
            more = feed(!outcomeTaken       ? bytes(readFrom, size)
                        : summary.edgesKept ? summary.tail()
                                            : bytes(whole.to, size));
        hints.hint.store(Syntax::hintOf(state), std::memory_order_relaxed);
        traces.flush(); // no trace waits for longer than a chunk
        return more;
    };
    readChunksInParallel(source, settings.chunks, workers, take);
    lines.finish(classify);
    return taken;
}

} // namespace zemlo
