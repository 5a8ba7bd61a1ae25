#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zemlo {

// The decimal digits of a number that mostly rises by a little at a time, as the line
// numbers in a run's traces do: each new value is written by adding its distance from the
// last one to the last one's digits, which costs a digit or two where a fresh conversion
// divides all the way down. Any other value is converted afresh.
class RisingDecimal {
public:
    std::string_view digitsOf(std::uint64_t value) {
        if (length_ == 0 || value < value_ || value - value_ > MOST_ADDED) {
            const auto result = std::to_chars(digits_, digits_ + CAPACITY, value);
            length_ = static_cast<std::size_t>(result.ptr - digits_);
            // Kept at the end of the buffer, so that a carry can add a digit in front.
            for (std::size_t i = length_; i-- > 0;)
                digits_[CAPACITY - length_ + i] = digits_[i];
        } else {
            add(value - value_);
        }
        value_ = value;
        return {digits_ + CAPACITY - length_, length_};
    }

private:
    static constexpr std::size_t CAPACITY = 24; // more than the 20 digits of any 64-bit value
    static constexpr std::uint64_t MOST_ADDED = 9999;

    // Adds what is left to add at each place, from the units up; mostly the first place
    // takes it all without a carry.
    void add(std::uint64_t distance) {
        for (std::size_t place = 1; distance != 0; ++place) {
            if (place > length_) {
                digits_[CAPACITY - place] = '0';
                length_ = place;
            }
            char& digit = digits_[CAPACITY - place];
            const std::uint64_t sum = static_cast<std::uint64_t>(digit - '0') + distance;
            if (sum < 10) {
                digit = static_cast<char>('0' + sum);
                return;
            }
            digit = static_cast<char>('0' + sum % 10);
            distance = sum / 10;
        }
    }

    char digits_[CAPACITY];
    std::size_t length_ = 0;
    std::uint64_t value_ = 0;
};

} // namespace zemlo
