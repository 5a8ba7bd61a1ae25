#pragma once

#include "common/LineBuffer.h"
#include "text/ByteIndex.h"
#include "text/Line.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zemlo {

// Turns the raw bytes of a file, handed over block by block, into the lines that the tool
// classifies, as a text-mode read of LINE_BUFFER_SIZE bytes at a time gives them:
// - a CR directly before an LF is dropped, also when the two stand in different blocks;
//   a CR anywhere else stays in the line;
// - a 0x1A byte ends the input, as if the file ended there;
// - a line longer than MAX_PIECE_LENGTH bytes comes as several pieces of at most that
//   many bytes, and a line of exactly that many bytes is followed by an empty piece (its
//   line feed alone);
// - a last line without a line feed is a piece like any other; an empty file gives none;
// - a piece's text ends at its first NUL byte.
// Pieces are passed to the callback as Lines that view the block or a small buffer of the
// splitter's own, valid during the call only; a piece in the block comes with the block's
// index, built for keyByte. A callback that also takes WholeLines gets the runs of lines
// that are simply their bytes in the block that way, many lines at a time. Memory stays the
// same however long a line is.
class TextModeLines {
public:
    explicit TextModeLines(char keyByte) : index_(keyByte) {}
    // With an index of the caller's making, which may mark more than the key byte.
    explicit TextModeLines(ByteIndex index) : index_(std::move(index)) {}

    // The index that the next feed builds for its block: a caller may choose its second
    // key byte before each feed.
    ByteIndex& index() { return index_; }

    // Hands the pieces completed by block to onPiece. Returns false once a 0x1A byte has
    // ended the input: the rest of the block and later blocks are not looked at. Call
    // finish afterwards.
    template <class OnPiece> bool feed(std::string_view block, OnPiece&& onPiece) {
        while (!block.empty() && !ended_) {
            const std::string_view part = block.substr(0, index_.capacity());
            feedIndexed(part, onPiece);
            block.remove_prefix(part.size());
        }
        return !ended_;
    }

    // The input is over: hands on the last line, when it had no line feed.
    template <class OnPiece> void finish(OnPiece&& onPiece) {
        if (heldCarriageReturn_) {
            heldCarriageReturn_ = false;
            appendToPending("\r", onPiece); // no line feed followed, so the CR is text
        }
        if (pendingLength_ > 0)
            emitPending(onPiece);
    }

private:
    static constexpr std::size_t PIECE_LENGTH = MAX_PIECE_LENGTH;

    template <class OnPiece> void feedIndexed(std::string_view part, OnPiece& onPiece) {
        index_.build(part);
        bool mayHoldNul = false;
        if (index_.holdsControlBytes()) {
            if (const std::size_t endOfFile = part.find('\x1a');
                endOfFile != std::string_view::npos) {
                part = part.substr(0, endOfFile);
                ended_ = true;
                index_.build(part);
            }
            mayHoldNul = part.find('\0') != std::string_view::npos;
        }
        const std::size_t lastLineFeed = index_.lastLineFeed(0, part.size());
        if (lastLineFeed == ByteIndex::NPOS) {
            appendUnfinished(part, onPiece);
            return;
        }
        const std::size_t linesEnd = lastLineFeed + 1;
        std::size_t lineStart = 0;
        if (hasPending()) {
            const std::size_t lineEnd = index_.firstLineFeed(0, linesEnd);
            appendUnfinished(part.substr(0, lineEnd), onPiece);
            heldCarriageReturn_ = false; // it stood before this line feed
            emitPending(onPiece);
            lineStart = lineEnd + 1;
        }
        if constexpr (std::is_invocable_v<OnPiece&, const WholeLines&>) {
            if (!mayHoldNul && !index_.holdsLongLine()) {
                if (lineStart < linesEnd)
                    onPiece(WholeLines{part, index_, lineStart, linesEnd});
                lineStart = linesEnd;
            }
        }
        while (lineStart < linesEnd) {
            const std::size_t lineEnd = index_.firstLineFeed(lineStart, linesEnd);
            splitCompleteLine(part, lineStart, lineEnd, mayHoldNul, onPiece);
            lineStart = lineEnd + 1;
        }
        appendUnfinished(part.substr(linesEnd), onPiece);
    }

    // The common case: the whole line lies in the indexed part, and its pieces are handed
    // on where they stand.
    template <class OnPiece>
    void splitCompleteLine(std::string_view part, std::size_t lineStart, std::size_t lineEnd,
                           bool mayHoldNul, OnPiece& onPiece) {
        if (lineEnd > lineStart && part[lineEnd - 1] == '\r')
            --lineEnd;
        for (;;) {
            const std::size_t length = std::min(lineEnd - lineStart, PIECE_LENGTH);
            std::string_view piece = part.substr(lineStart, length);
            if (mayHoldNul)
                piece = piece.substr(0, piece.find('\0'));
            onPiece(Line(piece, index_, lineStart));
            // A full piece leaves the rest of the line, or its line feed alone, for the next.
            if (length < PIECE_LENGTH)
                return;
            lineStart += length;
        }
    }

    // Bytes of a line whose line feed has not been seen yet. A CR at their end is held back
    // until the next byte shows whether it is dropped.
    template <class OnPiece> void appendUnfinished(std::string_view bytes, OnPiece& onPiece) {
        if (bytes.empty())
            return;
        if (heldCarriageReturn_) {
            heldCarriageReturn_ = false;
            appendToPending("\r", onPiece);
        }
        if (bytes.back() == '\r') {
            heldCarriageReturn_ = true;
            bytes.remove_suffix(1);
        }
        appendToPending(bytes, onPiece);
    }

    template <class OnPiece> void appendToPending(std::string_view bytes, OnPiece& onPiece) {
        while (!bytes.empty()) {
            const std::size_t taken = std::min(bytes.size(), PIECE_LENGTH - pendingLength_);
            std::memcpy(pending_ + pendingLength_, bytes.data(), taken);
            pendingLength_ += taken;
            bytes.remove_prefix(taken);
            if (pendingLength_ == PIECE_LENGTH)
                emitPending(onPiece); // a full buffer ends the piece before the next byte
        }
    }

    template <class OnPiece> void emitPending(OnPiece& onPiece) {
        std::string_view piece(pending_, pendingLength_);
        pendingLength_ = 0;
        onPiece(Line(piece.substr(0, piece.find('\0'))));
    }

    bool hasPending() const { return pendingLength_ > 0 || heldCarriageReturn_; }

    ByteIndex index_;
    char pending_[MAX_PIECE_LENGTH];
    std::size_t pendingLength_ = 0;
    bool heldCarriageReturn_ = false; // the line so far ends in a CR that an LF may yet drop
    bool ended_ = false;
};

} // namespace zemlo
