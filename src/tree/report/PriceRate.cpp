#include "tree/report/PriceRate.h"

#include "common/TextSink.h"
#include "driver/RateText.h"

#include <algorithm>

namespace zemlo {
namespace {

constexpr std::size_t MOST_RATE_CHARACTERS = 4;
constexpr std::int32_t MOST_RATE_CENTS = 999;

class Discarded final : public TextSink {
public:
    void write(std::string_view) override {}
};

// The radix that a closing letter names, and 10 for a last character that is a digit.
std::int32_t radixOf(char last) {
    switch (last) {
    case 'b':
    case 'B':
        return 2;
    case 'q':
    case 'Q':
        return 8;
    case 'h':
    case 'H':
        return 16;
    default:
        return 10;
    }
}

// Whether every digit fits the radix, so that the number ends exactly at the text's end.
bool isWholeLiteral(std::string_view text) {
    const std::int32_t radix = radixOf(text.back());
    const std::string_view digits = radix == 10 ? text : text.substr(0, text.size() - 1);
    if (digits.empty() || digitValue(digits.front(), false) < 0)
        return false;
    return std::all_of(digits.begin(), digits.end(), [&](char c) {
        const std::int32_t value = digitValue(c, radix == 16);
        return value >= 0 && value < radix;
    });
}

} // namespace

std::optional<std::int32_t> readRate(std::string_view text) {
    if (text.empty())
        return DEFAULT_RATE_CENTS;
    if (text.size() > MOST_RATE_CHARACTERS || !isWholeLiteral(text))
        return std::nullopt;
    Discarded binaryTrace; // zemlo traces the value of a binary rate; a report does not
    const auto length = static_cast<std::int32_t>(text.size());
    const std::int32_t rate = textToNumber(text, length + 1, 0, binaryTrace);
    if (rate < 1 || rate > MOST_RATE_CENTS)
        return std::nullopt;
    return rate;
}

} // namespace zemlo
