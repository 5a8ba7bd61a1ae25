#pragma once

// The kernels behind ByteIndex::build (text/ByteIndex.cpp): each turns 64 bytes into a word
// of bits for every byte that the index tells apart, and all of them give the same bits.
// Only ByteIndex.cpp includes this.

#include "text/ByteIndex.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Kernels for AVX2 and AVX-512 are built beside the others where the compiler can target
// them for one function alone; whether the processor has them is asked at start-up.
#if defined(__x86_64__) && defined(__GNUC__)
#define ZEMLO_WIDE_KERNELS 1
// Every processor with AVX-512BW has the bit instructions too: without them the bit logic
// would be done in mask registers, several times slower.
#define ZEMLO_AVX512_TARGET "avx512f,avx512bw,bmi,bmi2"
#include <immintrin.h>
#endif

namespace zemlo::index_kernels {

// What an index marks beside the line feeds, blanks and key bytes: nothing more, or a pair
// and a second key byte.
enum class Marks : std::uint8_t { Bytes, Pair };

struct Words {
    std::uint64_t lineFeeds = 0;
    std::uint64_t keyBytes = 0;
    std::uint64_t blanks = 0;
    std::uint64_t droppedReturns = 0; // a CR directly before a line feed
    std::uint64_t secondKeyBytes = 0; // with a pair
    std::uint64_t pairs = 0;          // with a pair
    // A NUL or a 0x1A, where they stand; from a kernel that tells them by a looser test,
    // where such a byte may stand.
    std::uint64_t controlBytes = 0;
};

struct Keys {
    char key;
    char secondKey;
    ByteIndex::Pair pair;
};

// One word of bits for up to 64 bytes, byte by byte: the tail of a block. `available`
// bytes, at least count, may be read, so that a pair, or a CR and its line feed, can end
// past the word.
template <Marks MARKS>
Words indexBytes(const char* bytes, std::size_t count, std::size_t available, const Keys& keys) {
    Words words;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        const char c = bytes[i];
        const bool hasNext = i + 1 < available;
        words.lineFeeds |= c == '\n' ? bit : 0;
        words.keyBytes |= c == keys.key ? bit : 0;
        words.blanks |= c == ' ' || c == '\t' ? bit : 0;
        words.droppedReturns |= c == '\r' && hasNext && bytes[i + 1] == '\n' ? bit : 0;
        words.controlBytes |= c == '\0' || c == '\x1a' ? bit : 0;
        if constexpr (MARKS == Marks::Pair) {
            words.secondKeyBytes |= c == keys.secondKey ? bit : 0;
            const bool pair = c == keys.pair.first && hasNext && bytes[i + 1] == keys.pair.second;
            words.pairs |= pair ? bit : 0;
        }
    }
    return words;
}

// The compares of a vector kernel on the WIDTH bytes at `at`, as bits: the bytes equal to
// c, to a or b, or that begin the pair first, second (which reads a byte more). No vector
// goes in or out, so that IndexSixtyFour, compiled for no instructions of its own, may call
// them; inlined into a kernel's function, it has them inlined too.
#if defined(__SSE2__)
struct Sse2 {
    static constexpr std::size_t WIDTH = 16;

    static __m128i equal(const char* at, char c) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                              _mm_set1_epi8(c));
    }
    static std::uint64_t bits(__m128i matches) {
        return static_cast<std::uint16_t>(_mm_movemask_epi8(matches));
    }
    static std::uint64_t matches(const char* at, char c) { return bits(equal(at, c)); }
    static std::uint64_t matchesEither(const char* at, char a, char b) {
        return bits(_mm_or_si128(equal(at, a), equal(at, b)));
    }
    static std::uint64_t pairs(const char* at, char first, char second) {
        return bits(_mm_and_si128(equal(at, first), equal(at + 1, second)));
    }
};
#endif

#if defined(ZEMLO_WIDE_KERNELS)
struct Avx2 {
    static constexpr std::size_t WIDTH = 32;

    [[gnu::target("avx2")]] static __m256i equal(const char* at, char c) {
        return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
                                 _mm256_set1_epi8(c));
    }
    [[gnu::target("avx2")]] static std::uint64_t bits(__m256i matches) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(matches));
    }
    [[gnu::target("avx2")]] static std::uint64_t matches(const char* at, char c) {
        return bits(equal(at, c));
    }
    [[gnu::target("avx2")]] static std::uint64_t matchesEither(const char* at, char a, char b) {
        return bits(_mm256_or_si256(equal(at, a), equal(at, b)));
    }
    [[gnu::target("avx2")]] static std::uint64_t pairs(const char* at, char first, char second) {
        return bits(_mm256_and_si256(equal(at, first), equal(at + 1, second)));
    }
};

// A whole word to a compare, each compare giving its mask of 64 bits at once, with no
// movemask, shift or or to put four of them together. Each mask is moved to a general
// register at once: the bit logic after it is several times slower in mask registers,
// where a compiler may otherwise keep it.
struct Avx512 {
    static constexpr std::size_t WIDTH = 64;

    static std::uint64_t inGeneralRegister(std::uint64_t bits) {
        asm("" : "+r"(bits));
        return bits;
    }
    [[gnu::target(ZEMLO_AVX512_TARGET)]] static std::uint64_t matches(const char* at, char c) {
        return inGeneralRegister(
            _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at), _mm512_set1_epi8(c)));
    }
    [[gnu::target(ZEMLO_AVX512_TARGET)]] static std::uint64_t matchesEither(const char* at, char a,
                                                                            char b) {
        const __m512i bytes = _mm512_loadu_si512(at);
        return inGeneralRegister(_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(a)) |
                                 _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(b)));
    }
    [[gnu::target(ZEMLO_AVX512_TARGET)]] static std::uint64_t pairs(const char* at, char first,
                                                                    char second) {
        return inGeneralRegister(_mm512_mask_cmpeq_epi8_mask(
            _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at), _mm512_set1_epi8(first)),
            _mm512_loadu_si512(at + 1), _mm512_set1_epi8(second)));
    }

    [[gnu::target(ZEMLO_AVX512_TARGET)]] static std::uint64_t matchesIn(__m512i bytes, char c) {
        return inGeneralRegister(_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c)));
    }
    // All of a word's bits, with as few vector instructions as may be, which set the
    // kernel's pace: a NUL or a 0x1A is told by one test, which the line feeds and a few
    // other control bytes pass too (those whose set bits are among 0x1A's: 0x02, 0x08,
    // 0x10, 0x12, 0x18), and which ByteIndex::build confirms where it marks any.
    template <Marks MARKS>
    [[gnu::target(ZEMLO_AVX512_TARGET)]] static Words word(const char* at, const Keys& keys) {
        const __m512i bytes = _mm512_loadu_si512(at);
        Words words;
        words.lineFeeds = matchesIn(bytes, '\n');
        words.keyBytes = matchesIn(bytes, keys.key);
        words.blanks = matchesIn(bytes, ' ') | matchesIn(bytes, '\t');
        words.droppedReturns = inGeneralRegister(
            _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r')),
                                        _mm512_loadu_si512(at + 1), _mm512_set1_epi8('\n')));
        words.controlBytes =
            inGeneralRegister(_mm512_testn_epi8_mask(bytes, _mm512_set1_epi8(~'\x1a'))) &
            ~words.lineFeeds;
        if constexpr (MARKS == Marks::Pair) {
            words.secondKeyBytes = matchesIn(bytes, keys.secondKey);
            words.pairs = inGeneralRegister(_mm512_mask_cmpeq_epi8_mask(
                _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(keys.pair.first)),
                _mm512_loadu_si512(at + 1), _mm512_set1_epi8(keys.pair.second)));
        }
        return words;
    }
};
#endif

// A vector kernel: 64 bytes at a time, Vectors::WIDTH to a compare; byte 64 is read too.
// One whose compares take the whole word at once makes all of its bits itself.
template <class Vectors, Marks MARKS> struct IndexSixtyFour {
    [[gnu::always_inline]] Words operator()(const char* bytes, const Keys& keys) const {
        if constexpr (requires { Vectors::template word<MARKS>(bytes, keys); }) {
            return Vectors::template word<MARKS>(bytes, keys);
        } else {
            Words words;
            for (std::size_t part = 0; part < 64; part += Vectors::WIDTH) {
                const char* at = bytes + part;
                words.lineFeeds |= Vectors::matches(at, '\n') << part;
                words.keyBytes |= Vectors::matches(at, keys.key) << part;
                words.blanks |= Vectors::matchesEither(at, ' ', '\t') << part;
                words.droppedReturns |= Vectors::pairs(at, '\r', '\n') << part;
                words.controlBytes |= Vectors::matchesEither(at, '\0', '\x1a') << part;
                if constexpr (MARKS == Marks::Pair) {
                    words.secondKeyBytes |= Vectors::matches(at, keys.secondKey) << part;
                    words.pairs |= Vectors::pairs(at, keys.pair.first, keys.pair.second) << part;
                }
            }
            return words;
        }
    }
};

} // namespace zemlo::index_kernels
