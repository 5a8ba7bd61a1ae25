#pragma once

#include "common/LineBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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
// Pieces are passed to the callback as views into the block or into a small buffer of the
// splitter's own, valid during the call only. Memory stays the same however long a line is.
class TextModeLines {
  public:
    // Hands the pieces completed by block to onPiece. Returns false once a 0x1A byte has
    // ended the input: later blocks are not looked at. Call finish afterwards.
    template <class OnPiece> bool feed(std::string_view block, OnPiece&& onPiece);

    // The input is over: hands on the last line, when it had no line feed.
    template <class OnPiece> void finish(OnPiece&& onPiece);

  private:
    template <class OnPiece>
    void splitCompleteLine(std::string_view line, bool mayHoldNul, OnPiece& onPiece);
    template <class OnPiece> void appendUnfinished(std::string_view bytes, OnPiece& onPiece);
    template <class OnPiece> void appendToPending(std::string_view bytes, OnPiece& onPiece);
    template <class OnPiece> void emitPending(OnPiece& onPiece);

    template <class OnPiece>
    static void emit(std::string_view piece, bool mayHoldNul, OnPiece& onPiece) {
        if (mayHoldNul)
            piece = piece.substr(0, piece.find('\0'));
        onPiece(piece);
    }

    bool hasPending() const { return pendingLength_ > 0 || heldCarriageReturn_; }

    char pending_[MAX_PIECE_LENGTH];
    std::size_t pendingLength_ = 0;
    bool heldCarriageReturn_ = false; // the line so far ends in a CR that an LF may yet drop
    bool ended_ = false;
};

template <class OnPiece> bool TextModeLines::feed(std::string_view block, OnPiece&& onPiece) {
    if (ended_)
        return false;
    if (const std::size_t endOfFile = block.find('\x1a'); endOfFile != std::string_view::npos) {
        block = block.substr(0, endOfFile);
        ended_ = true;
    }
    const bool mayHoldNul = block.find('\0') != std::string_view::npos;
    std::size_t lineStart = 0;
    while (lineStart < block.size()) {
        const void* lineFeed =
            std::memchr(block.data() + lineStart, '\n', block.size() - lineStart);
        if (lineFeed == nullptr) {
            appendUnfinished(block.substr(lineStart), onPiece);
            break;
        }
        const auto lineEnd =
            static_cast<std::size_t>(static_cast<const char*>(lineFeed) - block.data());
        const std::string_view line = block.substr(lineStart, lineEnd - lineStart);
        if (hasPending()) {
            appendUnfinished(line, onPiece);
            heldCarriageReturn_ = false; // it stood before this line feed
            emitPending(onPiece);
        } else {
            splitCompleteLine(line, mayHoldNul, onPiece);
        }
        lineStart = lineEnd + 1;
    }
    return !ended_;
}

template <class OnPiece> void TextModeLines::finish(OnPiece&& onPiece) {
    if (heldCarriageReturn_) {
        heldCarriageReturn_ = false;
        appendToPending("\r", onPiece); // no line feed followed, so the CR is text
    }
    if (pendingLength_ > 0)
        emitPending(onPiece);
}

template <class OnPiece>
void TextModeLines::splitCompleteLine(std::string_view line, bool mayHoldNul, OnPiece& onPiece) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    while (line.size() >= static_cast<std::size_t>(MAX_PIECE_LENGTH)) {
        emit(line.substr(0, MAX_PIECE_LENGTH), mayHoldNul, onPiece);
        line.remove_prefix(MAX_PIECE_LENGTH);
    }
    emit(line, mayHoldNul, onPiece); // empty after a full piece: the line feed's own piece
}

// Bytes of a line whose line feed has not been seen yet. A CR at their end is held back
// until the next byte shows whether it is dropped.
template <class OnPiece>
void TextModeLines::appendUnfinished(std::string_view bytes, OnPiece& onPiece) {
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

template <class OnPiece>
void TextModeLines::appendToPending(std::string_view bytes, OnPiece& onPiece) {
    while (!bytes.empty()) {
        const std::size_t room = MAX_PIECE_LENGTH - pendingLength_;
        const std::size_t taken = bytes.size() < room ? bytes.size() : room;
        std::memcpy(pending_ + pendingLength_, bytes.data(), taken);
        pendingLength_ += taken;
        bytes.remove_prefix(taken);
        if (pendingLength_ == MAX_PIECE_LENGTH)
            emitPending(onPiece); // a full buffer ends the piece before the next byte is read
    }
}

template <class OnPiece> void TextModeLines::emitPending(OnPiece& onPiece) {
    const std::string_view piece(pending_, pendingLength_);
    pendingLength_ = 0;
    emit(piece, true, onPiece);
}

} // namespace zemlo
