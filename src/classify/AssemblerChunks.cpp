/*
 * Classifies a chunk's whole lines before the state they start in is known, once as if outside a
 * block comment and once as if inside. On a worker thread, lookOver indexes the chunk, reports its
 * line feeds, runs both classifications in one pass and, if the line feeds before the chunk are
 * known, renders the outside traces as text. Later outcomeFrom picks the outcome that fits the
 * real state, or returns nullptr.
 */
#include "classify/AssemblerChunks.h"

#include "text/Line.h"

#include <algorithm>

namespace zemlo {
namespace {

void startFrom(const ClassifierState& state, std::size_t linesEnd, AssemblerOutcome& outcome) {
    outcome.counters = {};
    outcome.state = state;
    outcome.log.clear();
    outcome.firstDelimiterUntil = linesEnd;
    outcome.firstDelimiterFound = false;
    outcome.firstDelimiterNamed = false;
}

void classify(const AssemblerLine& line, std::size_t lineStart, AssemblerOutcome& outcome) {
    // Must run before classifyAssemblerLine changes the state: a directive names a delimiter only
    // outside a block, so inBlockComment has to be the value the line found.
    if (!outcome.firstDelimiterNamed) {
        if (line.holds == AssemblerLine::Holds::Delimiter) {
            outcome.firstDelimiterFound = true;
        } else if (line.holds == AssemblerLine::Holds::Directive && line.namesDelimiter &&
                   !outcome.state.inBlockComment) {
            outcome.firstDelimiterNamed = true;
            outcome.firstDelimiterUntil = lineStart;
        }
    }
    ++outcome.counters.checkedLines;
    classifyAssemblerLine(line, outcome.counters.checkedLines, outcome.counters, outcome.state,
                          outcome.log);
}

// Classifies the lines from both states at once. What a line holds is looked at once for
// both while they have the same delimiter in force, as they mostly do.
void classifyFromBothStates(const WholeLines& lines, AssemblerOutcome& fromOutside,
                            AssemblerOutcome& fromInside) {
    for (std::size_t next = lines.from; next < lines.to;) {
        const std::size_t start = next;
        const Line text = lines.lineAt(start, next);
        const char delimiter = fromOutside.state.blockDelimiter;
        const AssemblerLine line = lookAtAssemblerLine(text, delimiter);
        classify(line, start, fromOutside);
        // After "comment %" the outside state waits for "%", while the inside state took the line
        // as nested and keeps "#", so later lines are looked at once for each.
        classify(fromInside.state.blockDelimiter == delimiter
                     ? line
                     : lookAtAssemblerLine(text, fromInside.state.blockDelimiter),
                 start, fromInside);
    }
}

} // namespace

const AssemblerOutcome* AssemblerChunkSummary::outcomeFrom(const ClassifierState& state,
                                                           std::string_view chunk) const {
    if (!worked || state.blockDepth != 0)
        return nullptr;
    const AssemblerOutcome& outcome = state.inBlockComment ? fromInsideBlock : fromOutsideBlock;
    if (!outcome.log.complete())
        return nullptr;
    if (state.blockDelimiter == assumedDelimiter)
        return &outcome;
    // Neither delimiter made a difference to the lines looked at with the assumed one.
    const std::string_view lookedAt = lines.of(chunk).substr(0, outcome.firstDelimiterUntil);
    // The search of the raw bytes can refuse more than it must: with "#" assumed and "%" in force,
    // "; 50% done" is classed alike for both, yet its "%" gives nullptr.
    if (outcome.firstDelimiterFound || lookedAt.find(state.blockDelimiter) != lookedAt.npos)
        return nullptr;
    return &outcome;
}

void AssemblerChunkWorker::lookOver(std::string_view chunk, std::uint64_t number,
                                    AssemblerChunkSummary& summary) {
    // Cleared first, since an early return would otherwise leave a reused summary offering an
    // earlier chunk's outcomes.
    summary.worked = false;
    summary.textReady = false;
    summary.assumedDelimiter = delimiterInForce_->load(std::memory_order_relaxed);
    index_.setSecondKeyByte(summary.assumedDelimiter);
    const std::optional<ChunkLines> lines = indexWholeLines(chunk, number == 0, index_);
    // Counted first, so that the workers on the chunks ahead have it soon.
    lineFeeds_->count(
        number, lines
                    ? (lines->from > 0 ? 1 : 0) + index_.countLineFeeds(0, lines->to - lines->from)
                    : static_cast<std::uint64_t>(std::count(chunk.begin(), chunk.end(), '\n')));
    if (!lines)
        return;
    summary.lines = *lines;
    const std::string_view text = lines->of(chunk);
    startFrom({.inBlockComment = false, .blockDelimiter = summary.assumedDelimiter}, text.size(),
              summary.fromOutsideBlock);
    startFrom({.inBlockComment = true, .blockDelimiter = summary.assumedDelimiter}, text.size(),
              summary.fromInsideBlock);
    classifyFromBothStates(WholeLines{text, index_, 0, text.size()}, summary.fromOutsideBlock,
                           summary.fromInsideBlock);
    summary.worked = true;

    if (const std::optional<std::uint64_t> before = lineFeeds_->lineFeedsBefore(number)) {
        // The chunk's first line feed ends the line that the chunk before it began.
        summary.textLinesBefore = static_cast<std::int64_t>(number == 0 ? 0 : *before + 1);
        summary.text.clear();
        replay(summary.fromOutsideBlock.log.traces(), summary.textLinesBefore + 1, summary.text);
        summary.textReady = summary.text.complete() && summary.fromOutsideBlock.log.complete();
    }
}

} // namespace zemlo
