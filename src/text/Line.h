#pragma once

#include "text/ByteIndex.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zemlo {

// A line as the classifiers see it: its text, without the line end, and, when the line
// lies in an indexed block, that index and the line's place in the block, so that the text
// helpers can answer from the index instead of scanning. Any text makes a Line without one.
class Line {
public:
    template <class Text>
    requires std::convertible_to<const Text&, std::string_view> Line(const Text& text)
        : text_(text) {}
    Line(std::string_view text, const ByteIndex& index, std::size_t offset)
        : text_(text), index_(&index), offset_(offset) {}

    std::string_view text() const { return text_; }
    std::int32_t length() const { return static_cast<std::int32_t>(text_.size()); }
    char operator[](std::int32_t position) const {
        return text_[static_cast<std::size_t>(position)];
    }

    const ByteIndex* index() const { return index_; }
    std::size_t offset() const { return offset_; }

private:
    std::string_view text_;
    const ByteIndex* index_ = nullptr;
    std::size_t offset_ = 0; // of the line's first byte in the indexed block
};

// A run of whole lines in an indexed block: the positions from up to to, which follows a
// line feed. None of the lines comes in pieces or holds a NUL byte, so each line is its
// bytes up to its line feed, less a CR directly before it.
struct WholeLines {
    std::string_view block;
    const ByteIndex& index;
    std::size_t from;
    std::size_t to;

    // The line that begins at start, and where the next one begins.
    Line lineAt(std::size_t start, std::size_t& next) const {
        const std::size_t lineFeed = index.firstLineFeed(start, to);
        next = lineFeed + 1;
        std::size_t end = lineFeed;
        if (end > start && block[end - 1] == '\r')
            --end;
        return Line(block.substr(start, end - start), index, start);
    }
};

} // namespace zemlo
