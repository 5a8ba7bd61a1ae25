#pragma once

#include "classify/AssemblerClassifier.h"
#include "classify/Traces.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "text/ByteIndex.h"
#include "text/Line.h"

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zemlo {

// The assembler table read for many lines at once. A line that holds neither "comment" nor
// the delimiter in force is decided without looking at it one by one: length 0 makes it
// empty; else its first ";" decides it as lookAtAssemblerLine does, from where that ";"
// stands, the blanks before it and whether a byte follows it; a line without ";" is
// commented inside a block and a program line outside. None of them opens or closes a
// block, so a run of them comes to the same from either side of one, but for the lines of
// the last kind. The lines that may hold "comment", which the index finds, or the
// delimiter go through classifyAssemblerLine.

// What a run of such lines comes to.
struct PlainAssemblerLines {
    std::int64_t lines = 0;
    std::int64_t emptyLines = 0;     // of length 0
    std::int64_t semicolonLines = 0; // holding ";"
    std::int64_t commentedBySemicolon = 0;

    void addTo(LineCounters& counters, const ClassifierState& state) const {
        counters.checkedLines += lines;
        counters.emptyLines += emptyLines;
        counters.commentedLines += commentedBySemicolon;
        const std::int64_t others = lines - emptyLines - semicolonLines;
        (state.inBlockComment ? counters.commentedLines : counters.programLines) += others;
    }
};

namespace assembler_lines {

// Where the lines that may decide a block begin: those that may hold "comment", which the
// index marks, and those with the delimiter in force, which the index marks when it was
// built for it and which is scanned for otherwise. The lines are asked about in order, so
// each place found stays the first one on until the lines pass it: it is looked for again
// only then, and a search goes over each byte once however many lines decide.
class DecidingLines {
public:
    explicit DecidingLines(const WholeLines& lines) : lines_(lines) {}

    // Whether they can be told: the index marks where "comment" may begin.
    bool available() const {
        return lines_.index.marksPair(assembler_syntax::DIRECTIVE[0],
                                      assembler_syntax::DIRECTIVE[1]);
    }
    // The start of the first line from `from`, which begins a line and is no earlier than
    // the last one asked about, on that may hold "comment" or delimiter; the end of the
    // lines when none does.
    std::size_t next(std::size_t from, char delimiter) {
        const std::size_t directive = directive_.from(
            from, [&](std::size_t at) { return lines_.index.firstPair(at, lines_.to); });
        if (delimiter != delimiterFor_) {
            delimiter_ = {};
            delimiterFor_ = delimiter;
        }
        const std::size_t stop = std::min(directive, delimiter_.from(from, [&](std::size_t at) {
            return firstDelimiter(at, delimiter);
        }));
        if (stop == ByteIndex::NPOS)
            return lines_.to;
        const std::size_t lineFeed = lines_.index.lastLineFeed(from, stop);
        return lineFeed == ByteIndex::NPOS ? from : lineFeed + 1;
    }

private:
    // The first place at or after some position that a search found, or NPOS for none up to
    // the end of the lines.
    struct Found {
        bool searched = false;
        std::size_t at = ByteIndex::NPOS;

        template <class Search> std::size_t from(std::size_t position, const Search& search) {
            if (!searched || (at != ByteIndex::NPOS && at < position)) {
                at = search(position);
                searched = true;
            }
            return at;
        }
    };

    std::size_t firstDelimiter(std::size_t from, char delimiter) const {
        if (lines_.index.marks(delimiter))
            return lines_.index.firstMarked(delimiter, from, lines_.to);
        const std::size_t at = lines_.block.substr(from, lines_.to - from).find(delimiter);
        return at == std::string_view::npos ? ByteIndex::NPOS : from + at;
    }

    const WholeLines& lines_;
    Found directive_;
    char delimiterFor_ = 0;
    Found delimiter_; // of delimiterFor_
};

// Whether the text of the line goes on after position, which holds no line end: the line
// feed does not follow, nor a CR that reading drops before it. Without a branch, since
// whether it does changes from one line to the next; a CR at position + 1 is no line end,
// so position + 2 is in the line too.
inline bool textFollows(std::string_view block, std::size_t position) {
    const char next = block[position + 1];
    const bool carriageReturn = next == '\r';
    const char afterNext = block[position + 1 + (carriageReturn ? 1 : 0)];
    return (next != '\n') & !(carriageReturn & (afterNext == '\n'));
}

// The lines of a run, a word of the index at a time: which of them end in the word, begin in
// it and find their first ";" in it. The first stop of a line, its first ";" or else its
// line feed, is where a carry started at the line's start stops when the line starts are
// added to the bytes that are no stop, as in the index's own first events:
//
//     bytes              a ; b ; | | c |
//     stops              0 1 0 1 1 1 0 1
//     starts             1 0 0 0 0 1 1 0   the run's start, and after each "|"
//     not stops + starts 0 1 1 0 0 1 0 1   each carry stops at its line's first stop
//     & stops            0 1 0 0 0 1 0 1   the first ";", and the "|" of the lines without
//
// A carry out of bit 63 goes on into the next word, as does a start after a line feed in
// bit 63.
class LineWalk {
public:
    struct Word {
        std::size_t position = 0; // of bit 0
        std::uint64_t lineFeeds = 0;
        std::uint64_t starts = 0;
        std::uint64_t firstSemicolons = 0;
        std::uint64_t firstEvents = 0;
        std::uint64_t oneByteLineEnds = 0; // the line feeds of lines of one byte
    };

    LineWalk(const ByteIndex& index, std::size_t from, std::size_t to)
        : index_(index), from_(from), to_(to), nextWord_(from / 64), lineStart_(from) {}

    // Moves on to the next word of the run; false after its last.
    bool next() {
        if (from_ >= to_ || nextWord_ > (to_ - 1) / 64)
            return false;
        if (nextWord_ > from_ / 64) {
            lineStart_ = lineStartOf(63);
            linesBefore_ += std::popcount(word_.lineFeeds);
        }
        const std::size_t w = nextWord_++;
        std::uint64_t inRange = ~std::uint64_t{0};
        std::uint64_t runStart = 0;
        if (w == from_ / 64) {
            inRange <<= from_ % 64;
            runStart = std::uint64_t{1} << (from_ % 64);
        }
        if (w == (to_ - 1) / 64 && to_ % 64 != 0)
            inRange &= ~(~std::uint64_t{0} << (to_ % 64));
        const ByteIndex::LineBits bits = index_.lineBitsAt(w);
        const std::uint64_t startAtLastBit = word_.starts >> 63;
        word_.position = 64 * w;
        word_.lineFeeds = bits.lineFeeds & inRange;
        word_.starts = ((word_.lineFeeds << 1) | startAtNextWord_ | runStart) & inRange;
        startAtNextWord_ = word_.lineFeeds >> 63;
        const std::uint64_t semicolons = bits.keyBytes & inRange;
        const std::uint64_t stops = semicolons | word_.lineFeeds;
        const std::uint64_t sum = ~stops + word_.starts;
        const std::uint64_t withCarry = sum + carry_;
        carry_ = (sum < word_.starts || withCarry < carry_) ? 1 : 0;
        word_.firstSemicolons = withCarry & semicolons;
        word_.firstEvents = bits.firstEvents;
        word_.oneByteLineEnds = word_.lineFeeds & ((word_.starts << 1) | startAtLastBit);
        return true;
    }

    const Word& word() const { return word_; }
    // Where the line that holds bit of the word begins.
    std::size_t lineStartOf(unsigned bit) const {
        const std::uint64_t startsUpTo = word_.starts & (~std::uint64_t{0} >> (63 - bit));
        if (startsUpTo == 0)
            return lineStart_;
        return word_.position + 63 - static_cast<std::size_t>(std::countl_zero(startsUpTo));
    }
    // How many lines of the run end before bit of the word.
    std::int64_t linesEndedBefore(unsigned bit) const {
        const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
        return linesBefore_ + std::popcount(word_.lineFeeds & below);
    }

private:
    const ByteIndex& index_;
    std::size_t from_;
    std::size_t to_;
    std::size_t nextWord_;
    Word word_;
    std::uint64_t startAtNextWord_ = 0;
    std::uint64_t carry_ = 0;      // a line goes on into the next word without a stop yet
    std::size_t lineStart_;        // of the line that goes on into the word
    std::int64_t linesBefore_ = 0; // that ended before the word
};

} // namespace assembler_lines

// Counts the lines of [from, to), which begins a line and holds neither "comment" nor the
// delimiter in force, and writes the trace of each line with ";", its lines numbered on
// from linesBefore.
template <std::derived_from<TraceSink> Traces>
PlainAssemblerLines tallyPlainAssemblerLines(const WholeLines& lines, std::size_t from,
                                             std::size_t to, std::int64_t linesBefore,
                                             Traces& traces) {
    PlainAssemblerLines tally;
    assembler_lines::LineWalk walk(lines.index, from, to);
    while (walk.next()) {
        const assembler_lines::LineWalk::Word& word = walk.word();
        tally.lines += std::popcount(word.lineFeeds);
        // A line of length 0 is its line feed alone, or a CR that reading drops before it.
        tally.emptyLines += std::popcount(word.lineFeeds & word.starts);
        for (std::uint64_t rest = word.oneByteLineEnds; rest != 0; rest &= rest - 1)
            if (lines.block[word.position + static_cast<std::size_t>(std::countr_zero(rest)) - 1] ==
                '\r')
                ++tally.emptyLines;
        for (std::uint64_t rest = word.firstSemicolons; rest != 0; rest &= rest - 1) {
            const auto bit = static_cast<unsigned>(std::countr_zero(rest));
            const std::size_t semicolon = word.position + bit;
            const std::size_t lineStart = walk.lineStartOf(bit);
            traces.write(
                {Trace::Kind::SemicolonFound, 0, static_cast<std::uint16_t>(semicolon - lineStart)},
                linesBefore + walk.linesEndedBefore(bit) + 1);
            ++tally.semicolonLines;
            // Only blanks before the ";", which the index tells as the line's first event.
            const bool leading = (word.firstEvents >> bit & 1) != 0;
            tally.commentedBySemicolon +=
                (semicolon == lineStart) |
                (leading & assembler_lines::textFollows(lines.block, semicolon));
        }
    }
    return tally;
}

// Counts each of the lines as checked and classifies it, as classifyAssemblerLine would one
// by one.
template <class Traces>
requires std::derived_from<Traces, TraceSink>
void classifyAssemblerLines(const WholeLines& lines, LineCounters& counters, ClassifierState& state,
                            Traces& traces) {
    assembler_lines::DecidingLines decidingLines(lines);
    for (std::size_t start = lines.from; start < lines.to;) {
        if (decidingLines.available()) {
            const std::size_t end = decidingLines.next(start, state.blockDelimiter);
            tallyPlainAssemblerLines(lines, start, end, counters.checkedLines, traces)
                .addTo(counters, state);
            start = end;
            if (start == lines.to)
                return;
        }
        std::size_t next = 0;
        const Line line = lines.lineAt(start, next);
        ++counters.checkedLines;
        classifyAssemblerLine(line, counters, state, traces);
        start = next;
    }
}

} // namespace zemlo
