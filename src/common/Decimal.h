#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zemlo {

// Writes value in plain decimal at out and returns the end of its digits. Up to 16 bytes
// past out may be written, whatever the length, so out needs that much room. Made for the
// millions of line numbers in a run's traces: eight digits at a time are worked out in one
// register and stored at once, where a digit-by-digit conversion divides once per pair.
inline char* writeDecimal(char* out, std::uint64_t value) {
    constexpr std::uint64_t EIGHT_DIGITS = 100'000'000;
    if constexpr (std::endian::native != std::endian::little) {
        return std::to_chars(out, out + 20, value).ptr;
    } else {
        if (value >= EIGHT_DIGITS * EIGHT_DIGITS)
            return std::to_chars(out, out + 20, value).ptr;
        // The eight digits of a value below 10^8, leading zeros included, first digit in
        // the lowest byte: split into halves of four digits, those into pairs, the pairs into
        // digits, each step for all parts of the word at once.
        const auto eightDigits = [](std::uint64_t part) {
            std::uint64_t word = part / 10'000 | (part % 10'000) << 32;
            const std::uint64_t hundreds = ((word * 10'486) >> 20) & 0x0000'007F'0000'007F;
            word = hundreds | (word - hundreds * 100) << 16;
            const std::uint64_t tens = ((word * 103) >> 10) & 0x000F'000F'000F'000F;
            word = tens | (word - tens * 10) << 8;
            return word + 0x3030'3030'3030'3030;
        };
        // Of a part below 10^8, without a branch, since the lengths of traces' numbers
        // change from one to the next. 1233 / 4096 is just above log10(2), so `guess` is
        // the digits of 2^(bit width) less one: the count is guess or guess + 1.
        const auto digitCount = [](std::uint64_t part) {
            static constexpr std::uint32_t POWERS[] = {
                1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000};
            const auto guess = static_cast<std::size_t>(std::bit_width(part | 1) * 1233 >> 12);
            return guess + 1 - ((part | 1) < POWERS[guess] ? 1 : 0);
        };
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

} // namespace zemlo
