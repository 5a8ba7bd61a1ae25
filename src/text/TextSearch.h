#pragma once

#include "text/Line.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zemlo {

// The three routines through which the classifiers look into a line. Positions are 0-based
// and refer to the whole text; NOT_FOUND means nothing was found. Ranges run from start up
// to, not including, end, and the caller keeps 0 <= start and end <= the text's length; a
// range with end - start < 1 is empty and yields NOT_FOUND without reading a byte. Every
// byte is an ordinary character, NUL included: nothing stops a search but its bound. A line
// from an indexed block is answered from the index where it knows the byte looked for.
inline constexpr std::int32_t NOT_FOUND = -1;

// The first position in [start, end) that holds character.
std::int32_t findChar(char character, const Line& text, std::int32_t end, std::int32_t start);

// The first position in [start, end) that holds neither a space nor a tab.
std::int32_t firstNonBlank(const Line& text, std::int32_t end, std::int32_t start);

// Where a single forward scan of text[0, textLength) completes pattern[0, patternLength).
// The scan never backs up: when a partial match breaks, the next byte is compared with the
// pattern's first byte, and neither the breaking byte nor any byte of the broken match is
// tried again as a start. So "*/" is found after an odd run of "*" only ("***/" yes, "**/"
// no), and "comment" is passed over in "ccomment". The classifiers' results depend on it.
// patternLength is at least 2; single characters go through findChar.
std::int32_t findText(std::string_view pattern, std::int32_t patternLength, const Line& text,
                      std::int32_t textLength);

// The plain scans behind findChar and firstNonBlank, for text without an index.
std::int32_t scanForChar(char character, std::string_view text, std::int32_t end,
                         std::int32_t start);
std::int32_t scanForNonBlank(std::string_view text, std::int32_t end, std::int32_t start);

// Every line of a large file passes through these two, so they are inline. An empty range
// finds nothing in the index, and the scans check for it.
inline std::int32_t findChar(char character, const Line& text, std::int32_t end,
                             std::int32_t start) {
    const ByteIndex* index = text.index();
    if (index == nullptr || !index->marks(character))
        return scanForChar(character, text.text(), end, start);
    const std::size_t offset = text.offset();
    const std::size_t found =
        index->firstMarked(character, offset + static_cast<std::size_t>(start),
                           offset + static_cast<std::size_t>(end));
    return found == ByteIndex::NPOS ? NOT_FOUND : static_cast<std::int32_t>(found - offset);
}

inline std::int32_t firstNonBlank(const Line& text, std::int32_t end, std::int32_t start) {
    const ByteIndex* index = text.index();
    if (index == nullptr)
        return scanForNonBlank(text.text(), end, start);
    const std::size_t offset = text.offset();
    const std::size_t found = index->firstNonBlank(offset + static_cast<std::size_t>(start),
                                                   offset + static_cast<std::size_t>(end));
    return found == ByteIndex::NPOS ? NOT_FOUND : static_cast<std::int32_t>(found - offset);
}

} // namespace zemlo
