#include "tree/git/BufferMeasure.h"

#include "classify/AssemblerSyntax.h"
#include "classify/CFamilySyntax.h"
#include "classify/Traces.h"
#include "common/ClassifierState.h"
#include "common/LineBuffer.h"
#include "text/TextModeInput.h"

#include <algorithm>

namespace zemlo {
namespace {

constexpr std::size_t LEAST_BLOCK_SIZE = 4096;
constexpr char END_OF_TEXT = '\x1a';
constexpr auto PIECE_LENGTH = static_cast<std::size_t>(MAX_PIECE_LENGTH);

// Counts the messages among the traces: each writes one line to standard error.
class MessageTally final : public TraceSink {
public:
    void write(const Trace& trace, std::int64_t) override {
        if (traceStream(trace.kind) == TraceStream::Error)
            ++messages_;
    }
    std::int64_t messages() const { return messages_; }

private:
    std::int64_t messages_ = 0;
};

// Hands the bytes to the text-mode reader a block at a time, as zemlo reads a file, each
// block indexed for the state that its first line finds.
template <class Syntax, class OnPiece>
void readBlocks(std::string_view bytes, const ClassifierState& state, OnPiece&& onPiece) {
    const std::size_t blockSize =
        std::clamp(bytes.size(), LEAST_BLOCK_SIZE, ByteIndex::MAX_BLOCK_SIZE);
    TextModeLines lines(Syntax::makeIndex(blockSize));
    while (!bytes.empty()) {
        const std::string_view block = bytes.substr(0, blockSize);
        bytes.remove_prefix(block.size());
        Syntax::prepareIndex(lines.index(), Syntax::hintOf(state));
        if (!lines.feed(block, onPiece))
            break;
    }
    lines.finish(onPiece);
}

template <class Syntax> BufferCounts measureIn(std::string_view bytes) {
    BufferCounts counts;
    ClassifierState state;
    MessageTally traces;
    readBlocks<Syntax>(bytes, state, Syntax::classifying(counts.lines, state, traces));
    counts.messages = traces.messages();
    return counts;
}

LineClass classMoved(const LineCounters& moved) {
    if (moved.commentedLines != 0)
        return LineClass::Commented;
    if (moved.emptyLines != 0)
        return LineClass::Empty;
    if (moved.programLines != 0)
        return LineClass::Program;
    return LineClass::None;
}

template <class Syntax>
std::vector<PieceClasses::Piece> piecesIn(std::string_view bytes, std::size_t mostLikely) {
    std::vector<PieceClasses::Piece> pieces;
    pieces.reserve(mostLikely); // most lines are a piece each
    LineCounters counters;
    ClassifierState state;
    MessageTally traces;
    const auto classify = Syntax::classifying(counters, state, traces);
    // Taking pieces alone, never runs of whole lines, so that each line's class is seen.
    readBlocks<Syntax>(bytes, state, [&](const Line& line) {
        const LineCounters before = counters;
        const std::int64_t messagesBefore = traces.messages();
        classify(line);
        const auto messages = std::min<std::int64_t>(traces.messages() - messagesBefore, 255);
        pieces.push_back({classMoved(counters - before), static_cast<std::uint8_t>(messages)});
    });
    return pieces;
}

// How many pieces zemlo reads for the physical line from start to end (its line feed, or
// the end of the bytes), where its reading stops at stop, a 0x1A byte or the end. A line
// that a line feed ends is at least one piece, its line feed alone; a CR right before that
// line feed is dropped; a line of exactly MAX_PIECE_LENGTH bytes is followed by an empty
// piece.
std::size_t piecesOfLine(std::string_view bytes, std::size_t start, std::size_t end,
                         std::size_t stop) {
    if (start >= stop)
        return 0;
    if (end < stop && end < bytes.size()) {
        std::size_t length = end - start;
        if (length > 0 && bytes[end - 1] == '\r')
            --length;
        return length / PIECE_LENGTH + 1;
    }
    const std::size_t length = std::min(end, stop) - start;
    return (length + PIECE_LENGTH - 1) / PIECE_LENGTH;
}

} // namespace

BufferCounts measureBytes(std::string_view bytes, SourceMode mode) {
    if (mode == SourceMode::CFamily)
        return measureIn<CFamilySyntax>(bytes);
    return measureIn<AssemblerSyntax>(bytes);
}

PieceClasses PieceClasses::of(std::string_view bytes, SourceMode mode) {
    PieceClasses classes;
    const auto lineFeeds = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    classes.firstPiece_.reserve(lineFeeds + 2);
    classes.pieces_ = mode == SourceMode::CFamily ? piecesIn<CFamilySyntax>(bytes, lineFeeds + 1)
                                                  : piecesIn<AssemblerSyntax>(bytes, lineFeeds + 1);
    const std::size_t stop = std::min(bytes.find(END_OF_TEXT), bytes.size());
    std::size_t pieces = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        pieces += piecesOfLine(bytes, start, end, stop);
        classes.firstPiece_.push_back(pieces);
        start = end + 1;
    }
    // The reader and the count above are two readings of the same rules; should they ever
    // part, the lines keep the pieces read, the last line taking any the count left over.
    if (pieces != classes.pieces_.size()) {
        for (std::size_t& first : classes.firstPiece_)
            first = std::min(first, classes.pieces_.size());
        classes.firstPiece_.back() = classes.pieces_.size();
    }
    return classes;
}

bool PieceClasses::sameLine(std::size_t line, const PieceClasses& other,
                            std::size_t otherLine) const {
    return std::equal(begin(line), end(line), other.begin(otherLine), other.end(otherLine));
}

void addPieces(const PieceClasses& classes, std::size_t from, std::size_t to,
               BufferCounts& counts) {
    for (auto piece = classes.begin(from); piece != classes.begin(to); ++piece) {
        ++counts.lines.checkedLines;
        counts.messages += piece->messages;
        switch (piece->lineClass) {
        case LineClass::Commented:
            ++counts.lines.commentedLines;
            break;
        case LineClass::Empty:
            ++counts.lines.emptyLines;
            break;
        case LineClass::Program:
            ++counts.lines.programLines;
            break;
        case LineClass::None:
            break;
        }
    }
}

} // namespace zemlo
