#pragma once

#include "classify/AssemblerClassifier.h"
#include "classify/Traces.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "text/ByteIndex.h"
#include "text/Line.h"

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace zemlo {

// The assembler table read for many lines at once. A line that holds neither "comment" nor
// the delimiter in force is decided without looking at it one by one: length 0 makes it
// empty; else its first ";" decides it as lookAtAssemblerLine does, from where that ";"
// stands, the blanks before it and whether a byte follows it; a line without ";" is
// commented inside a block and a program line outside. None of them opens or closes a
// block, so a run of them comes to the same from either side of one, but for the lines of
// the last kind. The index marks where "comment" may begin and the delimiter it was built
// for; the lines that hold either go through classifyAssemblerLine.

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

// Whether the index finds every line that may hold "comment" or the delimiter.
inline bool indexFindsDecidingLines(const ByteIndex& index, char delimiter) {
    return index.marksPair(assembler_syntax::DIRECTIVE[0], assembler_syntax::DIRECTIVE[1]) &&
           index.marks(delimiter);
}

// The start of the first line from `from` on that may hold "comment" or the delimiter, or
// the end of the lines.
inline std::size_t endOfPlainLines(const WholeLines& lines, std::size_t from) {
    const std::size_t found = lines.index.firstPairOrSecondKeyByte(from, lines.to);
    if (found == ByteIndex::NPOS)
        return lines.to;
    const std::size_t lineFeed = lines.index.lastLineFeed(from, found);
    return lineFeed == ByteIndex::NPOS ? from : lineFeed + 1;
}

// The lines of [from, to) of length 0: lines of blanks only whose bytes are at most the CR
// that reading drops. from begins a line.
inline std::int64_t countEmptyLines(const WholeLines& lines, std::size_t from, std::size_t to) {
    const auto beginsLine = [&](std::size_t at) {
        return at == from || lines.block[at - 1] == '\n';
    };
    std::int64_t empty = 0;
    for (std::size_t lineFeed = lines.index.firstBlankLine(from, to); lineFeed != ByteIndex::NPOS;
         lineFeed = lines.index.firstBlankLine(lineFeed + 1, to))
        if (beginsLine(lineFeed) || (lines.block[lineFeed - 1] == '\r' && beginsLine(lineFeed - 1)))
            ++empty;
    return empty;
}

} // namespace assembler_lines

// Counts the lines of [from, to), which begins a line and holds neither "comment" nor the
// delimiter in force, and writes the trace of each line with ";", its lines numbered on
// from linesBefore.
template <class Traces>
requires std::derived_from<Traces, TraceSink>
    PlainAssemblerLines tallyPlainAssemblerLines(const WholeLines& lines, std::size_t from,
                                                 std::size_t to, std::int64_t linesBefore,
                                                 Traces& traces) {
    const ByteIndex& index = lines.index;
    PlainAssemblerLines tally;
    tally.lines = static_cast<std::int64_t>(index.countLineFeeds(from, to));
    tally.emptyLines = assembler_lines::countEmptyLines(lines, from, to);
    std::int64_t lineNumber = linesBefore;
    for (std::size_t at = from;;) { // at begins a line
        const std::size_t semicolon = index.firstKeyByte(at, to);
        if (semicolon == ByteIndex::NPOS)
            return tally;
        const std::size_t lineFeedBefore = index.lastLineFeed(at, semicolon);
        const std::size_t lineStart = lineFeedBefore == ByteIndex::NPOS ? at : lineFeedBefore + 1;
        lineNumber += static_cast<std::int64_t>(index.countLineFeeds(at, lineStart)) + 1;
        const std::size_t lineFeed = index.firstLineFeed(semicolon, to);
        // The ";" is no CR, so a CR before the line feed lies after it.
        const std::size_t textEnd =
            lines.block[lineFeed - 1] == '\r' && lineFeed - 1 > semicolon ? lineFeed - 1 : lineFeed;
        traces.write(
            {Trace::Kind::SemicolonFound, 0, static_cast<std::uint16_t>(semicolon - lineStart)},
            lineNumber);
        ++tally.semicolonLines;
        if (semicolon == lineStart ||
            (semicolon + 1 < textEnd &&
             index.firstNonBlank(lineStart, semicolon) == ByteIndex::NPOS))
            ++tally.commentedBySemicolon;
        at = lineFeed + 1;
    }
}

// Counts each of the lines as checked and classifies it, as classifyAssemblerLine would one
// by one.
template <class Traces>
requires std::derived_from<Traces, TraceSink>
void classifyAssemblerLines(const WholeLines& lines, LineCounters& counters, ClassifierState& state,
                            Traces& traces) {
    for (std::size_t start = lines.from; start < lines.to;) {
        if (assembler_lines::indexFindsDecidingLines(lines.index, state.blockDelimiter)) {
            const std::size_t end = assembler_lines::endOfPlainLines(lines, start);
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
