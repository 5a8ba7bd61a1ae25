#pragma once

// What ByteIndex::build (text/ByteIndex.cpp) works out about lines from the bits of one
// word and what the words before it carried: where each line starts, and its first event.
// Words come in order, from the block's first; only ByteIndex.cpp includes this.

#include "text/ByteIndex.h"
#include "text/IndexKernels.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace zemlo::index_kernels {

// a + b + carry, and the carry out of bit 63, where the carry in and bit 0 of b are never
// both set, so that one add does it.
inline std::uint64_t addCarryingOn(std::uint64_t a, std::uint64_t b, std::uint64_t& carry) {
    const std::uint64_t sum = a + (b | carry);
    carry = sum < a ? 1 : 0;
    return sum;
}

// Each line's first event: its first byte that is not a blank, or its line feed when it
// holds blanks only. It is where a carry started at the line's first byte stops: adding
// the line starts to the blanks runs each carry through the blanks up to the first
// position that is not one, and keeping the events of the sum drops the blanks that no
// carry reached. An example, bits lowest position first, so that carries run to the right;
// "." is a blank, "|" a line feed:
//
//     bytes           . . x y | . z | . . |
//     blanks          1 1 0 0 0 1 0 0 1 1 0
//     starts          1 0 0 0 0 1 0 0 1 0 0   the block's start, and after each "|"
//     blanks + starts 0 0 1 0 0 0 1 0 0 0 1   each carry stops at its line's first event
//     events & sum    0 0 1 0 0 0 1 0 0 0 1   "x", "z", and the line feed of a blank line
//
// A line that begins with its event takes the start bit itself, with no carry. A carry
// out of bit 63 goes on into the next word, as does a start after a line feed in bit 63;
// a CR before a line feed counts as a blank, as reading drops it. A carry into a word
// and a start at its bit 0 never meet: a start there follows a line feed, which ended any
// carry.
class FirstEvents {
public:
    // The first events of a word, whose blanks include its dropped CRs; starts are the
    // word's line starts.
    std::uint64_t next(std::uint64_t blanks, std::uint64_t starts) {
        return ~blanks & addCarryingOn(blanks, starts, carry_);
    }

private:
    std::uint64_t carry_ = 0;
};

// Where each line starts: the block's start, and after each line feed.
class LineStarts {
public:
    std::uint64_t next(std::uint64_t lineFeeds) {
        const std::uint64_t starts = (lineFeeds << 1) | startAtNextWord_;
        startAtNextWord_ = lineFeeds >> 63;
        return starts;
    }

private:
    std::uint64_t startAtNextWord_ = 1; // the block begins a line
};

} // namespace zemlo::index_kernels
