#pragma once

#include "common/LineBuffer.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace zemlo {

namespace index_kernels {
enum class Marks : std::uint8_t;
}

// Where the bytes that the line reader and the classifiers look for stand in a block of
// text, found in one vectorised pass instead of a search per line: line feeds, blanks and
// one key byte, the syntax's line-comment character, each a bit per position, 64 to a
// word. A CR directly before a line feed counts as a blank, since reading drops it. Each
// line's first event is marked too: its first byte that is not a blank, or its line feed
// when it holds blanks only; the block must begin a line for its first line's to be right.
// An index made with a pair also marks where the pair's first byte stands directly before
// its second, and one more byte chosen anew at each build: for an assembler run, the start
// of "comment" and the block delimiter expected to be in force.
class ByteIndex {
public:
    // The ways of building an index, each giving the same bits: byte by byte, 16 bytes to a
    // vector compare, 32, and 64. The fastest that the processor has is chosen at start-up.
    enum class Kernel : std::uint8_t { Scalar, Sse2, Avx2, Avx512 };
    static bool kernelAvailable(Kernel kernel);
    // For tests and benchmarks: the kernel that every build from now on uses, in every
    // thread. Returns false, changing nothing, when this processor does not have it.
    static bool useKernel(Kernel kernel);
    static Kernel kernelInUse();

    static constexpr std::size_t NPOS = static_cast<std::size_t>(-1);
    // The longest block that an index covers; one made for shorter blocks takes less room.
    static constexpr std::size_t MAX_BLOCK_SIZE = 256 * 1024;

    struct Pair {
        char first;
        char second;
    };

    explicit ByteIndex(char keyByte, std::size_t capacity = MAX_BLOCK_SIZE);
    ByteIndex(char keyByte, Pair pair, std::size_t capacity = MAX_BLOCK_SIZE);

    // The longest block that build takes.
    std::size_t capacity() const { return capacity_; }

    void build(std::string_view block);
    // For an index made with a pair: the one more byte that the next builds mark.
    void setSecondKeyByte(char c) { secondKeyByte_ = c; }

    // Whether the index marks this byte, and where it stands.
    bool marks(char c) const { return c == keyByte_ || (hasExtras() && c == secondKeyByte_); }
    std::size_t firstMarked(char c, std::size_t from, std::size_t to) const {
        return c == keyByte_ ? firstKeyByte(from, to) : firstSecondKeyByte(from, to);
    }
    // Whether the index marks this pair, and whether [from, to) holds it whole.
    bool marksPair(char first, char second) const {
        return hasExtras() && first == pair_.first && second == pair_.second;
    }
    bool holdsPair(std::size_t from, std::size_t to) const {
        return to > from + 1 &&
               firstSet(from, to - 1, [this](std::size_t w) { return pairs_[w]; }) != NPOS;
    }

    // Whether the block holds a NUL or a 0x1A byte, which reading treats apart.
    bool holdsControlBytes() const { return holdsControlBytes_; }

    // Whether some line of the block that ends in a line feed comes in several pieces,
    // holding MAX_PIECE_LENGTH bytes or more.
    bool holdsLongLine() const { return holdsLongLine_; }

    // The first position p with from <= p < to that holds such a byte, or NPOS.
    std::size_t firstLineFeed(std::size_t from, std::size_t to) const {
        return firstSet(from, to, [this](std::size_t w) { return words_[w].lineFeeds; });
    }
    std::size_t firstKeyByte(std::size_t from, std::size_t to) const {
        return firstSet(from, to, [this](std::size_t w) { return words_[w].keyBytes; });
    }
    std::size_t firstSecondKeyByte(std::size_t from, std::size_t to) const {
        return firstSet(from, to, [this](std::size_t w) { return secondKeyBytes_[w]; });
    }
    std::size_t firstNonBlank(std::size_t from, std::size_t to) const {
        return firstSet(from, to, [this](std::size_t w) { return ~words_[w].blanks; });
    }
    // For an index made with a pair: where the pair begins.
    std::size_t firstPair(std::size_t from, std::size_t to) const {
        return firstSet(from, to, [this](std::size_t w) { return pairs_[w]; });
    }
    // The bits of the 64 positions from 64 * word on, for a caller that walks many lines a
    // word at a time.
    struct LineBits {
        std::uint64_t lineFeeds;
        std::uint64_t keyBytes;
        std::uint64_t firstEvents;
    };
    LineBits lineBitsAt(std::size_t word) const {
        const Word& bits = words_[word];
        return {bits.lineFeeds, bits.keyBytes, bits.firstEvents};
    }

    // How the index keeps the bits that every index has, a word's side by side, as they are
    // stored and read together.
    struct Word {
        std::uint64_t lineFeeds;
        std::uint64_t keyBytes;
        std::uint64_t blanks;
        std::uint64_t firstEvents;
    };

    // The last line feed p with from <= p < to, or NPOS.
    std::size_t lastLineFeed(std::size_t from, std::size_t to) const;

    // How many lines of [from, to) end there.
    std::size_t countLineFeeds(std::size_t from, std::size_t to) const {
        return countSet(from, to, [this](std::size_t w) { return words_[w].lineFeeds; });
    }

private:
    // The bits of word w at positions from and above.
    static std::uint64_t fromBit(std::size_t position) {
        return ~std::uint64_t{0} << (position % 64);
    }
    // The bits of a word below position (exclusive), all when position ends the word.
    static std::uint64_t belowBit(std::size_t position) {
        return position % 64 == 0 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} << (position % 64));
    }

    template <class Bits> static std::size_t firstSet(std::size_t from, std::size_t to, Bits word) {
        if (from >= to)
            return NPOS;
        std::size_t w = from / 64;
        const std::size_t lastWord = (to - 1) / 64;
        std::uint64_t set = word(w) & fromBit(from);
        while (set == 0) {
            if (w == lastWord)
                return NPOS;
            ++w;
            set = word(w);
        }
        const std::size_t position = w * 64 + static_cast<std::size_t>(std::countr_zero(set));
        return position < to ? position : NPOS;
    }

    template <class Bits> static std::size_t countSet(std::size_t from, std::size_t to, Bits word) {
        if (from >= to)
            return 0;
        const std::size_t firstWord = from / 64;
        const std::size_t lastWord = (to - 1) / 64;
        if (firstWord == lastWord)
            return static_cast<std::size_t>(
                std::popcount(word(firstWord) & fromBit(from) & belowBit(to)));
        std::size_t count =
            static_cast<std::size_t>(std::popcount(word(firstWord) & fromBit(from)));
        for (std::size_t w = firstWord + 1; w < lastWord; ++w)
            count += static_cast<std::size_t>(std::popcount(word(w)));
        return count + static_cast<std::size_t>(std::popcount(word(lastWord) & belowBit(to)));
    }

    bool hasExtras() const { return pairs_ != nullptr; }
    template <index_kernels::Marks MARKS> void buildWords(std::string_view block, Kernel kernel);
    bool findLongLine(std::size_t words) const;

    char keyByte_;
    std::size_t capacity_;
    Pair pair_{};
    char secondKeyByte_ = 0;
    bool holdsLongLine_ = false;
    bool holdsControlBytes_ = false;
    std::unique_ptr<Word[]> words_;
    std::unique_ptr<std::uint64_t[]> secondKeyBytes_; // with a pair only
    std::unique_ptr<std::uint64_t[]> pairs_;          // with a pair only
};

} // namespace zemlo
