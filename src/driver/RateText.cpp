#include "driver/RateText.h"

#include "common/LineBuilder.h"

#include <array>

namespace zemlo {
namespace {

constexpr std::string_view BINARY_TRACE = "result=";

// How many digits each radix takes at the most.
constexpr std::int32_t MAX_BINARY_DIGITS = 16;
constexpr std::int32_t MAX_OCTAL_DIGITS = 6;
constexpr std::int32_t MAX_HEX_DIGITS = 4;
constexpr std::int32_t MAX_DECIMAL_DIGITS = 5;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The position text.size() is the end of the text and reads as a NUL byte.
char characterAt(std::string_view text, std::int32_t position) {
    const auto index = static_cast<std::size_t>(position);
    return index < text.size() ? text[index] : '\0';
}

// The digits read so far. It keeps room for the most digits a radix takes; a count beyond
// that is still counted, so no radix fits and the text gives 0.
class DigitList {
public:
    void append(std::int32_t digit) {
        if (count_ < MAX_BINARY_DIGITS)
            digits_[static_cast<std::size_t>(count_)] = digit;
        ++count_;
        anyDigit_ = true;
        aboveOne_ = aboveOne_ || digit > 1;
        aboveSeven_ = aboveSeven_ || digit > 7;
        aboveNine_ = aboveNine_ || digit > 9;
    }

    bool fitsBinary() const { return !aboveOne_ && count_ <= MAX_BINARY_DIGITS; }
    bool fitsOctal() const { return !aboveSeven_ && count_ <= MAX_OCTAL_DIGITS; }
    bool fitsHex() const { return count_ <= MAX_HEX_DIGITS; }
    bool fitsDecimal() const { return anyDigit_ && !aboveNine_ && count_ <= MAX_DECIMAL_DIGITS; }

    // Only called when the count fits the radix, so every digit is in the list.
    std::int32_t value(std::int32_t base) const {
        std::int32_t value = 0;
        for (std::int32_t i = 0; i < count_; ++i)
            value = value * base + digits_[static_cast<std::size_t>(i)];
        return value;
    }

private:
    std::array<std::int32_t, MAX_BINARY_DIGITS> digits_{};
    std::int32_t count_ = 0;
    bool anyDigit_ = false;
    bool aboveOne_ = false;
    bool aboveSeven_ = false;
    bool aboveNine_ = false;
};

// Hexadecimal letters count as digits only when the run of hex digits at the start is
// closed by H or h.
bool hexLettersAllowedIn(std::string_view text, std::int32_t end, std::int32_t start) {
    std::int32_t position = start;
    while (position < end && isHexDigit(characterAt(text, position)))
        ++position;
    if (position >= end)
        return false;
    const char stop = characterAt(text, position);
    return stop == 'H' || stop == 'h';
}

} // namespace

std::int32_t digitValue(char c, bool hexLettersAllowed) {
    if (!isHexDigit(c))
        return -1;
    if (c >= '0' && c <= '9')
        return c - '0';
    if (!hexLettersAllowed)
        return -1;
    return c >= 'a' ? c - 'a' + 10 : c - 'A' + 10;
}

std::int32_t textToNumber(std::string_view text, std::int32_t end, std::int32_t start,
                          TextSink& output) {
    const bool hexLettersAllowed = hexLettersAllowedIn(text, end, start);
    DigitList digits;
    for (std::int32_t position = start; position < end; ++position) {
        const char c = characterAt(text, position);
        if (const std::int32_t digit = digitValue(c, hexLettersAllowed); digit != -1) {
            digits.append(digit);
            continue;
        }
        // A character that may close the number. A radix letter that does not fit its
        // digits is skipped, as in the assembler's own number syntax, and never closes a
        // decimal number instead.
        switch (c) {
        case 'B':
        case 'b':
            if (digits.fitsBinary()) {
                const std::int32_t value = digits.value(2);
                LineBuilder().text(BINARY_TRACE).number(value).lineEnd().writeTo(output);
                return value;
            }
            break;
        case 'Q':
        case 'q':
            if (digits.fitsOctal())
                return digits.value(8);
            break;
        case 'H':
        case 'h':
            if (digits.fitsHex())
                return digits.value(16);
            break;
        case '$':
            break; // never closes a number
        default:
            if (digits.fitsDecimal())
                return digits.value(10);
            break;
        }
    }
    return 0;
}

} // namespace zemlo
