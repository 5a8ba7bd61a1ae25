#pragma once

#include "classify/AssemblerClassifier.h"
#include "classify/Traces.h"
#include "common/ClassifierState.h"
#include "common/LineCounters.h"
#include "text/ByteIndex.h"
#include "text/Line.h"

#include <algorithm>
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
// index marks, and those with the delimiter in force. The index marks the delimiter it was
// built for; another one, named since, is scanned for, and where it stands is kept, since
// it is looked for again from further on until a line holds it.
class DecidingLines {
public:
    explicit DecidingLines(const WholeLines& lines) : lines_(lines) {}

    // Whether the index marks where "comment" may begin.
    bool found() const {
        return lines_.index.marksPair(assembler_syntax::DIRECTIVE[0],
                                      assembler_syntax::DIRECTIVE[1]);
    }
    // The start of the first line from `from`, which begins a line, on that may hold
    // "comment" or delimiter; the end of the lines when none does.
    std::size_t next(std::size_t from, char delimiter) {
        const std::size_t word = lines_.index.firstPair(from, lines_.to);
        const std::size_t stop = std::min(word, firstDelimiter(from, delimiter));
        if (stop == ByteIndex::NPOS)
            return lines_.to;
        const std::size_t lineFeed = lines_.index.lastLineFeed(from, stop);
        return lineFeed == ByteIndex::NPOS ? from : lineFeed + 1;
    }

private:
    std::size_t firstDelimiter(std::size_t from, char delimiter) {
        if (lines_.index.marks(delimiter))
            return lines_.index.firstMarked(delimiter, from, lines_.to);
        if (!scanned_ || delimiter != scannedFor_ || (found_ != ByteIndex::NPOS && found_ < from)) {
            const std::size_t at = lines_.block.substr(from, lines_.to - from).find(delimiter);
            found_ = at == std::string_view::npos ? ByteIndex::NPOS : from + at;
            scannedFor_ = delimiter;
            scanned_ = true;
        }
        return found_;
    }

    const WholeLines& lines_;
    bool scanned_ = false;
    char scannedFor_ = 0;
    std::size_t found_ = 0; // of scannedFor_, in the lines scanned
};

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
        // Mostly the ";" stands in the line at `at` or the next.
        const std::size_t linesBetween = index.countLineFeeds(at, semicolon);
        const std::size_t lineStart = linesBetween == 0   ? at
                                      : linesBetween == 1 ? index.firstLineFeed(at, semicolon) + 1
                                                          : index.lastLineFeed(at, semicolon) + 1;
        lineNumber += static_cast<std::int64_t>(linesBetween) + 1;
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
    assembler_lines::DecidingLines decidingLines(lines);
    for (std::size_t start = lines.from; start < lines.to;) {
        if (decidingLines.found()) {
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
