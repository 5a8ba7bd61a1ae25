#include "text/ByteIndex.h"

#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// A kernel for AVX2 is built beside the others where the compiler can target it for one
// function alone; whether the processor has it is asked at start-up.
#if defined(__x86_64__) && defined(__GNUC__)
#define ZEMLO_AVX2_KERNEL 1
#include <immintrin.h>
#endif

namespace zemlo {
namespace {

struct Words {
    std::uint64_t lineFeeds = 0;
    std::uint64_t keyBytes = 0;
    std::uint64_t blanks = 0;
    std::uint64_t carriageReturns = 0;
    std::uint64_t secondKeyBytes = 0;
    std::uint64_t pairs = 0;
    bool controlBytes = false; // a NUL or a 0x1A
};

struct Keys {
    char key;
    char secondKey;
    ByteIndex::Pair pair;
};

// One word of bits for up to 64 bytes, byte by byte: the tail of a block. `available`
// bytes, at least count, may be read, so that a pair can end past the word.
template <bool WITH_EXTRAS>
Words indexBytes(const char* bytes, std::size_t count, std::size_t available, const Keys& keys) {
    Words words;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        const char c = bytes[i];
        words.lineFeeds |= c == '\n' ? bit : 0;
        words.keyBytes |= c == keys.key ? bit : 0;
        words.blanks |= c == ' ' || c == '\t' ? bit : 0;
        words.carriageReturns |= c == '\r' ? bit : 0;
        words.controlBytes = words.controlBytes || c == '\0' || c == '\x1a';
        if constexpr (WITH_EXTRAS) {
            words.secondKeyBytes |= c == keys.secondKey ? bit : 0;
            const bool pair =
                c == keys.pair.first && i + 1 < available && bytes[i + 1] == keys.pair.second;
            words.pairs |= pair ? bit : 0;
        }
    }
    return words;
}

#if defined(__SSE2__)
// 64 bytes at a time, 16 to a vector compare; with extras, byte 64 is read too.
template <bool WITH_EXTRAS> Words indexSixtyFour(const char* bytes, const Keys& keys) {
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i key = _mm_set1_epi8(keys.key);
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    const __m128i endOfFile = _mm_set1_epi8('\x1a');
    const __m128i secondKey = _mm_set1_epi8(keys.secondKey);
    const __m128i pairFirst = _mm_set1_epi8(keys.pair.first);
    const __m128i pairSecond = _mm_set1_epi8(keys.pair.second);
    __m128i control = _mm_setzero_si128();
    Words words;
    for (std::size_t part = 0; part < 4; ++part) {
        const char* at = bytes + 16 * part;
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto bits = [&](__m128i matches) {
            return static_cast<std::uint64_t>(
                       static_cast<std::uint16_t>(_mm_movemask_epi8(matches)))
                   << (16 * part);
        };
        words.lineFeeds |= bits(_mm_cmpeq_epi8(chunk, lineFeed));
        words.keyBytes |= bits(_mm_cmpeq_epi8(chunk, key));
        words.blanks |=
            bits(_mm_or_si128(_mm_cmpeq_epi8(chunk, space), _mm_cmpeq_epi8(chunk, tab)));
        words.carriageReturns |= bits(_mm_cmpeq_epi8(chunk, carriageReturn));
        control = _mm_or_si128(
            control, _mm_or_si128(_mm_cmpeq_epi8(chunk, nul), _mm_cmpeq_epi8(chunk, endOfFile)));
        if constexpr (WITH_EXTRAS) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
            words.secondKeyBytes |= bits(_mm_cmpeq_epi8(chunk, secondKey));
            words.pairs |= bits(
                _mm_and_si128(_mm_cmpeq_epi8(chunk, pairFirst), _mm_cmpeq_epi8(next, pairSecond)));
        }
    }
    words.controlBytes = _mm_movemask_epi8(control) != 0;
    return words;
}
#endif

#if defined(ZEMLO_AVX2_KERNEL)
// The bytes of a vector compare that matched, as the bits of half 0 or 1 of a word.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t matchBits(__m256i matches,
                                                                           std::size_t half) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(matches)))
           << (32 * half);
}

// The same as indexSixtyFour, 32 bytes to a vector compare.
template <bool WITH_EXTRAS>
[[gnu::target("avx2")]] Words indexSixtyFourAvx2(const char* bytes, const Keys& keys) {
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i key = _mm256_set1_epi8(keys.key);
    const __m256i space = _mm256_set1_epi8(' ');
    const __m256i tab = _mm256_set1_epi8('\t');
    const __m256i carriageReturn = _mm256_set1_epi8('\r');
    const __m256i nul = _mm256_setzero_si256();
    const __m256i endOfFile = _mm256_set1_epi8('\x1a');
    const __m256i secondKey = _mm256_set1_epi8(keys.secondKey);
    const __m256i pairFirst = _mm256_set1_epi8(keys.pair.first);
    const __m256i pairSecond = _mm256_set1_epi8(keys.pair.second);
    __m256i control = _mm256_setzero_si256();
    Words words;
    for (std::size_t half = 0; half < 2; ++half) {
        const char* at = bytes + 32 * half;
        const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i blank =
            _mm256_or_si256(_mm256_cmpeq_epi8(chunk, space), _mm256_cmpeq_epi8(chunk, tab));
        words.lineFeeds |= matchBits(_mm256_cmpeq_epi8(chunk, lineFeed), half);
        words.keyBytes |= matchBits(_mm256_cmpeq_epi8(chunk, key), half);
        words.blanks |= matchBits(blank, half);
        words.carriageReturns |= matchBits(_mm256_cmpeq_epi8(chunk, carriageReturn), half);
        control = _mm256_or_si256(control, _mm256_or_si256(_mm256_cmpeq_epi8(chunk, nul),
                                                           _mm256_cmpeq_epi8(chunk, endOfFile)));
        if constexpr (WITH_EXTRAS) {
            const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
            const __m256i pair = _mm256_and_si256(_mm256_cmpeq_epi8(chunk, pairFirst),
                                                  _mm256_cmpeq_epi8(next, pairSecond));
            words.secondKeyBytes |= matchBits(_mm256_cmpeq_epi8(chunk, secondKey), half);
            words.pairs |= matchBits(pair, half);
        }
    }
    words.controlBytes = _mm256_movemask_epi8(control) != 0;
    return words;
}
#endif

// Where the words of an index go.
struct WordArrays {
    std::uint64_t* lineFeeds;
    std::uint64_t* keyBytes;
    std::uint64_t* blanks;
    std::uint64_t* carriageReturns;
    std::uint64_t* secondKeyBytes; // with extras only
    std::uint64_t* pairs;          // with extras only
};

// Indexes a block word by word, whole words with indexWhole and the tail byte by byte.
// Returns whether the block holds a NUL or a 0x1A. Inlined into each kernel's own
// function, so that the compiler may use that kernel's instructions in the loop.
template <bool WITH_EXTRAS, class IndexWhole>
[[gnu::always_inline]] inline bool indexWords(std::string_view block, const Keys& keys,
                                              const WordArrays& out, IndexWhole indexWhole) {
    const std::size_t words = (block.size() + 63) / 64;
    // The flags are found in locals and stored once: several threads each build an index
    // of their own, and their members may share a cache line with another thread's.
    bool holdsControlBytes = false;
    for (std::size_t w = 0; w < words; ++w) {
        const std::size_t available = block.size() - 64 * w;
        const std::size_t count = available < 64 ? available : 64;
        const char* bytes = block.data() + 64 * w;
        // With extras, a whole word is read one byte past its end.
        const bool whole = WITH_EXTRAS ? available > 64 : count == 64;
        const Words found = whole ? indexWhole(bytes, keys)
                                  : indexBytes<WITH_EXTRAS>(bytes, count, available, keys);
        out.lineFeeds[w] = found.lineFeeds;
        out.keyBytes[w] = found.keyBytes;
        out.blanks[w] = found.blanks;
        out.carriageReturns[w] = found.carriageReturns;
        if constexpr (WITH_EXTRAS) {
            out.secondKeyBytes[w] = found.secondKeyBytes;
            out.pairs[w] = found.pairs;
        }
        holdsControlBytes = holdsControlBytes || found.controlBytes;
    }
    return holdsControlBytes;
}

template <bool WITH_EXTRAS>
bool indexWordsScalar(std::string_view block, const Keys& keys, const WordArrays& out) {
    return indexWords<WITH_EXTRAS>(block, keys, out, [](const char* bytes, const Keys& k) {
        return indexBytes<WITH_EXTRAS>(bytes, 64, 65, k);
    });
}

#if defined(__SSE2__)
template <bool WITH_EXTRAS>
bool indexWordsSse2(std::string_view block, const Keys& keys, const WordArrays& out) {
    return indexWords<WITH_EXTRAS>(block, keys, out, indexSixtyFour<WITH_EXTRAS>);
}
#endif

#if defined(ZEMLO_AVX2_KERNEL)
template <bool WITH_EXTRAS>
[[gnu::target("avx2")]] bool indexWordsAvx2(std::string_view block, const Keys& keys,
                                            const WordArrays& out) {
    return indexWords<WITH_EXTRAS>(block, keys, out, indexSixtyFourAvx2<WITH_EXTRAS>);
}
#endif

ByteIndex::Kernel fastestKernel() {
#if defined(ZEMLO_AVX2_KERNEL)
    if (__builtin_cpu_supports("avx2"))
        return ByteIndex::Kernel::Avx2;
#endif
#if defined(__SSE2__)
    return ByteIndex::Kernel::Sse2;
#else
    return ByteIndex::Kernel::Scalar;
#endif
}

std::atomic<ByteIndex::Kernel>& chosenKernel() {
    static std::atomic<ByteIndex::Kernel> kernel{fastestKernel()};
    return kernel;
}

} // namespace

bool ByteIndex::kernelAvailable(Kernel kernel) {
    switch (kernel) {
    case Kernel::Scalar:
        return true;
    case Kernel::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case Kernel::Avx2:
        return fastestKernel() == Kernel::Avx2;
    }
    return false;
}

bool ByteIndex::useKernel(Kernel kernel) {
    if (!kernelAvailable(kernel))
        return false;
    chosenKernel().store(kernel, std::memory_order_relaxed);
    return true;
}

ByteIndex::Kernel ByteIndex::kernelInUse() {
    return chosenKernel().load(std::memory_order_relaxed);
}

namespace {

std::unique_ptr<std::uint64_t[]> wordsFor(std::size_t capacity) {
    return std::make_unique_for_overwrite<std::uint64_t[]>((capacity + 63) / 64);
}

} // namespace

ByteIndex::ByteIndex(char keyByte, std::size_t capacity)
    : keyByte_(keyByte), capacity_(capacity < MAX_BLOCK_SIZE ? capacity : MAX_BLOCK_SIZE),
      lineFeeds_(wordsFor(capacity_)), keyBytes_(wordsFor(capacity_)), blanks_(wordsFor(capacity_)),
      firstEvents_(wordsFor(capacity_)) {}

ByteIndex::ByteIndex(char keyByte, Pair pair, std::size_t capacity) : ByteIndex(keyByte, capacity) {
    pair_ = pair;
    secondKeyBytes_ = wordsFor(capacity_);
    pairs_ = wordsFor(capacity_);
}

void ByteIndex::build(std::string_view block) {
    const Kernel kernel = kernelInUse();
    if (hasExtras())
        buildWords<true>(block, kernel);
    else
        buildWords<false>(block, kernel);
    findFirstEvents((block.size() + 63) / 64);
}

template <bool WITH_EXTRAS> void ByteIndex::buildWords(std::string_view block, Kernel kernel) {
    const Keys keys{keyByte_, secondKeyByte_, pair_};
    // The carriage returns wait in firstEvents_ until the next word's line feeds are known.
    const WordArrays out{lineFeeds_.get(),   keyBytes_.get(),       blanks_.get(),
                         firstEvents_.get(), secondKeyBytes_.get(), pairs_.get()};
    switch (kernel) {
#if defined(ZEMLO_AVX2_KERNEL)
    case Kernel::Avx2:
        holdsControlBytes_ = indexWordsAvx2<WITH_EXTRAS>(block, keys, out);
        return;
#endif
#if defined(__SSE2__)
    case Kernel::Sse2:
        holdsControlBytes_ = indexWordsSse2<WITH_EXTRAS>(block, keys, out);
        return;
#endif
    default:
        holdsControlBytes_ = indexWordsScalar<WITH_EXTRAS>(block, keys, out);
        return;
    }
}

void ByteIndex::findFirstEvents(std::size_t words) {
    // A line's first event is where a carry started at the line's first byte stops: adding
    // the line starts to the blanks runs each carry through the blanks up to the first
    // position that is not one, and keeping the events of the sum drops the blanks that no
    // carry reached. An example, bits lowest position first, so that carries run to the
    // right; "." is a blank, "|" a line feed:
    //
    //     bytes           . . x y | . z | . . |
    //     blanks          1 1 0 0 0 1 0 0 1 1 0
    //     starts          1 0 0 0 0 1 0 0 1 0 0   the block's start, and after each "|"
    //     blanks + starts 0 0 1 0 0 0 1 0 0 0 1   each carry stops at its line's first event
    //     events & sum    0 0 1 0 0 0 1 0 0 0 1   "x", "z", and the line feed of a blank line
    //
    // A line that begins with its event takes the start bit itself, with no carry. A carry
    // out of bit 63 goes on into the next word, as does a start after a line feed in bit 63;
    // a CR before a line feed counts as a blank, as reading drops it.
    std::uint64_t startAtNextWord = 1; // the block begins a line
    std::uint64_t carry = 0;
    std::size_t lineStart = 0;
    bool holdsLongLine = false;
    for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t lineFeeds = lineFeeds_[w];
        const std::uint64_t nextLineFeeds = w + 1 < words ? lineFeeds_[w + 1] : 0;
        const std::uint64_t droppedReturns =
            firstEvents_[w] & ((lineFeeds >> 1) | (nextLineFeeds << 63));
        blanks_[w] |= droppedReturns;
        const std::uint64_t events = ~blanks_[w];
        const std::uint64_t starts = (lineFeeds << 1) | startAtNextWord;
        startAtNextWord = lineFeeds >> 63;
        const std::uint64_t sum = ~events + starts;
        const std::uint64_t withCarry = sum + carry;
        carry = (sum < starts || withCarry < carry) ? 1 : 0;
        firstEvents_[w] = events & withCarry;

        // Only the first line that ends in a word can be long; the others began in it.
        if (lineFeeds != 0) {
            const std::size_t firstEnd =
                64 * w + static_cast<std::size_t>(std::countr_zero(lineFeeds));
            holdsLongLine =
                holdsLongLine || firstEnd - lineStart >= static_cast<std::size_t>(MAX_PIECE_LENGTH);
            lineStart = 64 * w + 64 - static_cast<std::size_t>(std::countl_zero(lineFeeds));
        }
    }
    holdsLongLine_ = holdsLongLine;
}

std::size_t ByteIndex::lastLineFeed(std::size_t from, std::size_t to) const {
    if (from >= to)
        return NPOS;
    const std::size_t firstWord = from / 64;
    std::size_t w = (to - 1) / 64;
    std::uint64_t set = lineFeeds_[w] & belowBit(to);
    for (;;) {
        if (w == firstWord)
            set &= fromBit(from);
        if (set != 0)
            return w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(set));
        if (w == firstWord)
            return NPOS;
        --w;
        set = lineFeeds_[w];
    }
}

} // namespace zemlo
