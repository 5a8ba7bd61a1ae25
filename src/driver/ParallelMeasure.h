#pragma once

#include "classify/AssemblerChunks.h"
#include "classify/AssemblerClassifier.h"
#include "classify/CFamilyChunks.h"
#include "classify/CFamilyClassifier.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "common/Overloaded.h"
#include "common/TextSink.h"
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
// that the previous chunk began has ended, since that line may open or end a block, takes
// the outcome of the whole lines and returns true, or returns false to have them read one
// by one too. Returns false once a 0x1A byte has ended the input.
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

// What a C-family run hands the text-mode reader: each piece it passes on is counted as
// checked and classified, and whole runs of lines are classified at once.
inline auto cFamilyClassifying(LineCounters& counters, ClassifierState& state, TextSink& output) {
    return Overloaded{
        [&](const Line& line) {
            ++counters.checkedLines;
            classifyCFamilyLine(line, counters, state, output);
        },
        [&](const WholeLines& lines) { classifyCFamilyLines(lines, counters, state, output); }};
}

// Measures a C-family source as classifyCFamilyLine would line by line, with the chunks of
// the file read and classified ahead on several threads. Each chunk's outcome is taken for
// the state that the chunks before it left; the bytes between chunks, and any chunk that
// was not worked, go through one reader line by line. Returns false, having read nothing,
// when no thread could be started.
template <class Source>
bool measureCFamilyInParallel(const Source& source, const ParallelSettings& settings,
                              LineCounters& counters, TextSink& output) {
    std::vector<CFamilyChunkWorker> workers(settings.workers);
    ClassifierState state;
    TextModeLines lines('/');
    const auto classify = cFamilyClassifying(counters, state, output);
    const auto take = [&](std::string_view chunk, const CFamilyChunkSummary& summary) {
        return takeChunk(chunk, summary.worked, summary.lines, lines, classify, [&] {
            const CFamilyOutcome* outcome = summary.outcomeFrom(state);
            if (outcome == nullptr)
                return false;
            counters += outcome->counters;
            for (std::int64_t block = 0; block < outcome->blocksEnded; ++block)
                output.write(BLOCK_END_TRACES);
            state = outcome->state;
            return true;
        });
    };
    if (!readChunksInParallel(source, settings.chunks, workers, take))
        return false;
    lines.finish(classify);
    return true;
}

// Measures an assembler source as classifyAssemblerLine would line by line, with the
// chunks of the file read and classified ahead on several threads, as above. The traces of
// a chunk that was worked are written once the run knows the number of its first line.
template <class Source>
bool measureAssemblerInParallel(const Source& source, const ParallelSettings& settings,
                                LineCounters& counters, Console& console) {
    ClassifierState state;
    std::atomic<char> delimiterInForce{state.blockDelimiter};
    LineFeedTally lineFeeds(settings.chunks.slots);
    std::vector<AssemblerChunkWorker> workers;
    workers.reserve(settings.workers);
    for (std::size_t worker = 0; worker < settings.workers; ++worker)
        workers.emplace_back(delimiterInForce, lineFeeds);
    TextModeLines lines(';');
    const auto classify = [&](const Line& line) {
        ++counters.checkedLines;
        classifyAssemblerLine(line, counters, state, console);
    };
    BatchedAssemblerTraces traces(console);
    const auto take = [&](std::string_view chunk, const AssemblerChunkSummary& summary) {
        const bool more = takeChunk(chunk, summary.worked, summary.lines, lines, classify, [&] {
            const AssemblerOutcome* outcome = summary.outcomeFrom(state, chunk);
            if (outcome == nullptr)
                return false;
            if (outcome == &summary.fromOutsideBlock && summary.textReady &&
                summary.textLinesBefore == counters.checkedLines) {
                if (!summary.text.text().empty())
                    console.output.write(summary.text.text());
            } else {
                replay(outcome->log.traces(), counters.checkedLines + 1, traces);
                traces.flush();
            }
            counters += outcome->counters;
            state = outcome->stateAfter(state);
            return true;
        });
        delimiterInForce.store(state.blockDelimiter, std::memory_order_relaxed);
        return more;
    };
    if (!readChunksInParallel(source, settings.chunks, workers, take))
        return false;
    lines.finish(classify);
    return true;
}

} // namespace zemlo
