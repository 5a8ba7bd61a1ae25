#pragma once

#include "common/LineCounters.h"
#include "common/SourceMode.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zemlo {

// What zemlo counts for a file holding exactly some bytes, traces left out.
struct BufferCounts {
    LineCounters lines;
    std::int64_t messages = 0; // the lines zemlo would write to standard error

    friend bool operator==(const BufferCounts&, const BufferCounts&) = default;
};

// Measures the bytes as zemlo measures a file that holds them, from memory.
BufferCounts measureBytes(std::string_view bytes, SourceMode mode);

// The class zemlo gives one line it counts, a piece of a long line being a line of its own.
enum class LineClass : std::uint8_t { None, Commented, Empty, Program };

// What each piece that zemlo counts gave, grouped by the physical lines of the bytes, the
// lines a line-level diff compares: a line ends at a line feed, and a last one without it
// counts when it holds a byte. A physical line longer than 1023 bytes is several pieces,
// and lines after a 0x1A byte, which ends zemlo's reading, are none.
class PieceClasses {
public:
    struct Piece {
        LineClass lineClass;
        std::uint8_t messages; // written for the piece, up to 255
        friend bool operator==(const Piece&, const Piece&) = default;
    };

    // Classifies the bytes whole, so that a line's class depends on the lines before it
    // as in zemlo's own reading (an open block comment, the delimiter in force).
    static PieceClasses of(std::string_view bytes, SourceMode mode);

    std::size_t physicalLines() const { return firstPiece_.size() - 1; }
    // The pieces of the physical lines from up to to.
    std::vector<Piece>::const_iterator begin(std::size_t line) const {
        return pieces_.begin() + static_cast<std::ptrdiff_t>(firstPiece_[line]);
    }
    std::vector<Piece>::const_iterator end(std::size_t line) const { return begin(line + 1); }
    bool sameLine(std::size_t line, const PieceClasses& other, std::size_t otherLine) const;

private:
    std::vector<Piece> pieces_;
    std::vector<std::size_t> firstPiece_{0}; // per physical line, and one past the last
};

// Counts the pieces of the physical lines from up to to, into counts.
void addPieces(const PieceClasses& classes, std::size_t from, std::size_t to, BufferCounts& counts);

} // namespace zemlo
