#include "text/ByteIndex.h"

#include <algorithm>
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

#if defined(ZEMLO_AVX2_KERNEL)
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
#endif

// A vector kernel: 64 bytes at a time, Vectors::WIDTH to a compare; with extras, byte 64 is
// read too.
template <class Vectors, bool WITH_EXTRAS> struct IndexSixtyFour {
    [[gnu::always_inline]] Words operator()(const char* bytes, const Keys& keys) const {
        Words words;
        std::uint64_t controlBytes = 0;
        for (std::size_t part = 0; part < 64; part += Vectors::WIDTH) {
            const char* at = bytes + part;
            words.lineFeeds |= Vectors::matches(at, '\n') << part;
            words.keyBytes |= Vectors::matches(at, keys.key) << part;
            words.blanks |= Vectors::matchesEither(at, ' ', '\t') << part;
            words.carriageReturns |= Vectors::matches(at, '\r') << part;
            controlBytes |= Vectors::matchesEither(at, '\0', '\x1a');
            if constexpr (WITH_EXTRAS) {
                words.secondKeyBytes |= Vectors::matches(at, keys.secondKey) << part;
                words.pairs |= Vectors::pairs(at, keys.pair.first, keys.pair.second) << part;
            }
        }
        words.controlBytes = controlBytes != 0;
        return words;
    }
};

// Indexes a block word by word, whole words with indexWhole and the tail byte by byte,
// and hands each word's bits to store. Returns whether the block holds a NUL or a 0x1A.
// Inlined into each kernel's own function, so that the compiler may use that kernel's
// instructions in the loop.
template <bool WITH_EXTRAS, class Store, class IndexWhole>
[[gnu::always_inline]] inline bool indexWords(std::string_view block, const Keys& keys, Store store,
                                              IndexWhole indexWhole) {
    // The flag is found in a local and stored once: several threads each build an index
    // of their own, and their members may share a cache line with another thread's.
    bool holdsControlBytes = false;
    const auto storeWord = [&](std::size_t w, const Words& found) {
        store(w, found);
        holdsControlBytes = holdsControlBytes || found.controlBytes;
    };
    // With extras, a whole word is read one byte past its end.
    const std::size_t size = block.size();
    const std::size_t past = WITH_EXTRAS ? 1 : 0;
    const std::size_t wholeWords = size < past ? 0 : (size - past) / 64;
    std::size_t w = 0;
    for (; w < wholeWords; ++w)
        storeWord(w, indexWhole(block.data() + 64 * w, keys));
    for (; 64 * w < size; ++w) {
        const std::size_t available = size - 64 * w;
        storeWord(w,
                  indexBytes<WITH_EXTRAS>(block.data() + 64 * w,
                                          std::min<std::size_t>(available, 64), available, keys));
    }
    return holdsControlBytes;
}

#if defined(ZEMLO_AVX2_KERNEL)
template <bool WITH_EXTRAS, class Store>
[[gnu::target("avx2")]] bool indexWordsAvx2(std::string_view block, const Keys& keys, Store store) {
    return indexWords<WITH_EXTRAS>(block, keys, store, IndexSixtyFour<Avx2, WITH_EXTRAS>{});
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

std::unique_ptr<std::uint64_t[]> wordsFor(std::size_t capacity) {
    return std::make_unique_for_overwrite<std::uint64_t[]>((capacity + 63) / 64);
}

std::atomic<ByteIndex::Kernel>& chosenKernel() {
    static std::atomic<ByteIndex::Kernel> kernel{fastestKernel()};
    return kernel;
}

} // namespace

// Each kernel's instructions are a part of those of every kernel after it.
bool ByteIndex::kernelAvailable(Kernel kernel) {
    return kernel <= fastestKernel();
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

ByteIndex::ByteIndex(char keyByte, std::size_t capacity)
    : keyByte_(keyByte), capacity_(std::min(capacity, MAX_BLOCK_SIZE)),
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
    const auto store = [this](std::size_t w, const Words& found) {
        lineFeeds_[w] = found.lineFeeds;
        keyBytes_[w] = found.keyBytes;
        blanks_[w] = found.blanks;
        // The carriage returns wait here until the next word's line feeds are known.
        firstEvents_[w] = found.carriageReturns;
        if constexpr (WITH_EXTRAS) {
            secondKeyBytes_[w] = found.secondKeyBytes;
            pairs_[w] = found.pairs;
        }
    };
    switch (kernel) {
#if defined(ZEMLO_AVX2_KERNEL)
    case Kernel::Avx2:
        holdsControlBytes_ = indexWordsAvx2<WITH_EXTRAS>(block, keys, store);
        return;
#endif
#if defined(__SSE2__)
    case Kernel::Sse2:
        holdsControlBytes_ =
            indexWords<WITH_EXTRAS>(block, keys, store, IndexSixtyFour<Sse2, WITH_EXTRAS>{});
        return;
#endif
    default:
        holdsControlBytes_ =
            indexWords<WITH_EXTRAS>(block, keys, store, [](const char* bytes, const Keys& k) {
                return indexBytes<WITH_EXTRAS>(bytes, 64, 65, k);
            });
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
    // Each word's line feeds are loaded once and kept for the next word, which needs them
    // too; the carry is an add with carry.
    std::uint64_t lineFeeds = words > 0 ? lineFeeds_[0] : 0;
    for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t nextLineFeeds = w + 1 < words ? lineFeeds_[w + 1] : 0;
        const std::uint64_t droppedReturns =
            firstEvents_[w] & ((lineFeeds >> 1) | (nextLineFeeds << 63));
        const std::uint64_t blanks = blanks_[w] | droppedReturns;
        blanks_[w] = blanks;
        const std::uint64_t starts = (lineFeeds << 1) | startAtNextWord;
        startAtNextWord = lineFeeds >> 63;
        std::uint64_t sum = 0;
        std::uint64_t withCarry = 0;
        const bool carried = __builtin_add_overflow(blanks, starts, &sum);
        const bool carriedOn = __builtin_add_overflow(sum, carry, &withCarry);
        carry = carried || carriedOn ? 1 : 0;
        firstEvents_[w] = ~blanks & withCarry;

        // Only the first line that ends in a word can be long; the others began in it.
        if (lineFeeds != 0) {
            const std::size_t firstEnd =
                64 * w + static_cast<std::size_t>(std::countr_zero(lineFeeds));
            holdsLongLine =
                holdsLongLine || firstEnd - lineStart >= static_cast<std::size_t>(MAX_PIECE_LENGTH);
            lineStart = 64 * w + 64 - static_cast<std::size_t>(std::countl_zero(lineFeeds));
        }
        lineFeeds = nextLineFeeds;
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
