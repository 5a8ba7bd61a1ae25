#include "classify/CFamilyClassifier.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zemlo {

// The C-family table read for many lines at once, each line decided from the index and, for
// the few lines that hold "/", a handful of bytes beside each "/". Outside a block comment a
// line's first non-blank byte decides it unless that byte is "/": blanks only make it empty
// (rows 1 and 6), any other byte a program line (rows 5 and 10). Inside a block, a line
// without "/" cannot hold "*/", so it is a commented line (rows 2 and 4). The lines that
// begin with "/" (rows 7 to 9, and 11 to 13 when indented) and the lines of a block that
// hold "/" (rows 3 and 4) are read by the functions below, which answer as the table's scans
// do; tests/unit/CFamilyTexts.h holds the texts on which the two are compared.

namespace {

// What the lines before a stop come to: stop is the first position of [from, to) where a
// line that needs a closer look holds "/", or NPOS; lines counts the lines that end before
// it, blankLines those of them that hold blanks only, and lineComments those that begin
// with "//" after blanks, if any.
struct LinesBeforeStop {
    std::size_t stop = ByteIndex::NPOS;
    std::int64_t lines = 0;
    std::int64_t blankLines = 0;
    std::int64_t lineComments = 0;
};

enum class BlockSide { Outside, Inside };

// Outside a block, where each indented "/" that begins a line meets its next "/" or line
// feed, whichever comes first: a carry started at each such "/" runs up through the bytes
// that are neither and stops at the first that is, as in the index's first events. Bits
// lowest position first, "." a blank, "|" a line feed:
//
//     bytes                   . / x * / | . / x | /
//     indented                0 1 0 0 0 0 0 1 0 0 0   the "/" of lines that begin after blanks
//     events                  0 0 0 0 1 1 0 0 0 1 1   "/" and "|", less those
//     not events + indented   1 0 0 0 1 0 1 0 0 1 0   each carry stops where it meets one
//     & events                0 0 0 0 1 0 0 0 0 1 0
//
// so the first line holds a further "/" (row 11) and the second ends without one (rows 12
// and 13). A carry out of bit 63 goes on into the next word.
class FurtherSlashes {
public:
    // The first "/" or line feed after each indented "/" of the word, among events.
    [[gnu::always_inline]] std::uint64_t meet(std::uint64_t indented, std::uint64_t events) {
        // A carry into the word and an indented "/" at its bit 0 never meet, since no carry
        // crosses a line feed and that "/" is its line's first event: one add does both.
        const std::uint64_t sum = ~events + (indented | carry_);
        carry_ = sum < ~events ? 1 : 0;
        return sum & events;
    }

private:
    std::uint64_t carry_ = 0;
};

// What one word of the index comes to: where the pass stops in it, and the lines ending in
// it that are commented. Outside a block, a line whose first non-blank bytes are "//" is a
// commented line, indented or not (rows 7 and 11), and so is an indented "/" with a further
// "/" (row 11); a line that begins with "/" and another byte stops the pass at its "/", and
// an indented "/" without a further one at its line feed. Inside a block any "/" stops it.
struct WordLook {
    std::uint64_t stops;
    std::uint64_t commented;
};

template <BlockSide SIDE> class WordLooks {
public:
    // The run begins a line at from.
    explicit WordLooks(std::size_t from) : lineStartsCarried_(std::uint64_t{1} << (from % 64)) {}

    // A word's bits, with the key bytes of the next word, as a "/" in bit 63 that begins a
    // line has its line's rest there.
    [[gnu::always_inline]] WordLook look(const ByteIndex::LineBits& bits,
                                         std::uint64_t nextKeyBytes) {
        if constexpr (SIDE == BlockSide::Inside) {
            return {bits.keyBytes, 0};
        } else {
            const std::uint64_t slashFollows = (bits.keyBytes >> 1) | (nextKeyBytes << 63);
            const std::uint64_t leadingSlashes = bits.keyBytes & bits.firstEvents;
            const std::uint64_t lineStarts = (bits.lineFeeds << 1) | lineStartsCarried_;
            lineStartsCarried_ = bits.lineFeeds >> 63;
            const std::uint64_t indented = leadingSlashes & ~slashFollows & ~lineStarts;
            const std::uint64_t met =
                furtherSlashes_.meet(indented, (bits.keyBytes | bits.lineFeeds) & ~indented);
            return {(leadingSlashes & ~slashFollows & lineStarts) | (met & bits.lineFeeds),
                    (leadingSlashes & slashFollows) | (met & bits.keyBytes)};
        }
    }

private:
    std::uint64_t lineStartsCarried_;
    FurtherSlashes furtherSlashes_;
};

// The lines that end in a word below the bits of counted, added to run's.
[[gnu::always_inline]] inline void countLines(LinesBeforeStop& run, const ByteIndex::LineBits& bits,
                                              std::uint64_t commented, std::uint64_t counted) {
    run.lines += std::popcount(bits.lineFeeds & counted);
    run.blankLines += std::popcount(bits.lineFeeds & bits.firstEvents & counted);
    run.lineComments += std::popcount(commented & counted);
}

// The run up to the lowest of the stops in word w.
[[gnu::always_inline]] inline LinesBeforeStop stopIn(LinesBeforeStop run, std::size_t w,
                                                     const ByteIndex::LineBits& bits,
                                                     std::uint64_t commented, std::uint64_t stops) {
    countLines(run, bits, commented, (stops - 1) & ~stops);
    run.stop = 64 * w + static_cast<std::size_t>(std::countr_zero(stops));
    return run;
}

// One pass over the index, a word at a time: the stop and the lines before it together.
// A blank line's first event is its line feed, so blank lines are the line feeds that are
// also first events. Every word but the last is whole in the run and holds no stop, most
// of the time, so those are counted without a limit, and the word that stops the pass and
// the last word up to theirs. from < to, and begins a line.
template <BlockSide SIDE>
[[gnu::always_inline]] inline LinesBeforeStop linesBeforeStop(const ByteIndex& index,
                                                              std::size_t from, std::size_t to) {
    const std::size_t lastWord = (to - 1) / 64;
    WordLooks<SIDE> looks(from);
    LinesBeforeStop run;
    // The bits before the run are dropped from its first word.
    ByteIndex::LineBits bits = index.lineBitsAt(from / 64);
    const std::uint64_t fromRun = ~std::uint64_t{0} << (from % 64);
    bits = {bits.lineFeeds & fromRun, bits.keyBytes & fromRun, bits.firstEvents & fromRun};
    std::size_t w = from / 64;
    for (; w < lastWord; ++w) {
        const ByteIndex::LineBits next = index.lineBitsAt(w + 1);
        const WordLook look = looks.look(bits, next.keyBytes);
        if (look.stops != 0) [[unlikely]]
            return stopIn(run, w, bits, look.commented, look.stops);
        countLines(run, bits, look.commented, ~std::uint64_t{0});
        bits = next;
    }
    // The run ends at a line feed, so no "/" of it is at bit 63 of its last word: the next
    // word's bits are not needed, nor are those from to on, which may be another run's.
    const std::uint64_t inRun =
        to % 64 == 0 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} << (to % 64));
    const WordLook look = looks.look(bits, 0);
    if (const std::uint64_t stops = look.stops & inRun; stops != 0)
        return stopIn(run, w, bits, look.commented, stops);
    countLines(run, bits, look.commented, inRun);
    return run;
}

enum class SlashLineClass { Commented, OpensBlockCommented, OpensBlock, None };

// Rows 7 to 9 for a line outside a block that begins with "/", at slash, and ends at lineFeed.
// The scans for "//" and "/*" find any "/" directly before a "/" or a "*": a match that
// breaks on a byte other than "/" loses no start, and the scan for "/*" only runs on a line
// without "//". The byte after a "/" is always there: at worst the line feed, or the CR that
// reading drops before it, neither of which is "/" or "*".
SlashLineClass slashFirstClass(const WholeLines& lines, std::size_t slash, std::size_t lineFeed) {
    bool opening = false;
    for (std::size_t at = slash; at != ByteIndex::NPOS;
         at = lines.index.firstKeyByte(at + 1, lineFeed)) {
        if (lines.block[at + 1] == '/')
            return SlashLineClass::Commented;
        opening = opening || lines.block[at + 1] == '*';
    }
    return opening ? SlashLineClass::OpensBlockCommented : SlashLineClass::None;
}

// Rows 12 and 13 for a line outside a block that ends at lineFeed and whose first non-blank
// byte, after blanks, is its only "/": a "*" anywhere opens a block. Only blanks stand before
// that "/", and no "/" after it, so the bytes from the line feed back to the first "/" met
// are all that may hold one.
SlashLineClass indentedSlashClass(const WholeLines& lines, std::size_t lineFeed) {
    for (std::size_t at = lineFeed - 1; lines.block[at] != '/'; --at)
        if (lines.block[at] == '*')
            return SlashLineClass::OpensBlock;
    return SlashLineClass::None;
}

// Rows 3 and 4: whether the line of a block that holds its first "/" at slash, and ends at
// lineFeed, holds "*/" as the table's scan finds it. That scan never backs up, so in a run
// of "*" it starts a match at the first, third, fifth... and a "/" completes one only after
// a run of odd length ("*/" and "***/" close, "**/" does not). A run cannot reach back past
// the line's start, since a line feed is no "*", nor past the first line of the run.
bool closesBlock(const WholeLines& lines, std::size_t slash, std::size_t lineFeed) {
    const std::string_view block = lines.block;
    for (std::size_t at = slash; at != ByteIndex::NPOS;
         at = lines.index.firstKeyByte(at + 1, lineFeed)) {
        std::size_t runStart = at;
        while (runStart > lines.from && block[runStart - 1] == '*')
            --runStart;
        if ((at - runStart) % 2 == 1)
            return true;
    }
    return false;
}

// The whole table, inlined into each of the functions below, so that the compiler may use
// their instructions in it.
[[gnu::always_inline]] inline void classifyLines(const WholeLines& lines, LineCounters& counters,
                                                 ClassifierState& state, TraceSink& traces) {
    const ByteIndex& index = lines.index;
    std::size_t start = lines.from;
    while (start < lines.to) {
        if (state.inBlockComment) {
            const LinesBeforeStop run = linesBeforeStop<BlockSide::Inside>(index, start, lines.to);
            counters.checkedLines += run.lines;
            counters.commentedLines += run.lines;
            if (run.stop == ByteIndex::NPOS)
                return;
            const std::size_t lineFeed = index.firstLineFeed(run.stop, lines.to);
            ++counters.checkedLines;
            ++counters.commentedLines;
            if (closesBlock(lines, run.stop, lineFeed)) {
                --state.blockDepth;
                state.inBlockComment = false;
                traces.write({Trace::Kind::BlockEnded, 0, 0}, counters.checkedLines);
            }
            start = lineFeed + 1;
            continue;
        }
        const LinesBeforeStop run = linesBeforeStop<BlockSide::Outside>(index, start, lines.to);
        counters.checkedLines += run.lines;
        counters.emptyLines += run.blankLines;
        counters.commentedLines += run.lineComments;
        counters.programLines += run.lines - run.blankLines - run.lineComments;
        if (run.stop == ByteIndex::NPOS)
            return;
        // The pass stops at the "/" of a line that begins with it, or at the line feed of an
        // indented "/" without a further one.
        const bool indented = lines.block[run.stop] == '\n';
        const std::size_t lineFeed = indented ? run.stop : index.firstLineFeed(run.stop, lines.to);
        ++counters.checkedLines;
        switch (indented ? indentedSlashClass(lines, lineFeed)
                         : slashFirstClass(lines, run.stop, lineFeed)) {
        case SlashLineClass::Commented:
            ++counters.commentedLines;
            break;
        case SlashLineClass::OpensBlockCommented:
            ++counters.commentedLines;
            state.inBlockComment = true;
            ++state.blockDepth;
            break;
        case SlashLineClass::OpensBlock:
            state.inBlockComment = true;
            ++state.blockDepth;
            break;
        case SlashLineClass::None:
            break;
        }
        start = lineFeed + 1;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The pass over the words is mostly bit logic that keeps every arithmetic unit busy, and
// the bit instructions of nearly every x86-64 processor since 2013 ("and not", above all)
// take a twelfth of it away.
[[gnu::target("bmi,bmi2")]] void classifyLinesWithBitInstructions(const WholeLines& lines,
                                                                  LineCounters& counters,
                                                                  ClassifierState& state,
                                                                  TraceSink& traces) {
    classifyLines(lines, counters, state, traces);
}

bool processorHasBitInstructions() {
    static const bool has = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    return has;
}
#endif

} // namespace

void classifyCFamilyLines(const WholeLines& lines, LineCounters& counters, ClassifierState& state,
                          TraceSink& traces) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (processorHasBitInstructions()) {
        classifyLinesWithBitInstructions(lines, counters, state, traces);
        return;
    }
#endif
    classifyLines(lines, counters, state, traces);
}

} // namespace zemlo
