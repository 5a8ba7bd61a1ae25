#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zemlo {

namespace decimal {

inline constexpr std::uint64_t EIGHT_DIGITS = 100'000'000;

// The four digits of a part below 10^4, leading zeros included, first digit in the lowest
// byte: split into pairs, the pairs into digits, each step for both parts of the word at
// once.
constexpr std::uint32_t fourDigits(std::uint32_t part) {
    const std::uint32_t hundreds = (part * 5243) >> 19; // part / 100 for part < 10^4
    std::uint32_t word = hundreds | (part - hundreds * 100) << 16;
    const std::uint32_t tens = ((word * 103) >> 10) & 0x000F'000F;
    word = tens | (word - tens * 10) << 8;
    return word + 0x3030'3030;
}

// The eight digits of a value below 10^8 in the same way, its two halves of four.
constexpr std::uint64_t eightDigits(std::uint64_t part) {
    return fourDigits(static_cast<std::uint32_t>(part / 10'000)) |
           std::uint64_t{fourDigits(static_cast<std::uint32_t>(part % 10'000))} << 32;
}

// The count of digits of a part below 10^8, without a branch, since the lengths of traces'
// numbers change from one to the next. 1233 / 4096 is just above log10(2), so `guess` is
// the digits of 2^(bit width) less one: the count is guess or guess + 1.
constexpr std::size_t digitCount(std::uint64_t part) {
    constexpr std::uint32_t POWERS[] = {1,       10,        100,        1'000,      10'000,
                                        100'000, 1'000'000, 10'000'000, 100'000'000};
    const auto guess = static_cast<std::size_t>(std::bit_width(part | 1) * 1233 >> 12);
    return guess + 1 - ((part | 1) < POWERS[guess] ? 1 : 0);
}

// The digits of each value below 1000 in the low bytes of an entry, their count in the
// highest: the positions in traces are such values, written with one load.
inline constexpr auto BELOW_THOUSAND = [] {
    std::array<std::uint32_t, 1000> table{};
    for (std::uint32_t value = 0; value < table.size(); ++value) {
        const std::size_t count = digitCount(value);
        const std::uint64_t digits = eightDigits(value) >> (8 * (8 - count));
        table[value] = static_cast<std::uint32_t>(digits) | static_cast<std::uint32_t>(count) << 24;
    }
    return table;
}();

// A value below 1000 from the table; returns the end of its digits, four bytes written.
inline char* writeBelowThousand(char* out, std::uint64_t value) {
    const std::uint32_t entry = BELOW_THOUSAND[static_cast<std::size_t>(value)];
    std::memcpy(out, &entry, 4);
    return out + (entry >> 24);
}

} // namespace decimal

// Writes value in plain decimal at out and returns the end of its digits. Up to 16 bytes
// past out may be written, whatever the length, so out needs that much room. Made for the
// millions of line numbers in a run's traces: eight digits at a time are worked out in
// registers and stored at once, where a digit-by-digit conversion divides once per pair.
inline char* writeDecimal(char* out, std::uint64_t value) {
    using namespace decimal;
    if constexpr (std::endian::native != std::endian::little) {
        return std::to_chars(out, out + 20, value).ptr;
    } else {
        if (value >= EIGHT_DIGITS * EIGHT_DIGITS)
            return std::to_chars(out, out + 20, value).ptr;
        if (value < BELOW_THOUSAND.size())
            return writeBelowThousand(out, value);
        const std::uint64_t high = value / EIGHT_DIGITS;
        const std::uint64_t low = value % EIGHT_DIGITS;
        const std::uint64_t first = high != 0 ? high : low;
        const std::size_t firstCount = digitCount(first);
        // Dropping the leading zeros drops the lowest bytes of the word.
        const std::uint64_t firstDigits = eightDigits(first) >> (8 * (8 - firstCount));
        std::memcpy(out, &firstDigits, 8);
        if (high == 0)
            return out + firstCount;
        const std::uint64_t lowDigits = eightDigits(low);
        std::memcpy(out + firstCount, &lowDigits, 8);
        return out + firstCount + 8;
    }
}

namespace decimal {

// The two digits of each value below 100, one pair after the other.
inline constexpr auto DIGIT_PAIRS = [] {
    std::array<char, 200> pairs{};
    for (std::size_t value = 0; value < 100; ++value) {
        pairs[2 * value] = static_cast<char>('0' + value / 10);
        pairs[2 * value + 1] = static_cast<char>('0' + value % 10);
    }
    return pairs;
}();

// The four digits of a part below 10^4 as fourDigits gives them, from two pairs looked up:
// one multiply fewer on the way than splitting the pairs into digits.
inline std::uint32_t fourDigitsFromPairs(std::uint32_t part) {
    const std::uint32_t hundreds = (part * 5243) >> 19; // part / 100 for part < 10^4
    std::uint16_t high = 0;
    std::uint16_t low = 0;
    std::memcpy(&high, &DIGIT_PAIRS[2 * hundreds], 2);
    std::memcpy(&low, &DIGIT_PAIRS[2 * (part - hundreds * 100)], 2);
    return high | std::uint32_t{low} << 16;
}

} // namespace decimal

// Writes numbers as writeDecimal does, and faster when most of them share all but their
// last four digits with the number before, as the line numbers of a run's traces do: those
// leading digits are worked out again only when they change, and a number below the next
// multiple of 10^4 after them needs no division to tell that they hold.
class DecimalWriter {
public:
    [[gnu::always_inline]] char* write(char* out, std::uint64_t value) {
        using namespace decimal;
        constexpr std::uint64_t LAST_FOUR = 10'000;
        if (std::endian::native != std::endian::little || value < LAST_FOUR ||
            value >= EIGHT_DIGITS * EIGHT_DIGITS)
            return writeDecimal(out, value);
        // Wraps around to a large value below the leading digits kept, too.
        std::uint64_t lastFour = value - leadingValue_;
        if (lastFour >= LAST_FOUR) {
            const std::uint64_t leading = value / LAST_FOUR;
            leadingValue_ = leading * LAST_FOUR;
            lastFour = value - leadingValue_;
            leadingCount_ =
                static_cast<std::size_t>(writeDecimal(leadingDigits_, leading) - leadingDigits_);
        }
        // Read before the digits are stored, which may be anywhere as far as the compiler
        // knows: the end of the digits does not wait for the stores.
        const std::size_t leadingCount = leadingCount_;
        std::memcpy(out, leadingDigits_, sizeof leadingDigits_);
        const std::uint32_t digits = fourDigitsFromPairs(static_cast<std::uint32_t>(lastFour));
        std::memcpy(out + leadingCount, &digits, 4);
        return out + leadingCount + 4;
    }

private:
    // The leading digits' value times 10^4; none yet: a value of five digits or more is at
    // least 10^4 above 0.
    std::uint64_t leadingValue_ = 0;
    std::size_t leadingCount_ = 0;
    char leadingDigits_[16]; // what writeDecimal may write of fewer than 16 digits
};

} // namespace zemlo
