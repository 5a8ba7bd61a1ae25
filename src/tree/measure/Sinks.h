#pragma once

#include "common/TextSink.h"

#include <algorithm>
#include <cstdint>

namespace zemlo {

// Where a file's traces go: a tree's report has no room for them.
class DiscardingSink final : public TextSink {
public:
    void write(std::string_view) override {}
    void writeTranslated(std::string_view) override {}
};

// Counts the lines written to it, such as the messages zemlo would show for a file.
class LineCountingSink final : public TextSink {
public:
    void write(std::string_view text) override {
        lines_ += std::count(text.begin(), text.end(), '\n');
    }
    void writeTranslated(std::string_view text) override { write(text); } // LF ends lines

    std::int64_t lines() const { return lines_; }

private:
    std::int64_t lines_ = 0;
};

} // namespace zemlo
