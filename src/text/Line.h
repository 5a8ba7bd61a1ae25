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

} // namespace zemlo
