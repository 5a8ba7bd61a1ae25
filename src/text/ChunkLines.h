#pragma once

#include "text/ByteIndex.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace zemlo {

// Where the whole lines of a chunk of a file stand: from `from` up to `to`, which follows
// a line feed. The bytes before `from` finish the line that the previous chunk began; the
// bytes from `to` on begin the next one.
struct ChunkLines {
    std::size_t from = 0;
    std::size_t to = 0;

    std::string_view of(std::string_view chunk) const { return chunk.substr(from, to - from); }
};

// Finds the whole lines of a chunk and builds index over them, so that positions in the
// index count from `from`. The first chunk of a file begins a line; any other begins
// wherever the chunk before it stopped. Gives nothing when the chunk ends no line, when
// its lines are more than one index covers, or when they hold a NUL, a 0x1A byte or a line
// that comes in pieces: such a chunk is to be read line by line.
std::optional<ChunkLines> indexWholeLines(std::string_view chunk, bool beginsFile,
                                          ByteIndex& index);

} // namespace zemlo
