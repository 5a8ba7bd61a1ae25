#pragma once

#include "classify/ChunkOutcome.h"
#include "classify/TraceSinks.h"
#include "common/ClassifierState.h"
#include "parallel/HintChain.h"
#include "parallel/LineFeedTally.h"
#include "text/ByteIndex.h"
#include "text/Line.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace zemlo {

// What the chunk engine asks of a syntax: how a chunk is indexed, given the hint (what the
// run last published of its state); the two likely start states of a chunk; classifying
// its whole lines from both at once; whether an outcome worked out from a start state holds
// for the state the run is really in (mayTake, which may ask for the text of the lines),
// and the run's state after it; and where an outcome that does not hold may still hold
// from (resumePoint), for a run that reaches that line in a state that mayResume accepts.
template <class S>
concept ChunkSyntax = requires(ByteIndex& index, const typename S::Hint hint,
                               const WholeLines& lines,
                               std::array<ChunkOutcome<typename S::Notes>, 2>& outcomes,
                               const ClassifierState& state, std::string_view (*linesText)()) {
    { S::makeIndex(std::size_t{}) } -> std::same_as<ByteIndex>;
    S::prepareIndex(index, hint);
    { S::hintOf(state) } -> std::same_as<typename S::Hint>;
    { S::startStates(hint) } -> std::same_as<std::array<ClassifierState, 2>>;
    S::classifyFromEachState(lines, outcomes);
    { S::mayTake(outcomes[0], state, state, linesText) } -> std::same_as<bool>;
    { S::stateAfter(outcomes[0], state) } -> std::same_as<ClassifierState>;
    { S::resumePoint(outcomes[0]) } -> std::same_as<std::optional<ResumePoint>>;
    { S::mayResume(state) } -> std::same_as<bool>;
};

// A syntax whose chunks name the hint for the chunks after them, as assembler's directives
// name the delimiter: its workers guess from the chunks before their own (HintChain) where
// the run's hint may be out of date. namedHint gives what the outcomes name, or nullopt
// for nothing; holdForHint whether outcomes worked out from one hint hold for another too.
template <class S>
concept ChainsHints = requires(const std::array<ChunkOutcome<typename S::Notes>, 2>& outcomes,
                               const typename S::Hint hint, std::string_view lines) {
    { S::namedHint(outcomes) } -> std::same_as<std::optional<typename S::Hint>>;
    { S::holdForHint(outcomes, hint, lines) } -> std::same_as<bool>;
};

// Only chunks that one index covers are classified ahead, so the numbers of their lines fit
// a kept trace.
static_assert(ByteIndex::MAX_BLOCK_SIZE <= std::numeric_limits<std::uint32_t>::max());

// Where the whole lines of a chunk stand: from `from` up to `to`, which follows a line
// feed. The bytes before `from` finish the line that the previous chunk began; the bytes
// from `to` on begin the next one.
struct ChunkLines {
    std::size_t from = 0;
    std::size_t to = 0;

    std::string_view of(std::string_view chunk) const { return chunk.substr(from, to - from); }
};

// A chunk looked over ahead. When classifiedAhead, its whole lines were classified from
// both start states; else its lines are empty and the chunk is to be read line by line.
// When edgesKept, it also holds the bytes around the whole lines, which is all that is
// read of the chunk when an outcome holds; else the chunk is to be read again.
// The traces of the outcome from the first start state are also made into text ahead when
// the line feeds before the chunk were known: the text is right for a run that has read
// textLinesBefore lines by the chunk's first whole line, as it has when the lines before it
// came in as many pieces as the run had last published.
template <class Syntax> struct ChunkSummary {
    using Outcome = ChunkOutcome<typename Syntax::Notes>;
    // Room for every trace that a chunk of chunkSize bytes may write, however short its
    // lines, so that no chunk is read line by line for the traces it holds; and for as much
    // of their text as TEXT_ROOM. Memory is touched only as far as the traces and the text
    // go.
    explicit ChunkSummary(std::size_t chunkSize)
        : outcomes{Outcome(chunkSize / Syntax::LEAST_BYTES_PER_TRACE),
                   Outcome(chunkSize / Syntax::LEAST_BYTES_PER_TRACE)},
          text(TEXT_ROOM), edges(std::make_unique_for_overwrite<char[]>(EDGES_CAPACITY)) {}

    // The text made ahead of one chunk: where nearly every line is traced, the chunks are
    // made smaller so that it fits (measureInput chooses their size).
    static constexpr std::size_t TEXT_ROOM = 288 * 1024;
    // Room for the bytes around the whole lines: some lines of source code are long.
    static constexpr std::size_t EDGES_CAPACITY = 16 * 1024;

    bool classifiedAhead = false;
    ChunkLines lines;
    std::array<ClassifierState, 2> starts{};
    std::array<Outcome, 2> outcomes;
    bool textReady = false;
    std::int64_t textLinesBefore = 0;
    TextAhead text;
    TextAhead::Mark resumeMark; // where the text of the first outcome's resume point begins
    bool edgesKept = false;
    std::unique_ptr<char[]> edges; // the bytes before lines.from, then those from lines.to
    std::size_t tailSize = 0;

    // The bytes before the whole lines and after them, when edgesKept.
    std::string_view head() const { return {edges.get(), lines.from}; }
    std::string_view tail() const { return {edges.get() + lines.from, tailSize}; }

    // The outcome that holds for the chunk's whole lines in state, or nullptr; linesText()
    // gives their text, should the syntax need it.
    template <class LinesText>
    const Outcome* outcomeFor(const ClassifierState& state, const LinesText& linesText) const {
        if (!classifiedAhead)
            return nullptr;
        for (std::size_t start = 0; start < starts.size(); ++start) {
            const Outcome& outcome = outcomes[start];
            if (outcome.traces().complete() &&
                Syntax::mayTake(outcome, starts[start], state, linesText))
                return &outcome;
        }
        return nullptr;
    }
    // Of the outcomes with a resume point, the one whose point comes first, or nullptr: for
    // when no outcome holds for the whole lines.
    const Outcome* resumableOutcome() const {
        const Outcome* first = nullptr;
        std::size_t firstAt = 0;
        for (const Outcome& outcome : outcomes) {
            const std::optional<ResumePoint> point = Syntax::resumePoint(outcome);
            if (classifiedAhead && outcome.traces().complete() && point &&
                (first == nullptr || point->at < firstAt)) {
                first = &outcome;
                firstAt = point->at;
            }
        }
        return first;
    }
    // Whether the text made ahead is what outcome writes for a run that has read linesRead
    // lines by the chunk's first whole line.
    bool textHolds(const Outcome& outcome, std::int64_t linesRead) const {
        return &outcome == &outcomes[0] && textReady && textLinesBefore == linesRead;
    }
};

// The lines that a run has read by the first whole line of a chunk, when every line before
// it was a whole line: one for each line feed before the chunk, and for chunk 0 none, as
// the chunk's first line feed ends the line that the chunk before it began.
inline std::int64_t wholeLinesBefore(std::uint64_t number, std::uint64_t lineFeedsBefore) {
    return static_cast<std::int64_t>(number == 0 ? 0 : lineFeedsBefore + 1);
}

// What the run publishes for the workers, to guess from: `hint`, what they may assume of
// its state, and `piecesBeyond`, how many more lines it has read than wholeLinesBefore
// counts, from lines that came in pieces.
template <class Hint> struct RunHints {
    std::atomic<Hint> hint;
    std::atomic<std::int64_t> piecesBeyond{0};
};

// Looks over chunks on a thread of its own, each on a cache line of its own, so that no
// two threads ever write to one line. The run publishes in `hints` what the workers may
// assume; the line feeds of every chunk go to lineFeeds, and what its lines name for the
// chunks after it to chain, both shared by all.
template <ChunkSyntax Syntax> class alignas(64) ChunkWorker {
public:
    using Summary = ChunkSummary<Syntax>;
    using Hint = typename Syntax::Hint;

    // chunkSize: the bytes of the chunks, which the index is made for.
    ChunkWorker(const RunHints<Hint>& hints, LineFeedTally& lineFeeds, HintChain<Hint>& chain,
                std::size_t chunkSize)
        : hints_(&hints), lineFeeds_(&lineFeeds), chain_(&chain),
          index_(Syntax::makeIndex(chunkSize)) {}

    // Chunk 0 begins the file, and a line; any other begins wherever the chunk before it
    // stopped.
    void lookOver(std::string_view chunk, std::uint64_t number, Summary& summary) {
        summary.classifiedAhead = false;
        summary.textReady = false;
        summary.edgesKept = false;
        summary.lines = {};
        // The run's hint is as old as the chunks held ahead; what the chunks right before
        // this one name, once they are classified, is newer.
        std::optional<Hint> chained;
        if constexpr (ChainsHints<Syntax>)
            chained = chain_->hintFor(number);
        const Hint hint = chained.value_or(hints_->hint.load(std::memory_order_relaxed));
        Syntax::prepareIndex(index_, hint);
        ChunkLines lines;
        const bool indexed = indexWholeLines(chunk, number == 0, lines);
        // Counted first, so that the workers on the chunks ahead have it soon.
        lineFeeds_->count(
            number, indexed
                        ? (lines.from > 0 ? 1 : 0) + index_.countLineFeeds(0, lines.to - lines.from)
                        : static_cast<std::uint64_t>(std::count(chunk.begin(), chunk.end(), '\n')));
        if (!indexed) {
            chain_->tell(number, false, std::nullopt);
            return;
        }
        summary.lines = lines;
        const std::string_view text = lines.of(chunk);
        const WholeLines whole{text, index_, 0, text.size()};
        classifyFrom(hint, whole, summary);
        if constexpr (ChainsHints<Syntax>) {
            // Where the chunks before were not all classified yet, they most likely are now:
            // where what they name differs from the run's hint and would change these lines,
            // the lines are classified again from it.
            if (!chained) {
                if (const std::optional<Hint> named = chain_->hintFor(number);
                    named && *named != hint && !Syntax::holdForHint(summary.outcomes, *named, text))
                    classifyFrom(*named, whole, summary);
            }
            chain_->tell(number, true, Syntax::namedHint(summary.outcomes));
        }
        summary.classifiedAhead = true;
        keepEdges(chunk, summary);
        makeTextAhead(number, summary);
    }

private:
    // The index was made for the hint first assumed; the syntax's classifier looks past it
    // where the lines are classified from another.
    static void classifyFrom(Hint hint, const WholeLines& lines, Summary& summary) {
        summary.starts = Syntax::startStates(hint);
        for (std::size_t start = 0; start < summary.starts.size(); ++start)
            summary.outcomes[start].startFrom(summary.starts[start]);
        Syntax::classifyFromEachState(lines, summary.outcomes);
    }

    // Finds the chunk's whole lines and indexes them, so that positions in the index count
    // from lines.from. False when the chunk ends no line, when its lines are more than the
    // index covers, or when they hold a NUL, a 0x1A byte or a line that comes in pieces:
    // such a chunk is read line by line.
    bool indexWholeLines(std::string_view chunk, bool beginsFile, ChunkLines& lines) {
        const std::size_t firstLineFeed = chunk.find('\n');
        if (firstLineFeed == std::string_view::npos || chunk.size() > index_.capacity())
            return false;
        lines = {beginsFile ? 0 : firstLineFeed + 1, chunk.rfind('\n') + 1};
        index_.build(lines.of(chunk));
        return !index_.holdsControlBytes() && !index_.holdsLongLine();
    }

    static void keepEdges(std::string_view chunk, Summary& summary) {
        const std::string_view tail = chunk.substr(summary.lines.to);
        if (summary.lines.from + tail.size() > Summary::EDGES_CAPACITY)
            return;
        std::copy(chunk.begin(), chunk.begin() + summary.lines.from, summary.edges.get());
        std::copy(tail.begin(), tail.end(), summary.edges.get() + summary.lines.from);
        summary.tailSize = tail.size();
        summary.edgesKept = true;
    }

    void makeTextAhead(std::uint64_t number, Summary& summary) const {
        const std::optional<std::uint64_t> before = lineFeeds_->lineFeedsBefore(number);
        if (!before)
            return;
        // A line in pieces before the chunk counts as more than one line: as many more as
        // the run had read when it last looked.
        summary.textLinesBefore = wholeLinesBefore(number, *before) +
                                  hints_->piecesBeyond.load(std::memory_order_relaxed);
        summary.text.clear();
        const TraceLog& log = summary.outcomes[0].traces();
        // Marked where the traces from its resume point begin, should the run take it so.
        const std::optional<ResumePoint> point = Syntax::resumePoint(summary.outcomes[0]);
        const std::span<const KeptTrace> kept = log.kept();
        const std::size_t split = point ? std::min(point->tracesBefore, kept.size()) : kept.size();
        replay(kept.first(split), summary.textLinesBefore + 1, summary.text);
        summary.resumeMark = summary.text.mark();
        replay(kept.subspan(split), summary.textLinesBefore + 1, summary.text);
        summary.textReady = summary.text.complete() && log.complete();
    }

    const RunHints<Hint>* hints_;
    LineFeedTally* lineFeeds_;
    HintChain<Hint>* chain_;
    ByteIndex index_;
};

} // namespace zemlo
