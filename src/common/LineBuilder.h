#pragma once

#include "common/TextSink.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zemlo {

// Builds one short output line on the stack, numbers in plain decimal, so that a trace or
// a summary line costs no allocation and goes out with one write. The line is for short
// texts and numbers only; what would not fit is cut off rather than overrun the buffer.
class LineBuilder {
public:
    LineBuilder() {} // user-provided, so that the buffer is not zeroed first
    LineBuilder& text(std::string_view piece) {
        const std::size_t taken = piece.size() < room() ? piece.size() : room();
        std::memcpy(buffer_ + length_, piece.data(), taken);
        length_ += taken;
        return *this;
    }
    LineBuilder& byte(char c) { return text({&c, 1}); }
    LineBuilder& number(std::int64_t value) {
        const auto result = std::to_chars(buffer_ + length_, buffer_ + CAPACITY, value);
        if (result.ec == std::errc())
            length_ = static_cast<std::size_t>(result.ptr - buffer_);
        return *this;
    }
    // A number of exactly three digits, leading zeros included, for 0 to 999.
    LineBuilder& threeDigits(std::int64_t value) {
        const char digits[3] = {static_cast<char>('0' + value / 100 % 10),
                                static_cast<char>('0' + value / 10 % 10),
                                static_cast<char>('0' + value % 10)};
        return text({digits, 3});
    }
    LineBuilder& lineEnd() { return byte('\n'); }

    std::string_view view() const { return {buffer_, length_}; }
    void writeTo(TextSink& sink) const { sink.write(view()); }

private:
    static constexpr std::size_t CAPACITY = 128;

    std::size_t room() const { return CAPACITY - length_; }

    char buffer_[CAPACITY];
    std::size_t length_ = 0;
};

} // namespace zemlo
