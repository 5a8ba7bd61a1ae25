#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace zemlo {

// Where the bytes that the line reader and the classifiers look for stand in a block of
// text, found in one vectorised pass over the block instead of a search per line: line
// feeds, blanks (space and tab) and one key byte, the line-comment character of the run's
// syntax. Each kind is kept as a bit per position, 64 to a word.
class ByteIndex {
public:
    static constexpr std::size_t NPOS = static_cast<std::size_t>(-1);
    // The longest block that one index covers.
    static constexpr std::size_t MAX_BLOCK_SIZE = 256 * 1024;

    explicit ByteIndex(char keyByte);

    void build(std::string_view block);
    char keyByte() const { return keyByte_; }

    // The first position p with from <= p < to that holds such a byte, or NPOS.
    std::size_t firstLineFeed(std::size_t from, std::size_t to) const {
        return firstSet(lineFeeds_.get(), from, to, false);
    }
    std::size_t firstKeyByte(std::size_t from, std::size_t to) const {
        return firstSet(keyBytes_.get(), from, to, false);
    }
    std::size_t firstNonBlank(std::size_t from, std::size_t to) const {
        return firstSet(blanks_.get(), from, to, true);
    }

private:
    static std::size_t firstSet(const std::uint64_t* bits, std::size_t from, std::size_t to,
                                bool inverted) {
        if (from >= to)
            return NPOS;
        std::size_t word = from / 64;
        const std::size_t lastWord = (to - 1) / 64;
        std::uint64_t set =
            (inverted ? ~bits[word] : bits[word]) & (~std::uint64_t{0} << (from % 64));
        while (set == 0) {
            if (word == lastWord)
                return NPOS;
            ++word;
            set = inverted ? ~bits[word] : bits[word];
        }
        const std::size_t position = word * 64 + static_cast<std::size_t>(std::countr_zero(set));
        return position < to ? position : NPOS;
    }

    static constexpr std::size_t WORDS = MAX_BLOCK_SIZE / 64;

    char keyByte_;
    std::unique_ptr<std::uint64_t[]> lineFeeds_;
    std::unique_ptr<std::uint64_t[]> keyBytes_;
    std::unique_ptr<std::uint64_t[]> blanks_;
};

} // namespace zemlo
