#include "text/TextSearch.h"

#include <cstring>

namespace zemlo {

std::int32_t scanForChar(char character, std::string_view text, std::int32_t end,
                         std::int32_t start) {
    if (end - start < 1)
        return NOT_FOUND;
    const char* first = text.data() + start;
    const void* hit = std::memchr(first, character, static_cast<std::size_t>(end - start));
    if (hit == nullptr)
        return NOT_FOUND;
    return start + static_cast<std::int32_t>(static_cast<const char*>(hit) - first);
}

std::int32_t scanForNonBlank(std::string_view text, std::int32_t end, std::int32_t start) {
    for (std::int32_t position = start; position < end; ++position) {
        const char c = text[static_cast<std::size_t>(position)];
        if (c != ' ' && c != '\t')
            return position;
    }
    return NOT_FOUND;
}

std::int32_t findText(std::string_view pattern, std::int32_t patternLength, const Line& line,
                      std::int32_t textLength) {
    if (patternLength > textLength)
        return NOT_FOUND;
    // The scan completes the pattern only where it stands whole, so not without its first
    // two bytes side by side.
    if (const ByteIndex* index = line.index();
        index != nullptr && index->marksPair(pattern[0], pattern[1]) &&
        !index->holdsPair(line.offset(), line.offset() + static_cast<std::size_t>(textLength)))
        return NOT_FOUND;
    const std::string_view text = line.text();
    const char first = pattern[0];
    std::int32_t i = 0; // position in text
    std::int32_t j = 0; // position in pattern
    bool partialMatch = false;
    bool mismatch = false;
    while (j < patternLength && i < textLength) {
        if (!partialMatch) {
            // Bytes that are not the pattern's first one only fail to start a match: pass
            // over them all at once.
            const std::int32_t next = scanForChar(first, text, textLength, i);
            if (next == NOT_FOUND)
                return NOT_FOUND;
            mismatch = mismatch || next > i;
            i = next;
        }
        if (pattern[static_cast<std::size_t>(j)] == text[static_cast<std::size_t>(i)]) {
            if (!partialMatch) {
                partialMatch = true;
            } else if (j == patternLength - 1) {
                mismatch = false;
                break;
            }
            ++j;
            ++i;
            continue;
        }
        if (partialMatch) {
            partialMatch = false;
            j = 0;
        }
        mismatch = true;
        ++i;
    }
    if (mismatch)
        return NOT_FOUND;
    return i + 1 - patternLength;
}

} // namespace zemlo
