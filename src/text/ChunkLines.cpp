/*
 * Settles whether a chunk's lines can be served from one index, which is built over the whole
 * lines alone.
 */
#include "text/ChunkLines.h"

namespace zemlo {

std::optional<ChunkLines> indexWholeLines(std::string_view chunk, bool beginsFile,
                                          ByteIndex& index) {
    const std::size_t firstLineFeed = chunk.find('\n');
    if (firstLineFeed == std::string_view::npos || chunk.size() > index.capacity())
        return std::nullopt;
    // For "ab\ncd\nef" inside a file, from is 3 and to is 6.
    const ChunkLines lines{beginsFile ? 0 : firstLineFeed + 1, chunk.rfind('\n') + 1};
    index.build(lines.of(chunk));
    if (index.holdsControlBytes() || index.holdsLongLine())
        return std::nullopt;
    return lines;
}

} // namespace zemlo
